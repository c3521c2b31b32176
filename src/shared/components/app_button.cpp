#include "shared/components/app_button.h"

#include "core/theme/app_icons.h"
#include "shared/components/control_snapshots.h"
#include "shared/components/progress_spinner.h"
#include "shared/components/run_store.h"
#include "shared/theme/theme_controller.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <memory>

namespace {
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
    setProperty("compact", compact ? QStringLiteral("true") : QString());
    setIconSize(compact ? QSize(16, 16) : QSize(18, 18));
    _repolish();
}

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
    if (busy == _busy)
        return;
    _busy = busy;
    setEnabled(!busy);
    if (busy && !_spinner) {
        _spinner = new ProgressSpinner(iconSize().width(), this);
        _spinner->hide();
    }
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
    return QRect(contents.x() + (contents.width() - labelWidth) / 2,
        contents.y() + (contents.height() - icon.height()) / 2, icon.width(), icon.height());
}

void AppButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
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
        blank.fill(Qt::transparent);
        setIcon(QIcon(blank));
    } else {
        setIcon(_icon.isEmpty() ? QIcon()
                                : AppIcons::icon(_icon, foregroundColor(), iconSize().width()));
    }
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
    style()->unpolish(this);
    style()->polish(this);
}

namespace {

QString keyOf(const AppButton::Look &look)
{
    return QStringList { QString::number(int(look.variant)), look.text, look.icon,
        look.compact ? QStringLiteral("compact") : QString() }
        .join(QChar(0x1f));
}

struct Sizes
{
    QSize hint;
    QSize minimum;
};

// One hidden button per look stands in for the buttons a list paints: the style sheet styles
// it, measures it and draws it as it would a button of its own.
struct Templates
{
    QHash<QString, std::shared_ptr<AppButton>> buttons;
    QHash<QString, Sizes> sizes; // for the theme in force
};

Templates &templates()
{
    return runStore<Templates>([] { return new Templates; }, &ThemeController::instance(),
        &ThemeController::themeChanged, [](Templates &kept) { kept.sizes.clear(); });
}

} // namespace

// A member, so that it may ask a button for its style option.
AppButton *AppButton::_templateFor(const Look &look)
{
    Templates &kept = templates();
    const QString key = keyOf(look);
    std::shared_ptr<AppButton> &button = kept.buttons[key];
    if (!button) {
        button = std::make_shared<AppButton>(look.variant, look.text, look.icon);
        button->setAttribute(Qt::WA_DontShowOnScreen);
        if (look.compact)
            button->setCompact(true);
        button->ensurePolished();
    }
    return button.get();
}

QSize AppButton::sizeFor(const Look &look)
{
    Templates &kept = templates();
    const QString key = keyOf(look);
    if (const auto found = kept.sizes.constFind(key); found != kept.sizes.cend())
        return found->hint;
    AppButton *button = _templateFor(look);
    const Sizes sizes { button->sizeHint(), button->minimumSizeHint() };
    kept.sizes.insert(key, sizes);
    return sizes.hint;
}

QSize AppButton::minimumSizeFor(const Look &look)
{
    sizeFor(look);
    return templates().sizes.value(keyOf(look)).minimum;
}

void AppButton::paint(QPainter &painter, const QRect &rect, const Look &look, const State &state,
    const std::optional<QColor> &backdrop)
{
    AppButton *button = _templateFor(look);
    QStyleOptionButton option;
    button->initStyleOption(&option);
    option.rect = QRect(QPoint(0, 0), rect.size());
    // As a button of a card in a window: the hidden one stands in a window of its own.
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_HasFocus
        | QStyle::State_On | QStyle::State_Window | QStyle::State_Active);
    option.state |= QStyle::State_Enabled | QStyle::State_Raised;
    if (state.active)
        option.state |= QStyle::State_Active;
    if (state.hovered)
        option.state |= QStyle::State_MouseOver;
    if (state.pressed)
        option.state = (option.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
    if (state.focused)
        option.state |= QStyle::State_HasFocus;
    const QString key = QStringList { QStringLiteral("button"), keyOf(look),
        QString::number(int(option.state)), QString::number(int(option.features)) }
                            .join(QChar(0x1f));
    ControlSnapshots::paint(painter, rect, key, backdrop, [&](QPainter &p) {
        // As QPushButton draws itself.
        p.setFont(button->font());
        p.setPen(button->palette().color(button->foregroundRole()));
        p.setBrush(button->palette().brush(button->backgroundRole()));
        button->style()->drawControl(QStyle::CE_PushButton, &option, &p, button);
    });
}
