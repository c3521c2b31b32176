/*
 * Shows a centred logo card, two lines of text and a turning ring on a plain page background. The
 * ring runs on its own timer-driven animation from the moment it is built, while colours depend on
 * the light or dark style. A palette change reaches changeEvent(), which calls _restyle() to
 * recolour the labels and the card; the page background is looked up afresh at each paint.
 */
#include "features/auth/auth_loading_screen.h"

#include "core/theme/app_typography.h"
#include "shared/components/app_images.h"
#include "shared/shell/shell_style.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The application icon on its card.
class LogoCard : public QWidget
{
public:
    explicit LogoCard(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("loadingLogoCard"));
        // 24 left and right and 16 above and below around a 64 px icon.
        setFixedSize(64 + 48, 64 + 32);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(20);
        shadow->setOffset(0, 10);
        // The typed pointer is kept because restyle() changes the shadow's colour later; the
        // widget owns the effect once it is set.
        _shadow = shadow;
        setGraphicsEffect(shadow);
        _icon = AppImages::appLogoImage(14, 64, this);
        _icon->setObjectName(QStringLiteral("loadingAppIcon"));
        // Placed by hand, as the card has no layout: 24 + 64 + 24 fills the width of 112 and 16 +
        // 64 + 16 the height of 96.
        _icon->setGeometry(24, 16, 64, 64);
        restyle();
    }

    void restyle()
    {
        // Alpha is out of 255, so the shadow is about 30% black in dark style and about 6% in
        // light.
        _shadow->setColor(QColor(0, 0, 0, ShellStyle::isDark(this) ? 77 : 15));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = ShellStyle::isDark(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(dark ? QColor(0x22, 0x32, 0x49) : QColor(0xE2, 0xE8, 0xF0), 1));
        p.setBrush(dark ? QColor(0x1E, 0x2B, 0x40) : QColor(Qt::white));
        // The half-pixel inset puts the centre of the 1 px outline inside the widget; on the bare
        // rect half of the stroke would be cut off at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    }

private:
    QGraphicsDropShadowEffect *_shadow = nullptr;
    QLabel *_icon = nullptr;
};

// A 24 by 24 circular progress indicator, stroke 2.5.
class Spinner : public QWidget
{
public:
    explicit Spinner(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("loadingSpinner"));
        setFixedSize(24, 24);
        auto *spin = new QVariantAnimation(this);
        spin->setStartValue(0);
        // 0 and 360 are the same position on the ring, so the endless loop restarts each second
        // without a visible jump.
        spin->setEndValue(360);
        spin->setDuration(1000);
        spin->setLoopCount(-1);
        connect(spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            _angle = value.toInt();
            update();
        });
        spin->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half of the 2.5 stroke, so the full width of the ring stays within the 24 px
        // square.
        const QRectF ring = QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25);
        QColor track(0x3B, 0x66, 0xF5);
        track.setAlphaF(0.15);
        p.setPen(QPen(track, 2.5));
        p.drawEllipse(ring);
        p.setPen(QPen(QColor(0x3B, 0x66, 0xF5), 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // negated start makes the arc turn clockwise: at _angle 90 it starts at -1440, which is
        // six o'clock, and spans 1600, which is 100 degrees.
        p.drawArc(ring, -_angle * 16, 100 * 16);
    }

private:
    int _angle = 0;
};

} // namespace

AuthLoadingScreen::AuthLoadingScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("authLoadingScreen"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new LogoCard(this), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    _title = new QLabel(QStringLiteral("Tolvex Ivrel"), this);
    _title->setObjectName(QStringLiteral("loadingTitle"));
    _title->setFont(AppTypography::displayMedium({}).font());
    _title->setAlignment(Qt::AlignCenter);
    column->addWidget(_title);
    column->addSpacing(8);
    _message = new QLabel(QStringLiteral("Checking authentication session..."), this);
    _message->setObjectName(QStringLiteral("loadingMessage"));
    _message->setFont(AppTypography::bodySmall({}).font());
    _message->setAlignment(Qt::AlignCenter);
    column->addWidget(_message);
    column->addSpacing(32);
    column->addWidget(new Spinner(this), 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Comes last because _restyle() uses both labels and looks up the card among the children.
    _restyle();
}

void AuthLoadingScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ShellStyle::pageBackground(this));
}

void AuthLoadingScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        _restyle();
    QWidget::changeEvent(event);
}

void AuthLoadingScreen::_restyle()
{
    const bool dark = ShellStyle::isDark(this);
    _title->setStyleSheet(QStringLiteral("color: %1;")
                              .arg(dark ? QStringLiteral("#F8FAFC") : QStringLiteral("#0F172A")));
    _message->setStyleSheet(QStringLiteral("color: %1;")
                                .arg(dark ? QStringLiteral("#94A3B8") : QStringLiteral("#475569")));
    // LogoCard is local to this source, so the screen finds it by object name. The static_cast
    // relies on that name being given to no other kind of child.
    if (auto *card = findChild<QWidget *>(QStringLiteral("loadingLogoCard")))
        static_cast<LogoCard *>(card)->restyle();
}
