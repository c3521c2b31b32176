/*
 * Turns a bill, agreement or unit status into a small coloured pill with a label and an optional
 * icon. A status passes through its table to a Spec, and the static sizing and painting routines
 * work from that Spec alone. The widget is a thin shell over the same two routines, so a badge
 * painted by another control matches one that stands as a widget.
 */
#include "shared/components/status_badge.h"

#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "shared/components/card_text.h"

#include <QPainter>

namespace {
constexpr int iconSize = 14;
constexpr int gap = 4;
constexpr int padX = 9;
constexpr int padY = 4;

// The colour passed here is never used: only the font is taken from the style, and the pen comes
// from the Spec when painting.
QFont badgeFont()
{
    TextStyle s = AppTypography::labelMedium(QColor());
    s.weight = 600;
    return s.font();
}
} // namespace

// The tone fixes both colours as a pair, so a table entry can't mix the background of one tone
// with the foreground of another. The label is read as UTF-8, the icon name as Latin-1.
StatusBadge::Spec StatusBadge::make(const char *label, BadgeTone tone, const char *icon)
{
    const BadgeColors colors = AppColors::badge(tone);
    return { QString::fromUtf8(label), colors.background, colors.foreground,
        QString::fromLatin1(icon) };
}

StatusBadge::Spec StatusBadge::billStatusSpec(BillStatus status)
{
    switch (status) {
    case BillStatus::upcoming:
        return make("Upcoming", BadgeTone::neutral, "update");
    case BillStatus::due:
        return make("Due", BadgeTone::info, "schedule");
    case BillStatus::partiallyPaid:
        return make("Partially Paid", BadgeTone::warning, "timelapse");
    case BillStatus::paid:
        return make("Paid", BadgeTone::success, "check_circle_outline");
    case BillStatus::overdue:
        return make("Overdue", BadgeTone::danger, "error_outline");
    case BillStatus::cancelled:
        return make("Cancelled", BadgeTone::muted, "cancel_outlined");
    case BillStatus::waived:
        return make("Waived", BadgeTone::special, "remove_circle_outline");
    }
    // Reached only when the value matches none of the enumerators above, for instance an integer
    // cast to the enum. The switch has no default label, which lets compilers warn when a new
    // status is left out.
    return make("Due", BadgeTone::info, "schedule");
}

StatusBadge::Spec StatusBadge::agreementStatusSpec(AgreementStatus status)
{
    switch (status) {
    case AgreementStatus::draft:
        return make("Draft", BadgeTone::neutral, "edit_note");
    case AgreementStatus::active:
        return make("Active", BadgeTone::success, "check_circle_outline");
    case AgreementStatus::expired:
        return make("Expired", BadgeTone::warning, "history");
    case AgreementStatus::terminated:
        return make("Terminated", BadgeTone::danger, "cancel_outlined");
    case AgreementStatus::cancelled:
        return make("Cancelled", BadgeTone::muted, "");
    }
    return make("Active", BadgeTone::success, "check_circle_outline");
}

StatusBadge::Spec StatusBadge::unitStatusSpec(UnitStatus status)
{
    switch (status) {
    case UnitStatus::available:
        return make("Available", BadgeTone::success, "door_front_door_outlined");
    case UnitStatus::occupied:
        return make("Occupied", BadgeTone::occupied, "person_outline");
    case UnitStatus::reserved:
        return make("Reserved", BadgeTone::warning, "bookmark_border");
    case UnitStatus::maintenance:
        return make("Maintenance", BadgeTone::attention, "build_circle_outlined");
    case UnitStatus::inactive:
        return make("Inactive", BadgeTone::muted, "");
    }
    return make("Available", BadgeTone::success, "door_front_door_outlined");
}

// With a parent, the new badge is deleted along with it; with a null parent the caller has to
// delete it. The same holds for the two factories below.
StatusBadge *StatusBadge::fromBillStatus(BillStatus status, QWidget *parent)
{
    return new StatusBadge(billStatusSpec(status), parent);
}

StatusBadge *StatusBadge::fromAgreementStatus(AgreementStatus status, QWidget *parent)
{
    return new StatusBadge(agreementStatusSpec(status), parent);
}

StatusBadge *StatusBadge::fromUnitStatus(UnitStatus status, QWidget *parent)
{
    return new StatusBadge(unitStatusSpec(status), parent);
}

StatusBadge::StatusBadge(Spec spec, QWidget *parent)
    : QWidget(parent)
    , _spec(std::move(spec))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Read from the member, since the parameter has already been moved from. The label is painted
    // rather than held by a child widget, so assistive tools learn it from here.
    setAccessibleName(_spec.label);
}

// Must count the same paddings, icon and gap as paint(). A label 40 pixels wide gives 18 + 40 =
// 58, or 76 with an icon; a font 16 pixels high gives 16 + 8 = 24.
QSize StatusBadge::sizeFor(const Spec &spec)
{
    const QFontMetrics fm(badgeFont());
    int w = padX * 2 + CardText::advance(badgeFont(), spec.label);
    if (!spec.icon.isEmpty())
        w += iconSize + gap;
    return { w, qMax(fm.height(), iconSize) + padY * 2 };
}

void StatusBadge::paint(QPainter &p, const QRect &rect, const Spec &spec)
{
    p.save();
    p.translate(rect.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(spec.backgroundColor);
    // Half a pixel is taken off each side so that the smoothed edge stays inside the rectangle. At
    // a height of 24 the pill is 23 high, and its radius of 11.5 makes the ends full half circles.
    const QRectF r = QRectF(0, 0, rect.width(), rect.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    int x = padX;
    p.setPen(spec.foregroundColor);
    if (!spec.icon.isEmpty()) {
        p.setFont(AppIcons::font(iconSize));
        CardText::drawText(
            p, QRect(x, 0, iconSize, rect.height()), Qt::AlignCenter, AppIcons::glyph(spec.icon));
        x += iconSize + gap;
    }
    // The font is set again because the icon may have switched it. In a badge 76 wide with an
    // icon, x is 27, which leaves 76 - 27 - 9 + 1 = 41 for a label of 40: one pixel to spare.
    p.setFont(badgeFont());
    // Badges repeat down a list: their lines are kept shaped.
    CardText::drawText(p, QRect(x, 0, rect.width() - x - padX + 1, rect.height()),
        Qt::AlignLeft | Qt::AlignVCenter, spec.label);
    p.restore();
}

QSize StatusBadge::sizeHint() const
{
    return sizeFor(_spec);
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), _spec);
}
