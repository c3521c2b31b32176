/*
 * Lays out a back button and a title in a bar of fixed height and passes the button's click on as
 * backRequested(), leaving the navigation to the page. Icon and background follow the current
 * theme.
 */
#include "features/auth/widgets/auth_title_bar.h"

#include "core/theme/app_icons.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

AuthTitleBar::AuthTitleBar(const QString &title, bool transparent, QWidget *parent)
    : QWidget(parent)
    , _transparent(transparent)
{
    setObjectName(QStringLiteral("authTitleBar"));
    setFixedHeight(60);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 16, 8);
    row->setSpacing(8);
    _back = new QToolButton(this);
    _back->setObjectName(QStringLiteral("backButton"));
    _back->setCursor(Qt::PointingHandCursor);
    _back->setIconSize(QSize(22, 22));
    _back->setToolTip(QStringLiteral("Back"));
    _back->setAccessibleName(QStringLiteral("Back"));
    row->addWidget(_back);
    _title = new ThemedLabel(title, &AppTypography::titleMedium, TextRole::text, this);
    row->addWidget(_title, 1);
    // The icon is made in one text colour, so it has to be built anew when the theme changes. The
    // same step runs once now for the first icon.
    auto refresh = [this] {
        _back->setIcon(
            AppIcons::icon(QStringLiteral("arrow_back"), ThemeController::roles().text, 22));
        update();
    };
    refresh();
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this, refresh);
    connect(_back, &QToolButton::clicked, this, &AuthTitleBar::backRequested);
}

QString AuthTitleBar::title() const
{
    return _title->text();
}

void AuthTitleBar::paintEvent(QPaintEvent *)
{
    // A transparent bar paints neither fill nor border, so what lies behind it shows.
    if (_transparent)
        return;
    const ThemeData &theme = ThemeController::current();
    QPainter p(this);
    // A theme without a valid top bar colour falls back to its card fill.
    p.fillRect(rect(), theme.topBar.fill.isValid() ? theme.topBar.fill : theme.roles.cardFill);
    p.fillRect(QRect(0, height() - 1, width(), 1), theme.roles.border);
}
