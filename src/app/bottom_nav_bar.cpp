/*
 * Builds a row of equally wide buttons from the route table and paints each by hand. The current
 * route is compared once, during construction, and the mark never changes afterwards, so showing
 * another route as current takes a new bar. A click only hands the button's route to the callback,
 * also when that route is already current.
 */
#include "app/bottom_nav_bar.h"

#include "app/app_routes.h"
#include "shared/shell/shell_style.h"
#include "shared/theme/theme_controller.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// One destination of the bottom bar: icon above label, primary and bold when current.
class BottomNavButton : public QAbstractButton
{
public:
    BottomNavButton(const AppRoutes::BottomItem &item, bool current, QWidget *parent)
        : QAbstractButton(parent)
        , _item(item)
        , _current(current)
    {
        // Drops the route's first character: "/abc" would give "bottom_abc".
        setObjectName(QStringLiteral("bottom_") + item.route.mid(1));
        setText(item.label);
        setToolTip(item.label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Ignoring the width hint keeps a long label from widening its button; with the equal
        // stretch in the row, all get the same share.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    }
    bool isCurrent() const { return _current; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour
            = _current ? ThemeController::roles().accentForeground : ShellStyle::muted(this);
        if (_current) {
            QColor pill = colour;
            pill.setAlphaF(ShellStyle::isDark(this) ? 0.2 : 0.1);
            p.setPen(Qt::NoPen);
            p.setBrush(pill);
            // Centred behind the icon, which uses the same 24-pixel band from y = 5: in a button
            // 90 wide the pill runs from x = 23 to 67.
            p.drawRoundedRect(QRectF(width() / 2.0 - 22, 5, 44, 24), 12, 12);
        }
        p.setPen(colour);
        p.setFont(ShellStyle::iconFont(20));
        p.drawText(QRect(0, 5, width(), 24), Qt::AlignCenter, ShellStyle::iconGlyph(_item.icon));
        const QFont font = ShellStyle::bodyFont(11, _current ? QFont::Bold : QFont::Medium);
        p.setFont(font);
        // The text is cut to the width of the rectangle it is drawn in, 2 pixels in from each
        // side; the tooltip keeps the full label.
        const QString label = QFontMetrics(font).elidedText(text(), Qt::ElideRight, width() - 4);
        p.drawText(QRect(2, 31, width() - 4, 18), Qt::AlignHCenter | Qt::AlignTop, label);
    }

private:
    AppRoutes::BottomItem _item;
    bool _current;
};

} // namespace

BottomNavBar::BottomNavBar(
    const QString &currentRoute, std::function<void(const QString &)> onNavigate, QWidget *parent)
    : ShellEdgeBar(Divider::top, parent)
{
    setObjectName(QStringLiteral("bottomNavBar"));
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 4, 0);
    row->setSpacing(0);
    for (const AppRoutes::BottomItem &item : AppRoutes::bottomItems()) {
        auto *button = new BottomNavButton(item, item.route == currentRoute, this);
        // Callback and route are captured by value because clicks come long after the loop
        // variable and the constructor's arguments are gone.
        connect(button, &QAbstractButton::clicked, this,
            [onNavigate, route = item.route] { onNavigate(route); });
        row->addWidget(button, 1);
    }
}
