/*
 * Writes the application's Qt style sheet from a ThemeData: build derives the hover, pressed and
 * disabled shades, adds one rule after another to a list and joins them. css and pad turn colours
 * and margins into style sheet text. Among rules of equal weight the later one wins, so the order
 * of the additions is part of the result. Widgets choose a look through dynamic properties such as
 * variant, compact and inputRole; when one changes on a widget already styled, the style has to be
 * polished again before it shows.
 */
#include "core/theme/app_style_sheet.h"

#include "core/theme/app_fonts.h"

#include <QStringList>

QString AppStyleSheet::css(const QColor &c)
{
    // Opaque colours become "#rrggbb", a form that has no place for alpha; others keep theirs as a
    // fraction, as in "rgba(15, 23, 42, 0.120)".
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

namespace {
// Style sheets order the sides top, right, bottom, left, unlike QMargins' constructor. The inset
// takes a border's width off each side: a margin of 12 with an inset of 1 gives 11px, and the 1px
// border makes up the rest.
QString pad(const QMargins &m, int inset = 0)
{
    return QStringLiteral("%1px %2px %3px %4px")
        .arg(m.top() - inset)
        .arg(m.right() - inset)
        .arg(m.bottom() - inset)
        .arg(m.left() - inset);
}
} // namespace

QString AppStyleSheet::build(const ThemeData &t)
{
    const ColorRoles &r = t.roles;
    // AppFonts::load() should have run by now: before it, these are the built-in default names and
    // not those the font database reported.
    const QString body = AppFonts::bodyFamily();
    const QString heading = AppFonts::headingFamily();
    // Filled buttons get opaque shades, lighter under the mouse and darker when pressed.
    const QColor hoverFill
        = AppColors::mix(t.primary, AppColors::white(), t.isDark() ? 0.12 : 0.10);
    const QColor pressFill = AppColors::mix(t.primary, QColor(Qt::black), 0.10);
    // The tints are translucent, so one value works over whatever surface a button or list row
    // stands on.
    const QColor tint = AppColors::withAlpha(t.primary, t.isDark() ? 0.16 : 0.08);
    const QColor tintStrong = AppColors::withAlpha(t.primary, t.isDark() ? 0.26 : 0.14);
    // Derived from the text colour, so the disabled look is dark on a light theme and light on a
    // dark one without separate values.
    const QColor disabledFill = AppColors::withAlpha(r.text, 0.12);
    const QColor disabledText = AppColors::withAlpha(r.text, 0.38);
    const QColor destructiveHover = AppColors::mix(t.scheme.error, QColor(Qt::black), 0.08);
    // The handle is the border colour moved a little towards the text colour, which makes it stand
    // out from the surface in both themes.
    const QColor scrollHandle = t.isDark() ? AppColors::mix(r.border, r.text, 0.18)
                                           : AppColors::mix(r.border, r.text, 0.12);
    const QColor menuFill = t.isDark() ? r.raisedFill : t.scheme.surface;

    QStringList s;
    // In the light theme the tooltip is inverted, with the text colour as its fill; in the dark
    // theme it is a raised surface with normal text.
    s << QStringLiteral("QToolTip { background: %1; color: %2; border: none; padding: 6px 9px;"
                        " border-radius: 6px; font-family: '%3'; font-size: 12px; }")
             .arg(css(t.isDark() ? r.raisedFill : r.text),
                 css(t.isDark() ? r.text : t.scheme.surface), body);

    // Buttons: the three kinds of the theme plus a destructive filled one.
    const QString buttonFont
        = QStringLiteral("font-family: '%1'; font-size: 14px; font-weight: 600;").arg(body);
    // This rule is the outlined look and the base of the variants, which take their font and
    // minimum height from it. The call with several strings fills %1 to %3 in one pass, then each
    // single arg takes the lowest number left: %4 the radius, %5 the padding. The inset of 1 makes
    // room for the border.
    s << QStringLiteral("QPushButton { %1 color: %2; background: transparent; border: 1px solid %3;"
                        " border-radius: %4px; padding: %5; min-height: 18px; }")
             .arg(buttonFont, css(t.outlinedButton.foreground), css(t.outlinedButton.border))
             .arg(t.outlinedButton.radius)
             .arg(pad(t.outlinedButton.padding, 1));
    s << QStringLiteral("QPushButton:hover { background: %1; }").arg(css(tint));
    // Must follow the hover rule: a pressed button usually has the mouse over it, both rules match
    // with equal weight, and the later one decides.
    s << QStringLiteral("QPushButton:pressed { background: %1; }").arg(css(tintStrong));
    s << QStringLiteral("QPushButton:disabled { color: %1; border-color: %2; }")
             .arg(css(disabledText), css(disabledFill));
    s << QStringLiteral("QPushButton:focus { outline: none; }");
    // A property selector weighs as much as ":hover", so this later rule also beats the general
    // hover and pressed fills above. That is why a variant needs state rules of its own. Without a
    // border, the padding is used in full.
    s << QStringLiteral("QPushButton[variant=\"filled\"] { background: %1; color: %2; border: none;"
                        " border-radius: %3px; padding: %4; }")
             .arg(css(t.elevatedButton.fill), css(t.elevatedButton.foreground))
             .arg(t.elevatedButton.radius)
             .arg(pad(t.elevatedButton.padding));
    s << QStringLiteral("QPushButton[variant=\"filled\"]:hover { background: %1; }")
             .arg(css(hoverFill));
    s << QStringLiteral("QPushButton[variant=\"filled\"]:pressed { background: %1; }")
             .arg(css(pressFill));
    s << QStringLiteral("QPushButton[variant=\"filled\"]:disabled { background: %1; color: %2; }")
             .arg(css(disabledFill), css(disabledText));
    // Takes radius and padding from the elevated button, so it lines up with a filled button
    // beside it.
    s << QStringLiteral(
        "QPushButton[variant=\"destructive\"] { background: %1; color: %2; border: none;"
        " border-radius: %3px; padding: %4; }")
             .arg(css(t.scheme.error), css(t.scheme.onError))
             .arg(t.elevatedButton.radius)
             .arg(pad(t.elevatedButton.padding));
    s << QStringLiteral("QPushButton[variant=\"destructive\"]:hover { background: %1; }")
             .arg(css(destructiveHover));
    s << QStringLiteral(
        "QPushButton[variant=\"destructive\"]:disabled { background: %1; color: %2; }")
             .arg(css(disabledFill), css(disabledText));
    // Uses the brand colour directly, so it does not follow the theme's primary colour.
    s << QStringLiteral("QPushButton[variant=\"accent\"] { background: %1; color: %2; border: none;"
                        " border-radius: %3px; padding: %4; }")
             .arg(css(r.brandAccent), css(AppColors::white()))
             .arg(t.elevatedButton.radius)
             .arg(pad(t.elevatedButton.padding));
    // Mixing in 10 % white lifts the red channel from 59 to about 79.
    s << QStringLiteral("QPushButton[variant=\"accent\"]:hover { background: %1; }")
             .arg(css(AppColors::mix(r.brandAccent, AppColors::white(), 0.10)));
    s << QStringLiteral("QPushButton[variant=\"accent\"]:disabled { background: %1; color: %2; }")
             .arg(css(disabledFill), css(disabledText));
    // A filled button of the success tone (the update card's "Install Update"): a green on
    // which the white text stays above 4.5:1 in both themes.
    const QColor successFill(0x0B, 0x82, 0x5B);
    // Two properties outweigh the plain filled rule and equal its hover and pressed rules, which
    // come earlier; hence both states are given again below in green.
    s << QStringLiteral("QPushButton[variant=\"filled\"][tone=\"success\"] { background: %1; }")
             .arg(css(successFill));
    // Shades go towards black, which only raises the contrast of the white text: the green channel
    // falls from 130 to about 120 here and about 112 when pressed.
    s << QStringLiteral(
        "QPushButton[variant=\"filled\"][tone=\"success\"]:hover { background: %1; }")
             .arg(css(AppColors::mix(successFill, QColor(Qt::black), 0.08)));
    s << QStringLiteral(
        "QPushButton[variant=\"filled\"][tone=\"success\"]:pressed { background: %1; }")
             .arg(css(AppColors::mix(successFill, QColor(Qt::black), 0.14)));
    // Has no border and no fill at rest, so only the tints below show its extent.
    s << QStringLiteral(
        "QPushButton[variant=\"text\"] { background: transparent; color: %1; border: none;"
        " border-radius: %2px; padding: %3; }")
             .arg(css(t.textButton.foreground))
             .arg(t.textButton.radius)
             .arg(pad(t.textButton.padding));
    s << QStringLiteral("QPushButton[variant=\"text\"]:hover { background: %1; }").arg(css(tint));
    s << QStringLiteral("QPushButton[variant=\"text\"]:pressed { background: %1; }")
             .arg(css(tintStrong));
    s << QStringLiteral(
        "QPushButton[variant=\"text\"]:disabled { background: transparent; color: %1; }")
             .arg(css(disabledText));
    // Weighs the same as a variant rule and has to stay behind them all, or their padding would
    // win.
    s << QStringLiteral("QPushButton[compact=\"true\"] { padding: 6px 10px; font-size: 13px; }");

    // Icon buttons of headers and rows.
    s << QStringLiteral(
        "QToolButton { background: transparent; border: none; border-radius: 8px; padding: 6px;"
        " color: %1; }")
             .arg(css(r.mutedText));
    s << QStringLiteral("QToolButton:hover { background: %1; }").arg(css(tint));
    // Comes after the hover rule for the same reason as with the push buttons.
    s << QStringLiteral("QToolButton:pressed { background: %1; }").arg(css(tintStrong));

    // Editors used on their own (search boxes, small filters).
    s << QStringLiteral(
        "QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
        " padding: 9px 12px; font-family: '%5'; font-size: 14px;"
        " selection-background-color: %6; selection-color: %7; }")
             .arg(css(t.input.fill), css(r.text), css(t.input.border))
             .arg(t.input.radius)
             .arg(body, css(t.primary), css(t.scheme.onPrimary));
    // The border keeps its 1px width and changes only its colour, so the text does not shift on
    // focus.
    s << QStringLiteral("QLineEdit:focus { border: 1px solid %1; }")
             .arg(css(t.input.focusedBorder));
    // The three strings fill %1 to %3, the radius %4 and the font family %5; a new placeholder has
    // to fit this order of calls.
    s << QStringLiteral(
        "QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
        " padding: 8px 12px; font-family: '%5'; font-size: 14px; }")
             .arg(css(t.input.fill), css(r.text), css(t.input.border))
             .arg(t.input.radius)
             .arg(body);
    s << QStringLiteral("QComboBox:focus { border-color: %1; }").arg(css(t.input.focusedBorder));
    s << QStringLiteral("QComboBox::drop-down { border: none; width: 24px; }");

    // Editors drawn inside our input frame carry no frame of their own, focused or not: the frame
    // shows the focus. These rules follow the ones above so that they win over ":focus".
    s << QStringLiteral(
        "QLineEdit[inputRole=\"inner\"], QPlainTextEdit[inputRole=\"inner\"],"
        " QLineEdit[inputRole=\"inner\"]:focus, QPlainTextEdit[inputRole=\"inner\"]:focus {"
        " background: transparent; border: none; padding: 0px; margin: 0px; color: %1;"
        " selection-background-color: %2; selection-color: %3;"
        " font-family: '%4'; font-size: 14px; }")
             .arg(css(r.text), css(t.primary), css(t.scheme.onPrimary), body);
    // The ":focus" selector is listed too, so that the focus border of a free-standing box cannot
    // come back inside the frame.
    s << QStringLiteral("QComboBox[inputRole=\"inner\"], QComboBox[inputRole=\"inner\"]:focus { "
                        "background: transparent; border: none; padding: 0px;"
                        " margin: 0px; color: %1; font-family: '%2'; font-size: 14px; }")
             .arg(css(r.text), body);
    // Weighs as much as the focused selector above and follows it, so the hint colour also holds
    // while an empty box has the focus.
    s << QStringLiteral("QComboBox[inputRole=\"inner\"][empty=\"true\"] { color: %1; }")
             .arg(css(t.input.hintColor));
    // Zero width gives the arrow's space to the text; the next rule removes the arrow picture
    // itself.
    s << QStringLiteral("QComboBox[inputRole=\"inner\"]::drop-down { border: none; width: 0px; }");
    s << QStringLiteral(
        "QComboBox[inputRole=\"inner\"]::down-arrow { image: none; width: 0px; height: 0px; }");
    // A long list opens below its field a few rows at a time: as a menu it would first measure
    // every entry, and stand as tall as the screen.
    s << QStringLiteral("QComboBox[longList=\"true\"] { combobox-popup: 0; }");

    // Popup lists of drop-downs and menus.
    s << QStringLiteral(
        "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
        " border-radius: 10px; padding: 4px; outline: none;"
        " selection-background-color: %4; selection-color: %2; }")
             .arg(css(menuFill), css(r.text), css(r.border), css(tint));
    s << QStringLiteral("QComboBox QAbstractItemView::item { min-height: 34px; padding: 0px 10px;"
                        " border-radius: 6px; }");
    // Hover and selection look the same, so a row reached by mouse and one reached by keyboard are
    // marked alike.
    s << QStringLiteral(
        "QComboBox QAbstractItemView::item:hover, QComboBox QAbstractItemView::item:selected"
        " { background: %1; color: %2; }")
             .arg(css(tint), css(r.text));
    s << QStringLiteral(
        "QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
        " padding: 6px; font-family: '%4'; font-size: 14px; }")
             .arg(css(menuFill), css(r.text), css(r.border), body);
    s << QStringLiteral(
        "QMenu::item { padding: 8px 18px 8px 12px; border-radius: 6px; background: transparent; }");
    // In a QMenu, "selected" is the entry highlighted by mouse or keyboard, so no separate hover
    // rule is needed.
    s << QStringLiteral("QMenu::item:selected { background: %1; }").arg(css(tint));
    s << QStringLiteral("QMenu::item:disabled { color: %1; }").arg(css(disabledText));
    s << QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 6px 4px; }")
             .arg(css(r.border));
    s << QStringLiteral("QMenu::icon { padding-left: 6px; }");

    // Scrolling.
    s << QStringLiteral("QScrollArea { background: transparent; border: none; }");
    // The first QWidget is the scroll area's viewport, the second the content placed in it; with
    // both transparent, the page behind shows through.
    s << QStringLiteral("QScrollArea > QWidget > QWidget { background: transparent; }");
    s << QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; }");
    s << QStringLiteral(
        "QScrollBar:horizontal { background: transparent; height: 12px; margin: 2px; }");
    // The minimum length keeps the handle large enough to grab in a very long list. The margins
    // narrow it at the sides only, so it can still travel to both ends; the horizontal rule swaps
    // the two values.
    s << QStringLiteral(
        "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 36px;"
        " margin: 0px 2px; }")
             .arg(css(scrollHandle));
    s << QStringLiteral(
        "QScrollBar::handle:horizontal { background: %1; border-radius: 4px; min-width: 36px;"
        " margin: 2px 0px; }")
             .arg(css(scrollHandle));
    // ":hover" weighs the same as ":vertical" and ":horizontal", so this has to follow both handle
    // rules to take effect.
    s << QStringLiteral("QScrollBar::handle:hover { background: %1; }").arg(css(r.hintText));
    // Removes the arrow buttons together with the space they would take from the track.
    s << QStringLiteral(
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }");
    s << QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page { background: none; }");

    // The calendar of the date picker.
    // The date picker's year: a plain number box in the look of the fields.
    s << QStringLiteral(
        "QSpinBox { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
        " padding: 6px 8px; font-family: '%4'; font-size: 15px; font-weight: 600;"
        " selection-background-color: %5; selection-color: %6; }")
             .arg(css(t.input.fill), css(r.text), css(t.input.border), heading, css(t.primary),
                 css(t.scheme.onPrimary));
    // The border grows by 1px and the padding shrinks by 1px, so the number stays in place: 1 + 6
    // equals 2 + 5 above it, and 1 + 8 equals 2 + 7 beside it.
    s << QStringLiteral("QSpinBox:focus { border: 2px solid %1; padding: 5px 7px; }")
             .arg(css(t.input.focusedBorder));
    // Matches by object name, which outweighs the general combo box rules; colours and border
    // still come from those. The 30px on the right leaves room for the 24px drop-down.
    s << QStringLiteral("QComboBox#datePickerMonth { font-family: '%1'; font-size: 15px;"
                        " font-weight: 600; padding: 6px 30px 6px 10px; border-radius: 8px; }")
             .arg(heading);
    // Plain and alternate rows both take %5, the dialog's fill, so the day grid shows no stripes
    // and blends into the dialog around it.
    s << QStringLiteral(
        "QCalendarWidget QAbstractItemView { background-color: %5; alternate-background-color: %5;"
        " color: %1; selection-background-color: %2; selection-color: %3; outline: none;"
        " font-family: '%4'; font-size: 13px; border: none; }")
             .arg(css(r.text), css(t.primary), css(t.scheme.onPrimary), body, css(t.dialog.fill));
    s << QStringLiteral("QCalendarWidget QWidget { alternate-background-color: %1; }")
             .arg(css(t.dialog.fill));
    s << QStringLiteral("QCalendarWidget QAbstractItemView:disabled { color: %1; }")
             .arg(css(disabledText));

    // Styles only the label and its distance; the box itself has no rule here and is left to the
    // widget style.
    s << QStringLiteral(
        "QCheckBox { color: %1; spacing: 8px; font-family: '%2'; font-size: 14px; }")
             .arg(css(r.text), body);
    return s.join(QLatin1Char('\n'));
}
