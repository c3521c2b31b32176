#include "shared/components/card_button.h"

#include "shared/components/app_card.h"
#include "shared/theme/theme_controller.h"

#include <QCache>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <cmath>

namespace {

// A few hundred kilobytes: a handful of kinds of button in a few states, in each theme.
constexpr qsizetype snapshotKilobytes = 4096;

QCache<QString, QPixmap> &snapshots()
{
    static QCache<QString, QPixmap> kept(snapshotKilobytes);
    // The style sheet changes with the theme.
    static const QMetaObject::Connection themes = QObject::connect(
        &ThemeController::instance(), &ThemeController::themeChanged, [] { kept.clear(); });
    Q_UNUSED(themes);
    return kept;
}

// Everything the style reads to draw the button: its state and features, its size and content,
// and what the style sheet selects it by.
QString keyOf(
    const AppButton &button, const QStyleOptionButton &option, const QColor &backdrop, qreal ratio)
{
    return QStringList { QString::number(int(option.state)), QString::number(int(option.features)),
        QString::number(option.rect.width()), QString::number(option.rect.height()),
        QString::number(ratio), QString::number(backdrop.rgba()),
        QString::number(int(option.direction)), QString::number(int(button.variant())),
        button.property("compact").toString(), button.property("tone").toString(),
        button.objectName(), button.font().key(), button.iconName(),
        QString::number(option.iconSize.width()), option.text }
        .join(QChar(0x1f));
}

} // namespace

CardButton::CardButton(Variant variant, const QString &text, const QString &icon, QWidget *parent)
    : AppButton(variant, text, icon, parent)
{ }

void CardButton::paintEvent(QPaintEvent *event)
{
    const auto *card = qobject_cast<const AppCard *>(parentWidget());
    const qreal ratio = devicePixelRatioF();
    const std::optional<QColor> backdrop
        = card && ratio == std::floor(ratio) ? card->plainFillUnder(geometry()) : std::nullopt;
    if (!backdrop || !backdrop->isValid() || backdrop->alpha() != 255) {
        AppButton::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString key = keyOf(*this, option, *backdrop, ratio);
    QPixmap *shot = snapshots().object(key);
    if (!shot) {
        // Drawn as QPushButton draws itself, on the card's fill: the same pixels.
        auto made = std::make_unique<QPixmap>(size() * ratio);
        made->setDevicePixelRatio(ratio);
        made->fill(*backdrop);
        QPainter p(made.get());
        p.setFont(font());
        p.setPen(palette().color(foregroundRole()));
        p.setBrush(palette().brush(backgroundRole()));
        p.setLayoutDirection(layoutDirection());
        style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
        p.end();
        const qsizetype kilobytes = qMax<qsizetype>(1, made->width() * made->height() * 4 / 1024);
        shot = made.get();
        if (!snapshots().insert(key, made.release(), kilobytes)) {
            AppButton::paintEvent(event);
            return;
        }
    }
    QPainter p(this);
    p.drawPixmap(0, 0, *shot);
}
