#pragma once

#include <QWidget>
#include <functional>

class AppButton;
class IconGlyph;
class ProgressSpinner;
class ThemedLabel;

// The footer under a list shown a page at a time. Three faces, decided from the counts:
// hidden (no items: no size at all), more to load (status, progress bar and Load More, or a
// spinner while a page is on its way) and all loaded.
class LazyLoadingFooter : public QWidget
{
    Q_OBJECT

public:
    struct Params
    {
        int totalCount = 0;
        int loadedCount = 0;
        bool isLoadingMore = false;
        std::function<void()> onLoadMore {};
        QString itemLabel {};
    };

    explicit LazyLoadingFooter(Params params, QWidget *parent = nullptr);

    // Shows new counts; the list that owns the footer calls this after each paging step.
    void setCounts(int totalCount, int loadedCount, bool isLoadingMore);
    void setOnLoadMore(std::function<void()> action) { _params.onLoadMore = std::move(action); }

    bool showsNothing() const { return _params.totalCount < 1; }
    bool hasMore() const { return _params.loadedCount < _params.totalCount; }
    QString statusText() const;
    QString statusIcon() const;
    // Share of the list shown, 0..1; the bar is only drawn while more remain.
    qreal progress() const;
    bool showsProgressBar() const { return !showsNothing() && hasMore(); }
    bool showsLoadMore() const { return showsProgressBar() && !_params.isLoadingMore; }
    bool showsSpinner() const { return showsProgressBar() && _params.isLoadingMore; }
    AppButton *loadMoreButton() const { return _button; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void _rebuild();

    Params _params;
    QWidget *_box;
    IconGlyph *_icon;
    ThemedLabel *_status;
    class FooterProgressBar *_bar;
    AppButton *_button;
    ProgressSpinner *_spinner;
};
