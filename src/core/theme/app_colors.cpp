/*
 * Holds the colour values behind the theme: tables for roles and badges, and single colours for
 * notices, pills, dots and the brand, BrandColors' two functions included. The literals pass
 * through argb, while shadow, withAlpha and mix derive new colours and clamp their factors to
 * 0..1. Nothing here keeps state, so the functions can be called in any order.
 */
#include "core/theme/app_colors.h"

#include "core/theme/brand_colors.h"

#include <QtGlobal>

namespace {
QColor argb(quint32 value)
{
    // The value reads as 0xAARRGGBB. fromRgba keeps the alpha byte, which the QColor(QRgb)
    // constructor would ignore, leaving the scrims opaque.
    return QColor::fromRgba(value);
}
} // namespace

ColorRoles AppColors::roles(Brightness brightness)
{
    // The designated initialisers must follow the order in which ColorRoles declares its fields; a
    // field left out here would be an invalid QColor.
    if (brightness == Brightness::dark)
        return {
            .text = argb(0xFFF8FAFC),
            .mutedText = argb(0xFF94A3B8),
            .hintText = argb(0xFF8694A8),
            .border = argb(0xFF223249),
            .cardFill = argb(0xFF131D2E),
            .raisedFill = argb(0xFF1E2B40),
            .brandAccent = BrandColors::blue(),
            .accentForeground = argb(0xFF668EFA),
            .tenantAccent = argb(0xFF0B7CB0),
            .success = argb(0xFF10B981),
            .warning = argb(0xFFF59E0B),
            .error = argb(0xFFF26565),
            .controlBorder = argb(0xFF627691),
            .focusRing = argb(0xFFF8FAFC),
        };
    return {
        .text = argb(0xFF0F172A),
        .mutedText = argb(0xFF475569),
        .hintText = argb(0xFF5F738F),
        .border = argb(0xFFE2E8F0),
        .cardFill = argb(0xFFFFFFFF),
        .raisedFill = argb(0xFFFFFFFF),
        .brandAccent = BrandColors::blue(),
        .accentForeground = BrandColors::blue(),
        .tenantAccent = argb(0xFF0B7CB0),
        .success = argb(0xFF0B825B),
        .warning = argb(0xFFA26807),
        .error = argb(0xFFE21313),
        .controlBorder = argb(0xFF7F91AA),
        .focusRing = argb(0xFF0F172A),
    };
}

BadgeColors AppColors::badge(BadgeTone tone)
{
    // There is no default branch, so a compiler that checks enum switches can point at a tone
    // added without colours. The return after the switch gives the neutral pair for a value
    // outside the enum.
    switch (tone) {
    case BadgeTone::neutral:
        return { argb(0xFFF1F5F9), argb(0xFF475569) };
    case BadgeTone::muted:
        return { argb(0xFFF1F5F9), argb(0xFF607086) };
    case BadgeTone::info:
        return { argb(0xFFEFF6FF), argb(0xFF1D4ED8) };
    case BadgeTone::occupied:
        return { argb(0xFFDBEAFE), argb(0xFF1E40AF) };
    case BadgeTone::success:
        return { argb(0xFFDCFCE7), argb(0xFF15803D) };
    case BadgeTone::warning:
        return { argb(0xFFFEF3C7), argb(0xFFB45309) };
    case BadgeTone::attention:
        return { argb(0xFFFFEDD5), argb(0xFFC2410C) };
    case BadgeTone::danger:
        return { argb(0xFFFEE2E2), argb(0xFFB91C1C) };
    case BadgeTone::special:
        return { argb(0xFFF3E8FF), argb(0xFF7E22CE) };
    }
    return { argb(0xFFF1F5F9), argb(0xFF475569) };
}

QColor AppColors::white()
{
    return argb(0xFFFFFFFF);
}
QColor AppColors::noticeError()
{
    return argb(0xFFE21313);
}
QColor AppColors::noticeSuccess()
{
    return argb(0xFF0B825B);
}
QColor AppColors::alertPill()
{
    return argb(0xFFE61C0D);
}
QColor AppColors::pendingPill()
{
    return argb(0xFFA56700);
}
QColor AppColors::alertDot()
{
    return argb(0xFFF44336);
}
QColor AppColors::pendingDot()
{
    return argb(0xFFBB8C00);
}
QColor AppColors::noticeInfo()
{
    return argb(0xFF2563EB);
}
QColor BrandColors::blue()
{
    return argb(0xFF3B66F5);
}

QColor BrandColors::lightBlue()
{
    return argb(0xFF638BFA);
}

QColor AppColors::brandingFallback()
{
    return argb(0xFF1E3A8A);
}

QColor AppColors::scrim(Brightness brightness)
{
    // The top byte is the opacity: 0xB3 is 179 of 255, about 70 %, and 0x80 about 50 %.
    return brightness == Brightness::dark ? argb(0xB3020617) : argb(0x800F172A);
}

QColor AppColors::shadow(Brightness brightness, qreal strength)
{
    // Darker surfaces need a stronger shadow to read at all.
    const qreal base = brightness == Brightness::dark ? 0.45 : 0.10;
    // In the light theme a strength of 2 gives 0.10 * 2 = 0.20; in the dark one a strength of 3
    // would give 1.35 and is capped at 1.
    return withAlpha(argb(0xFF0F172A), qBound(0.0, base * strength, 1.0));
}

QColor AppColors::withAlpha(QColor color, qreal alpha)
{
    // Replaces the colour's own alpha instead of scaling it: a half-transparent colour given 1.0
    // comes back opaque.
    color.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return color;
}

QColor AppColors::mix(const QColor &a, const QColor &b, qreal t)
{
    // A t outside 0..1 yields one of the two ends, which keeps the channels within the range
    // fromRgbF accepts. Alpha is mixed like the rest; white to black at 0.25 gives 0.75 in red,
    // green and blue.
    const qreal u = qBound(0.0, t, 1.0);
    auto lerp = [u](float x, float y) { return x + (y - x) * float(u); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()),
        lerp(a.blueF(), b.blueF()), lerp(a.alphaF(), b.alphaF()));
}
