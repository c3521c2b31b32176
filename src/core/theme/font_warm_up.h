#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QTimer>

// Loads the font engines of the faces the screens draw with before a screen needs them. Qt makes
// an engine for each face, pixel size, weight and hinting the first time text is laid out in it,
// and matching it through the system's font configuration costs most of a millisecond each: a
// screen opened for the first time used a dozen or more in its first turns. Each engine then
// renders the glyphs of a sample of the text screens draw, at each position within a pixel, so
// that a screen's first paint finds most of its glyphs rendered (some 3 MB for all the faces).
// Started once the first frame is up, the warm-up does a millisecond's worth per turn of the
// event loop, so that no turn waits long for it, and starts over when faces are added (the font
// cache is emptied then).
class FontWarmUp : public QObject
{
    Q_OBJECT

public:
    struct Report
    {
        int fonts = 0; // fonts loaded
        int turns = 0; // turns of the event loop they took
        double busyMs = 0; // time spent loading, all turns together
        double longestTurnMs = 0;
    };

    // Loading goes on to the next font until this much of a turn is spent.
    static constexpr qint64 turnBudgetNs = 1'000'000;

    // The application's warm-up, made on first use and owned by the application object.
    static FontWarmUp &instance();
    // Starts the application's warm-up on the next turn of the event loop; once only, later
    // calls do nothing (it starts over by itself when faces are added).
    static void start();

    // The fonts of every text style, figure, icon size and style-sheet face the screens use,
    // those of the screens opened most first; no two alike.
    static QList<QFont> fonts();
    // Loads the engines `font` lays out text with: its face for Latin text and figures, and the
    // face its currency symbol and bullets fall back to where it has none.
    static void load(const QFont &font);

    bool isStarted() const { return _started; }
    bool isFinished() const { return _finished; }
    // What the last complete run took; the figures so far while it runs.
    const Report &report() const { return _report; }

signals:
    void finished();

private:
    explicit FontWarmUp(QObject *parent);
    void _startOver();
    void _turn();
    void _drawGlyphs(const QFont &font);

    QTimer _timer;
    // Held to the end, so that the font cache keeps the engines of those loaded.
    QList<QFont> _fonts;
    // The next step: two a font, its engine and then its glyphs.
    qsizetype _step = 0;
    // Where the glyphs are drawn, while the warm-up runs.
    QImage _canvas;
    Report _report;
    bool _started = false;
    bool _finished = false;
};
