/*
 * Keeps a push button's look in step with its variant, the theme and its busy state. Changes of
 * variant, icon, theme or busy state lead to _refresh(), which sets the `variant` property for the
 * style sheet, makes the icon in the foreground colour and polishes the button again. While busy,
 * a blank icon holds the place and a spinner, positioned by hand over iconRect(), is shown there.
 */
#include "shared/components/app_button.h"

#include "core/theme/app_icons.h"
#include "shared/components/progress_spinner.h"
#include "shared/theme/theme_controller.h"

#include <QStyle>
#include <QStyleOptionButton>

namespace {
// These strings become the value of the `variant` property, so selectors in the style sheet have
// to use the same spelling.
const char *variantName(AppButton::Variant v)
{
    switch (v) {
    case AppButton::Variant::filled:
        return "filled";
    case AppButton::Variant::outlined:
        return "outlined";
    case AppButton::Variant::text:
        return "text";
    case AppButton::Variant::destructive:
        return "destructive";
    case AppButton::Variant::accent:
        return "accent";
    }
    return "outlined";
}
} // namespace

AppButton::AppButton(Variant variant, const QString &text, const QString &icon, QWidget *parent)
    : QPushButton(text, parent)
    , _variant(variant)
    , _icon(icon)
{
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(18, 18));
    connect(
        &ThemeController::instance(), &ThemeController::themeChanged, this, &AppButton::_refresh);
    // The button is not polished yet, so this sets the property and the icon while _repolish()
    // returns at once.
    _refresh();
}

AppButton *AppButton::filled(const QString &text, const QString &icon, QWidget *parent)
{
    return new AppButton(Variant::filled, text, icon, parent);
}

AppButton *AppButton::outlined(const QString &text, const QString &icon, QWidget *parent)
{
    return new AppButton(Variant::outlined, text, icon, parent);
}

AppButton *AppButton::textButton(const QString &text, const QString &icon, QWidget *parent)
{
    return new AppButton(Variant::text, text, icon, parent);
}

AppButton *AppButton::destructive(const QString &text, const QString &icon, QWidget *parent)
{
    return new AppButton(Variant::destructive, text, icon, parent);
}

void AppButton::setVariant(Variant variant)
{
    _variant = variant;
    _refresh();
}

void AppButton::setIconName(const QString &icon)
{
    _icon = icon;
    _refresh();
}

void AppButton::setCompact(bool compact)
{
    // Off is an empty string, which a selector for "true" does not match.
    setProperty("compact", compact ? QStringLiteral("true") : QString());
    setIconSize(compact ? QSize(16, 16) : QSize(18, 18));
    _repolish();
}

// Colours the icon and the spinner, which are painted in code. It reads the current theme at each
// call, so a theme change needs a new icon, made by _refresh(). Accent is white in every theme.
QColor AppButton::foregroundColor() const
{
    const ThemeData &t = ThemeController::current();
    switch (_variant) {
    case Variant::filled:
        return t.elevatedButton.foreground;
    case Variant::outlined:
        return t.outlinedButton.foreground;
    case Variant::text:
        return t.textButton.foreground;
    case Variant::destructive:
        return t.scheme.onError;
    case Variant::accent:
        return AppColors::white();
    }
    return t.roles.text;
}

QColor AppButton::fillColor() const
{
    const ThemeData &t = ThemeController::current();
    switch (_variant) {
    case Variant::filled:
        return t.elevatedButton.fill;
    case Variant::destructive:
        return t.scheme.error;
    case Variant::accent:
        return t.roles.brandAccent;
    case Variant::outlined:
    case Variant::text:
        break;
    }
    return Qt::transparent;
}

void AppButton::setBusy(bool busy)
{
    // Busy calls do not nest: after two calls with true, one with false ends the busy state.
    if (busy == _busy)
        return;
    _busy = busy;
    setEnabled(!busy);
    // The spinner is made once, at the icon size of that moment, then hidden and shown again for
    // later busy spells.
    if (busy && !_spinner) {
        _spinner = new ProgressSpinner(iconSize().width(), this);
        _spinner->hide();
    }
    // `_busy` is already set, so this puts in the blank icon and polishes the button before
    // _placeSpinner() measures it. Measuring first could use an outdated style.
    _refresh();
    if (busy) {
        _spinner->setColor(foregroundColor());
        _placeSpinner();
        _spinner->show();
    } else if (_spinner) {
        _spinner->hide();
    }
}

// As the style lays out a push button's label: the icon, a gap of 4 and the text, centred
// together in the contents.
QRect AppButton::iconRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QSize icon = iconSize();
    int labelWidth = icon.width();
    if (!text().isEmpty())
        labelWidth += fontMetrics().horizontalAdvance(text()) + 4;
    // With contents 100 wide starting at x 10, an icon of 18 and a text of 50, the label is 18 +
    // 50 + 4 = 72 wide and the icon starts at 10 + 14 = 24.
    return QRect(contents.x() + (contents.width() - labelWidth) / 2,
        contents.y() + (contents.height() - icon.height()) / 2, icon.width(), icon.height());
}

void AppButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // No layout manages the spinner, so it has to follow the centred label whenever the button
    // changes size.
    if (_busy)
        _placeSpinner();
}

void AppButton::_placeSpinner()
{
    if (_spinner)
        _spinner->setGeometry(iconRect());
}

void AppButton::_refresh()
{
    setProperty("variant", QString::fromLatin1(variantName(_variant)));
    if (_busy) {
        // A blank icon keeps the label where it was while the spinner stands in for the icon.
        QPixmap blank(iconSize());
        // A new pixmap has undefined content until it is filled.
        blank.fill(Qt::transparent);
        setIcon(QIcon(blank));
    } else {
        setIcon(_icon.isEmpty() ? QIcon()
                                : AppIcons::icon(_icon, foregroundColor(), iconSize().width()));
    }
    // Covers a theme change in the middle of a busy spell, when setBusy() is not called again.
    if (_busy && _spinner)
        _spinner->setColor(foregroundColor());
    _repolish();
    update();
}

void AppButton::_repolish()
{
    // Before its first polish (when shown or measured) the style sheet has not styled the button
    // yet and reads its marks then: polishing now would be done again, and rows of cards make
    // many buttons.
    if (!testAttribute(Qt::WA_WState_Polished))
        return;
    // Qt does not apply property selectors again when a dynamic property changes; taking the style
    // off and putting it back makes it read `variant` and `compact` anew.
    style()->unpolish(this);
    style()->polish(this);
}
