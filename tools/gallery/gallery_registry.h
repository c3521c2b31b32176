#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

struct GalleryContext
{
    bool dark = false;
    int width = 0;
    bool narrow = false;
};

// One picture: a named function that fills the host window (give it a layout, or open a
// dialog over it). With a height of 0 the picture is as tall as the host's layout needs.
struct GalleryPage
{
    QString name;
    std::function<void(QWidget *host, const GalleryContext &context)> build {};
    int height = 0;
    // How long the shown page is left to settle before the picture: longer for a page that
    // loads its records after its first frame.
    int settleMs = 40;
};

class GalleryRegistry
{
public:
    static bool add(GalleryPage page);
    static const QList<GalleryPage> &pages();
};

// Registers a page from any file under pages/: GALLERY_PAGE(buttons, {"buttons", fn});
#define GALLERY_PAGE(id, ...)                                                                      \
    namespace {                                                                                    \
    const bool galleryPage_##id = GalleryRegistry::add(GalleryPage __VA_ARGS__);                   \
    }
