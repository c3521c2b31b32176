/*
 * Shows how much of a paged list is loaded and offers the next page. The counts and the loading
 * flag in _params are the only state: the text, icon, progress and visibility are all derived from
 * them. setCounts stores new values and calls _rebuild, which pushes the derived values into the
 * child widgets. A click on the button just runs the stored callback; the footer does not change
 * its own counts, so its owner must report the result through setCounts.
 */
#include "shared/components/lazy_loading_footer.h"

#include "shared/components/app_button.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/progress_spinner.h"
#include "shared/components/surface_painter.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int maxBoxWidth = 500;

// Handed to the status label as its style factory, so the label supplies the colour and this adds
// the heavier weight.
TextStyle statusStyle(const QColor &color)
{
    TextStyle s = AppTypography::bodySmall(color);
    s.weight = 600;
    return s;
}

// The raised, bordered box of the footer.
class FooterBox final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeData &t = ThemeController::current();
        QPainter p(this);
        SurfacePainter::paint(p, rect(),
            { .fill = t.roles.raisedFill, .border = t.roles.border, .radius = 12 }, t.brightness);
    }
};
} // namespace

// Stands outside the unnamed namespace because the header declares the class by name for its _bar
// member; inside, it would be a different type.
class FooterProgressBar final : public QWidget
{
public:
    explicit FooterProgressBar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(4);
        setMinimumWidth(80);
    }
    // Expects 0 to 1, as progress() delivers; painting multiplies the width by it without a
    // further check.
    void setValue(qreal value)
    {
        _value = value;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeData &t = ThemeController::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(t.roles.border);
        p.drawRoundedRect(rect(), 2, 2);
        // At 0 just the track is drawn. At 0.25 a bar 200 wide is filled for 50 pixels.
        if (_value > 0) {
            p.setBrush(t.roles.accentForeground);
            p.drawRoundedRect(QRectF(0, 0, width() * _value, height()), 2, 2);
        }
    }

private:
    qreal _value = 0;
};

LazyLoadingFooter::LazyLoadingFooter(Params params, QWidget *parent)
    : QWidget(parent)
    , _params(std::move(params))
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 8);
    _box = new FooterBox(this);
    _box->setMaximumWidth(maxBoxWidth);
    _box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->setSpacing(0);
    outer->addStretch(1);
    // The large stretch gives the box nearly the whole width until it reaches its maximum; beyond
    // that the two outer stretches share the rest and centre it. In a footer 900 wide the box
    // takes 500, with 200 on either side.
    outer->addWidget(_box, 1000);
    outer->addStretch(1);

    auto *column = new QVBoxLayout(_box);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    statusRow->addStretch();
    _icon = new IconGlyph(QString(), 16, TextRole::muted, _box);
    statusRow->addWidget(_icon);
    _status = new ThemedLabel(QString(), &statusStyle, TextRole::muted, _box);
    statusRow->addWidget(_status);
    statusRow->addStretch();
    column->addLayout(statusRow);
    _bar = new FooterProgressBar(_box);
    column->addWidget(_bar);
    auto *actionRow = new QHBoxLayout;
    actionRow->addStretch();
    _button = AppButton::textButton(
        QStringLiteral("Load More"), QStringLiteral("keyboard_arrow_down"), _box);
    _button->setCompact(true);
    connect(_button, &QPushButton::clicked, this, [this] {
        if (_params.onLoadMore) {
            // Runs a copy, so the callable stays alive even if the action replaces the callback or
            // deletes the footer.
            const auto action = _params.onLoadMore;
            action();
        }
    });
    actionRow->addWidget(_button);
    _spinner = new ProgressSpinner(20, _box);
    actionRow->addWidget(_spinner);
    actionRow->addStretch();
    column->addLayout(actionRow);
    // Needs all the child widgets above to exist, since it sets each of them from the initial
    // parameters.
    _rebuild();
}

void LazyLoadingFooter::setCounts(int totalCount, int loadedCount, bool isLoadingMore)
{
    _params.totalCount = totalCount;
    _params.loadedCount = loadedCount;
    _params.isLoadingMore = isLoadingMore;
    _rebuild();
}

QString LazyLoadingFooter::statusText() const
{
    if (showsNothing())
        return {};
    if (hasMore())
        return QStringLiteral("Showing %1 of %2 %3")
            .arg(_params.loadedCount)
            .arg(_params.totalCount)
            .arg(_params.itemLabel);
    // Names the total rather than the loaded count, so 32 loaded of 30 still reads as all 30.
    return QStringLiteral("All %1 %2 loaded").arg(_params.totalCount).arg(_params.itemLabel);
}

QString LazyLoadingFooter::statusIcon() const
{
    if (showsNothing())
        return {};
    return hasMore() ? QStringLiteral("unfold_more_rounded")
                     : QStringLiteral("check_circle_outline_rounded");
}

qreal LazyLoadingFooter::progress() const
{
    // Also keeps the division below from dividing by zero.
    if (_params.totalCount < 1)
        return 0;
    // Bounded because the loaded count may exceed the total: 32 of 30 gives 1, not 1.07.
    return qBound(0.0, qreal(_params.loadedCount) / _params.totalCount, 1.0);
}

void LazyLoadingFooter::_rebuild()
{
    const bool hidden = showsNothing();
    _box->setVisible(!hidden);
    // The margins belong to the outer layout, not to the box, so hiding the box alone would leave
    // 16 pixels of empty height.
    layout()->setContentsMargins(0, hidden ? 0 : 8, 0, hidden ? 0 : 8);
    _status->setText(statusText());
    _icon->setName(statusIcon());
    // With no items this picks the success role too, but the box around the icon is hidden then.
    _icon->setRole(hasMore() ? TextRole::muted : TextRole::success);
    _bar->setVisible(showsProgressBar());
    _bar->setValue(progress());
    _button->setVisible(showsLoadMore());
    _spinner->setVisible(showsSpinner());
    // The size hints switch between zero and the layout's size, so the parent layout has to ask
    // for them again.
    updateGeometry();
}

QSize LazyLoadingFooter::sizeHint() const
{
    // A zero hint lets the parent layout give an empty footer no room.
    return showsNothing() ? QSize(0, 0) : QWidget::sizeHint();
}

QSize LazyLoadingFooter::minimumSizeHint() const
{
    return showsNothing() ? QSize(0, 0) : QWidget::minimumSizeHint();
}
