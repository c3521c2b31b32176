#include "core/theme/font_warm_up.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/utils/currency_formatter.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {

using Style = TextStyle (*)(const QColor &);

void add(QList<QFont> &fonts, const QFont &font)
{
    if (!fonts.contains(font))
        fonts << font;
}

QFont textFont(
    Style style, std::optional<int> weight = std::nullopt, std::optional<qreal> size = std::nullopt)
{
    TextStyle s = style(QColor());
    if (weight)
        s.weight = *weight;
    if (size)
        s.size = *size;
    return s.font();
}

// A face as the application's style sheet sets it on buttons, fields and tooltips: over the
// application's font, with its hinting.
QFont styleSheetFont(const QString &family, int pixelSize, int weight)
{
    QFont font = QGuiApplication::font();
    font.setFamilies({ family });
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Letters, figures and the signs amounts and lists use: laying them out loads the face and the
// metrics of the glyphs screens draw most, and the currency symbol, which the heading face
// lacks, brings in the face it falls back to.
QString sample()
{
    QString text;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        text += QChar(c);
    return text + QStringLiteral("₹•–—…") + CurrencyFormatter::currentSymbol();
}

// The sample, made once.
const QString &textSample()
{
    static const QString text = sample();
    return text;
}

// Qt places a glyph at one of four positions within a device pixel (where the face's hinting
// allows) and renders it once for each.
constexpr int kPixelPositions = 4;
// The sample is drawn a few characters at a time, so that the canvas stays small.
constexpr int kCharactersPerRun = 12;

QString iconSample()
{
    return AppIcons::glyph(u"refresh") + AppIcons::glyph(u"payment");
}

} // namespace

FontWarmUp::FontWarmUp(QObject *parent)
    : QObject(parent)
{
    _timer.setSingleShot(true);
    _timer.setInterval(0);
    connect(&_timer, &QTimer::timeout, this, &FontWarmUp::_turn);
    // Faces added later (those of the Indian scripts, after a first frame without them) empty
    // the font cache, and what was loaded is gone.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, [this] {
        if (_started)
            _startOver();
    });
}

FontWarmUp &FontWarmUp::instance()
{
    static QPointer<FontWarmUp> made;
    if (!made)
        made = new FontWarmUp(qGuiApp);
    return *made;
}

void FontWarmUp::start()
{
    FontWarmUp &warmUp = instance();
    if (warmUp._started)
        return;
    warmUp._started = true;
    warmUp._startOver();
}

void FontWarmUp::_startOver()
{
    // The list is made on the first turn, once the faces added meanwhile have their substitutes.
    _fonts.clear();
    _step = 0;
    _report = {};
    _finished = false;
    _timer.start();
}

void FontWarmUp::_turn()
{
    if (_fonts.isEmpty() && _step == 0)
        _fonts = fonts();
    // Two steps a font: its engine, then its glyphs.
    const qsizetype steps = 2 * _fonts.size();
    QElapsedTimer clock;
    clock.start();
    while (_step < steps) {
        const QFont &font = _fonts.at(_step / 2);
        if (_step++ % 2 == 0)
            load(font);
        else
            _drawGlyphs(font);
        if (clock.nsecsElapsed() >= turnBudgetNs)
            break;
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    _report.fonts = int((_step + 1) / 2);
    _report.turns += 1;
    _report.busyMs += ms;
    _report.longestTurnMs = qMax(_report.longestTurnMs, ms);
    if (_step < steps) {
        _timer.start();
        return;
    }
    _canvas = QImage();
    _finished = true;
    emit finished();
}

void FontWarmUp::_drawGlyphs(const QFont &font)
{
    // Icons are drawn once into pixmaps of their own.
    if (font.families().contains(AppFonts::iconFamily()))
        return;
    const QString &text = textSample();
    if (_canvas.isNull()) {
        // Opaque, as a window's backing store is, at the screen's pixel ratio: the glyphs are
        // kept for that format and scale.
        const QScreen *screen = QGuiApplication::primaryScreen();
        const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
        _canvas = QImage(QSize(512, 64) * ratio, QImage::Format_RGB32);
        _canvas.setDevicePixelRatio(ratio);
    }
    QPainter painter(&_canvas);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const qreal step = 1.0 / (kPixelPositions * _canvas.devicePixelRatio());
    for (qsizetype from = 0; from < text.size(); from += kCharactersPerRun) {
        const QString run = text.mid(from, kCharactersPerRun);
        for (int position = 0; position < kPixelPositions; ++position)
            painter.drawText(QPointF(2 + position * step, 44), run);
    }
}

void FontWarmUp::load(const QFont &font)
{
    const QString &text = textSample();
    static const QString icons = iconSample();
    const bool icon = font.families().contains(AppFonts::iconFamily());
    (void)QFontMetricsF(font).horizontalAdvance(icon ? icons : text);
}

QList<QFont> FontWarmUp::fonts()
{
    QList<QFont> list;
    const QString body = AppFonts::bodyFamily();
    const QString heading = AppFonts::headingFamily();

    // Buttons (the style sheet's face and their icons) and the icons of tiles and headings.
    add(list, styleSheetFont(body, 14, 600));
    for (int size : { 18, 20 })
        add(list, AppIcons::font(size));

    // The text styles, as set and in bold (FinanceWidgets::strong), and the weights the kit's
    // badges, chips, footers and notices give them.
    const Style styles[] = { &AppTypography::bodyMedium, &AppTypography::bodySmall,
        &AppTypography::labelLarge, &AppTypography::labelMedium, &AppTypography::labelSmall,
        &AppTypography::titleSmall, &AppTypography::titleMedium, &AppTypography::titleLarge,
        &AppTypography::displayMedium, &AppTypography::displayLarge };
    for (Style style : styles) {
        add(list, textFont(style));
        add(list, textFont(style, qMax(style(QColor()).weight, 700)));
    }
    add(list, textFont(&AppTypography::labelMedium, 600));
    add(list, textFont(&AppTypography::labelMedium, 600, 11));
    add(list, textFont(&AppTypography::bodySmall, 600));
    add(list, textFont(&AppTypography::bodyMedium, 500));
    add(list, textFont(&AppTypography::bodyMedium, 600));

    // Figures: amounts on cards and in lists, and the stat and KPI cards' values, which shrink a
    // pixel at a time to fit their width.
    for (int size = 24; size >= 13; --size)
        add(list, AppTypography::financialNumber(QColor(), 700, size).font());
    for (int size = 20; size >= 13; --size)
        add(list, AppTypography::financialNumber(QColor(), 600, size).font());
    for (int size : { 26, 28, 32 })
        add(list, AppTypography::financialNumber(QColor(), 700, size).font());

    // Icons at the other sizes of buttons, tiles, badges and empty states.
    for (int size : { 14, 15, 16, 19, 22, 24, 26, 28, 30, 32, 36, 38, 40 })
        add(list, AppIcons::font(size));

    // The rest of the style sheet's faces: compact buttons, fields, tooltips, the date picker.
    add(list, styleSheetFont(body, 13, 600));
    add(list, styleSheetFont(body, 14, 400));
    add(list, styleSheetFont(body, 13, 400));
    add(list, styleSheetFont(body, 12, 400));
    add(list, styleSheetFont(heading, 15, 600));
    return list;
}
