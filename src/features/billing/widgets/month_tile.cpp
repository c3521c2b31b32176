/*
 * Paints a month as a button whose look is a set of colours and a border width, blended between
 * two such sets during a fade. setState() stores the flags and starts the fade from `_from` to
 * `_to`; `_progress` runs from 0 to 1 and each step repaints through _shown(). At 1 the tile rests
 * on `_to`. A theme change replaces both ends at once, so it takes effect without a fade.
 */
#include "features/billing/widgets/month_tile.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int kDurationMs = 150;
constexpr int kRadius = 10;

QColor blend(const QColor &a, const QColor &b, qreal t)
{
    return AppColors::mix(a, b, t);
}
} // namespace

MonthTile::MonthTile(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Equal ends let the first paint show the resting look.
    _from = _to = _target();
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this, [this] {
        _from = _to = _target();
        update();
    });
}

// An unchanged state returns early, so refreshing a whole grid starts fades only on the tiles that
// differ.
void MonthTile::setState(bool selected, bool billed)
{
    if (selected == _selected && billed == _billed)
        return;
    _selected = selected;
    _billed = billed;
    setAccessibleDescription(QStringLiteral("%1%2").arg(
        selected ? QStringLiteral("Selected") : QStringLiteral("Not selected"),
        billed ? QStringLiteral(", billed") : QString()));
    _animate();
}

QSize MonthTile::sizeHint() const
{
    return { 72, 52 };
}

QSize MonthTile::minimumSizeHint() const
{
    return { 44, 52 };
}

// Selection wins over the billed mark: a tile that is both gets the primary fill, and its tag
// turns white to stay readable on it.
MonthTile::Look MonthTile::_target() const
{
    const ThemeData &theme = ThemeController::current();
    const ColorRoles &roles = theme.roles;
    const QColor white = AppColors::white();
    if (_selected)
        return { theme.primary, theme.primary, white, AppColors::withAlpha(white, 0.22), white, 2 };
    if (_billed)
        return { AppColors::withAlpha(roles.mutedText, theme.isDark() ? 0.16 : 0.08), roles.warning,
            roles.text, AppColors::withAlpha(roles.warning, 0.16), roles.warning, 1.5 };
    return { Qt::transparent, roles.border, roles.text, Qt::transparent, roles.warning, 1 };
}

// Mixes the two ends by `_progress`; halfway from a plain to a selected tile the border is 1 + (2
// - 1) * 0.5 = 1.5 wide.
MonthTile::Look MonthTile::_shown() const
{
    if (_progress >= 1)
        return _to;
    return { blend(_from.fill, _to.fill, _progress), blend(_from.border, _to.border, _progress),
        blend(_from.text, _to.text, _progress), blend(_from.tagFill, _to.tagFill, _progress),
        blend(_from.tagText, _to.tagText, _progress),
        _from.borderWidth + (_to.borderWidth - _from.borderWidth) * _progress };
}

void MonthTile::_animate()
{
    // Must come before `_to` and `_progress` change: a fade interrupted halfway then continues
    // from the colours on screen instead of jumping.
    _from = _shown();
    _to = _target();
    // Two running animations would both write `_progress`, so the old one stops first.
    if (_animation)
        _animation->stop();
    // A hidden tile takes its new look at once, as nobody would see the fade.
    if (!isVisible()) {
        _progress = 1;
        update();
        return;
    }
    _progress = 0;
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(kDurationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _progress = value.toReal();
        update();
    });
    _animation = animation;
    // The animation deletes itself when it ends or is stopped; the QPointer then turns null, which
    // keeps the test above valid.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void MonthTile::paintEvent(QPaintEvent *)
{
    const Look look = _shown();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the outline, so half its width is kept inside: a 2-pixel border needs an
    // inset of 1.
    const qreal inset = look.borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(look.border, look.borderWidth));
    painter.setBrush(look.fill);
    painter.drawRoundedRect(box, kRadius, kRadius);
    if (hasFocus()) {
        painter.setPen(
            QPen(AppColors::withAlpha(ThemeController::current().primary, 0.6), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), kRadius - 3, kRadius - 3);
    }

    TextStyle labelStyle = AppTypography::labelLarge(look.text);
    if (_selected)
        labelStyle.weight = 700;
    const QFont labelFont = labelStyle.font();
    const QFontMetrics labelMetrics(labelFont);
    TextStyle tagStyle = AppTypography::labelSmall(look.tagText);
    tagStyle.weight = 600;
    const QFont tagFont = tagStyle.font();
    const QFontMetrics tagMetrics(tagFont);
    const QString tag = QStringLiteral("Billed");
    const int tagHeight = tagMetrics.height() + 2;
    const int labelHeight = labelMetrics.height();
    // Label and tag are centred as one block. In a tile 52 high with a label of 20 and a tag of
    // 16, the block is 39 and starts at 6; without the tag the label starts at 16.
    const int total = labelHeight + (_billed ? tagHeight + 3 : 0);
    const int top = (height() - total) / 2;

    painter.setFont(labelFont);
    painter.setPen(look.text);
    painter.drawText(QRect(0, top, width(), labelHeight), Qt::AlignCenter, text());
    // The tag follows the flag, not the fade: it comes and goes at once, and only its colours
    // blend.
    if (_billed) {
        const int tagWidth = tagMetrics.horizontalAdvance(tag) + 10;
        const QRectF tagBox((width() - tagWidth) / 2.0, top + labelHeight + 3, tagWidth, tagHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.tagFill);
        painter.drawRoundedRect(tagBox, tagHeight / 2.0, tagHeight / 2.0);
        painter.setFont(tagFont);
        painter.setPen(look.tagText);
        painter.drawText(tagBox, Qt::AlignCenter, tag);
    }
}
