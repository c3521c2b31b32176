/*
 * Paints buttons lying on an AppCard from shared snapshots. The first button of a look is drawn
 * through the style into a pixmap filled with the card's colour, and later paints with an equal
 * key copy that pixmap. event() keeps the style marks current, _look() and keyOf() build the key
 * from them and the style option, and paintEvent() looks it up or leaves the work to AppButton.
 * Sizes are kept in a separate table. Both stores are emptied when the theme changes.
 */
#include "shared/components/card_button.h"

#include "shared/components/app_card.h"
#include "shared/theme/theme_controller.h"

#include <QApplication>
#include <QCache>
#include <QDynamicPropertyChangeEvent>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <cmath>

namespace {

// A few hundred kilobytes: a handful of kinds of button in a few states, in each theme.
constexpr qsizetype snapshotKilobytes = 4096;

QCache<QString, QPixmap> &snapshots()
{
    static QCache<QString, QPixmap> *kept = nullptr;
    if (!kept) {
        // The limit is a total cost in kilobytes; past it QCache deletes the entries used least
        // recently.
        kept = new QCache<QString, QPixmap>(snapshotKilobytes);
        // Pixmaps go before the application does.
        qAddPostRoutine([] {
            delete kept;
            kept = nullptr;
        });
        // The style sheet changes with the theme.
        QObject::connect(&ThemeController::instance(), &ThemeController::themeChanged, qApp, [] {
            // The pointer is null once the post routine has run.
            if (kept)
                kept->clear();
        });
    }
    return *kept;
}

// Everything the style reads to draw the button: its state and features, its size and content,
// and its look (what the style sheet selects it by).
QString keyOf(const QString &look, const QStyleOptionButton &option, const QColor &backdrop,
    qreal ratio, const QFont &font)
{
    // The separator is a control character, so neighbouring fields cannot run together: "ab" and
    // "c" give another key than "a" and "bc".
    return QStringList { look, QString::number(int(option.state)),
        QString::number(int(option.features)), QString::number(option.rect.width()),
        QString::number(option.rect.height()), QString::number(ratio),
        QString::number(backdrop.rgba()), QString::number(int(option.direction)), font.key(),
        QString::number(option.iconSize.width()), option.text }
        .join(QChar(0x1f));
}

} // namespace

// While AppButton is being constructed, events do not reach this class's override, so marks set by
// then are read here.
CardButton::CardButton(Variant variant, const QString &text, const QString &icon, QWidget *parent)
    : AppButton(variant, text, icon, parent)
    , _compact(property("compact").toString())
    , _tone(property("tone").toString())
{ }

bool CardButton::event(QEvent *event)
{
    if (event->type() == QEvent::DynamicPropertyChange) {
        // The value is already stored when this event arrives. It is copied before AppButton
        // handles the event, so a repaint that follows uses the new key.
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
        if (name == "compact")
            _compact = property("compact").toString();
        else if (name == "tone")
            _tone = property("tone").toString();
    }
    return AppButton::event(event);
}

QString CardButton::_look() const
{
    // The icon's name stands in for the picture itself, which keyOf() does not compare.
    return QStringList { QString::number(int(variant())), _compact, _tone, objectName(),
        iconName() }
        .join(QChar(0x1f));
}

CardButton::Size CardButton::keptSize()
{
    static QHash<QString, Size> sizes;
    // Being a local static, the connection is made on the first call alone, however many buttons
    // ask for their size.
    static const QMetaObject::Connection themes = QObject::connect(
        &ThemeController::instance(), &ThemeController::themeChanged, [] { sizes.clear(); });
    Q_UNUSED(themes);
    const QString key
        = QStringList { QString::number(int(variant())), _compact, _tone, iconName(), text() }.join(
            QChar(0x1f));
    if (const auto kept = sizes.constFind(key); kept != sizes.cend())
        return *kept;
    // Measured before polishing, a button would lack the style sheet's font and padding, and that
    // wrong size would be kept for all its like.
    ensurePolished();
    const Size size { sizeHint(), minimumSizeHint() };
    sizes.insert(key, size);
    return size;
}

void CardButton::paintEvent(QPaintEvent *event)
{
    const auto *card = qobject_cast<const AppCard *>(parentWidget());
    const qreal ratio = devicePixelRatioF();
    // A ratio of 2 equals its floor and passes; 1.5 does not, since 33 logical pixels would be
    // 49.5 device pixels and the copy could not match.
    const std::optional<QColor> backdrop
        = card && ratio == std::floor(ratio) ? card->plainFillUnder(geometry()) : std::nullopt;
    // The snapshot includes the backdrop, so a translucent fill would be laid over the card a
    // second time.
    if (!backdrop || !backdrop->isValid() || backdrop->alpha() != 255) {
        AppButton::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString key = keyOf(_look(), option, *backdrop, ratio, font());
    QPixmap *shot = snapshots().object(key);
    if (!shot) {
        // Drawn as QPushButton draws itself, on the card's fill: the same pixels.
        auto made = std::make_unique<QPixmap>(size() * ratio);
        made->setDevicePixelRatio(ratio);
        made->fill(*backdrop);
        QPainter p(made.get());
        // A painter on a widget starts with the widget's font, pen and brush, one on a pixmap with
        // defaults; they are set by hand to match.
        p.setFont(font());
        p.setPen(palette().color(foregroundRole()));
        p.setBrush(palette().brush(backgroundRole()));
        p.setLayoutDirection(layoutDirection());
        style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
        p.end();
        // Four bytes a pixel: a 200x40 button at ratio 2 is 400x80 pixels, or 125 kilobytes. The
        // minimum of 1 keeps tiny pixmaps from counting as free.
        const qsizetype kilobytes = qMax<qsizetype>(1, made->width() * made->height() * 4 / 1024);
        shot = made.get();
        // The cache owns the pixmap from here on. It deletes one that costs more than the whole
        // limit and returns false, so `shot` must not be used then.
        if (!snapshots().insert(key, made.release(), kilobytes)) {
            AppButton::paintEvent(event);
            return;
        }
    }
    QPainter p(this);
    p.drawPixmap(0, 0, *shot);
}
