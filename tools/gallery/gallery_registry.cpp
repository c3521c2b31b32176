/*
 * Keeps the pages in a function-local static, so registrations during static initialisation find
 * the list constructed.
 */
#include "gallery_registry.h"

namespace {
QList<GalleryPage> &registry()
{
    static QList<GalleryPage> pages;
    return pages;
}
} // namespace

bool GalleryRegistry::add(GalleryPage page)
{
    registry().append(std::move(page));
    return true;
}

const QList<GalleryPage> &GalleryRegistry::pages()
{
    return registry();
}
