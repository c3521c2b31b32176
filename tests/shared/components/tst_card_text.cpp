/*
 * Compares CardText with Qt's own text functions: pixels against QPainter::drawText, elision and
 * advance against QFontMetrics, size against boundingRect. A data row names its font by a short
 * key, typeface() turns the key into a QFont, and drawn() paints the text into a new image by
 * either route so that the two images can be compared. Drawing and size are asked for twice in a
 * row, so that a repeated answer is checked as well as the first. The application fonts have to be
 * loaded before a case runs.
 */
#include "support/test_main.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "shared/components/card_text.h"

#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// Data rows carry a key instead of a QFont. A key that matches none of the tests below gets the
// underlined body font, so a new key needs its own branch here.
QFont typeface(const QString &kind)
{
    // Only the font is taken from each style, so this colour never reaches a picture; drawn() sets
    // the pen itself.
    const QColor ink(Qt::black);
    if (kind == u"title")
        return AppTypography::titleMedium(ink).font();
    if (kind == u"body")
        return AppTypography::bodySmall(ink).font();
    if (kind == u"figure")
        return AppTypography::financialNumber(ink, 700, 16).font();
    if (kind == u"spaced")
        return AppTypography::displayMedium(ink).font();
    if (kind == u"icons")
        return AppIcons::font(20);
    // This QFont constructor takes a point size, so pixelSize() is -1 here and code that relies on
    // it would have no size to work with.
    if (kind == u"points")
        return QFont(AppFonts::bodyFamily(), 11);
    QFont underlined = AppTypography::bodySmall(ink).font();
    underlined.setUnderline(true);
    return underlined;
}

// A line drawn on a light backdrop, as a card draws it; `kept` through CardText, otherwise by
// QPainter::drawText. An image's painter takes the direction of the text, a widget's runs left to
// right.
QImage drawn(const QFont &font, const QString &text, const QRect &rect, int flags, qreal scale,
    bool kept, Qt::LayoutDirection direction = Qt::LayoutDirectionAuto,
    const QColor &ink = QColor(0x1F, 0x29, 0x37))
{
    // The image is sized in device pixels, while the painter works in logical ones: at scale 2.0
    // it holds 480 x 120 pixels and still measures 240 x 60 to the painter. The ratio has to be
    // set before the painter opens.
    QImage image(QSize(240, 60) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised memory; without the fill two pictures of the same text
    // could differ in their background.
    image.fill(QColor(0xF8, 0xFA, 0xFC));
    QPainter p(&image);
    // The shift makes the painter's transform count: a box at (4, 3) lands at (6, 4), so a layout
    // placed without regard to the transform would show up as a difference.
    p.translate(2, 1);
    p.setLayoutDirection(direction);
    p.setFont(font);
    p.setPen(ink);
    if (kept)
        CardText::drawText(p, rect, flags, text);
    else
        p.drawText(rect, flags, text);
    return image;
}

// TextSingleLine makes Qt treat line breaks as spaces, which the line feed row relies on.
constexpr int line = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

} // namespace

// Qt Test runs a slot once for each row of the slot of the same name ending in _data; a slot
// without such a partner runs once.
class TestCardText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots, and a failure here keeps them from running, so no
    // case is judged with substitute fonts.
    void initTestCase() { QVERIFY(AppFonts::load()); }

    // Every case twice: the first draw lays the line out, the second draws the kept layout.
    void drawsWhatDrawTextDraws_data()
    {
        // The type streamed into a row must match its column exactly. Flags and direction travel
        // as int, hence the int() casts in the rows and the cast back to Qt::LayoutDirection in
        // the test.
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("flags");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("direction");
        const int automatic = Qt::LayoutDirectionAuto;
        const int widget = Qt::LeftToRight;
        const QRect box(4, 3, 200, 21);
        QTest::newRow("title") << u"title"_s << u"Tenant 12 Sharma"_s << box << line << 1.0
                               << automatic;
        QTest::newRow("title, as a widget paints")
            << u"title"_s << u"Tenant 12 Sharma"_s << box << line << 1.0 << widget;
        QTest::newRow("right-to-left words, as a widget paints")
            << u"body"_s << u"مرحبا Tenant 4"_s << box << line << 1.0 << widget;
        QTest::newRow("right-to-left painter")
            << u"body"_s << u"Tenant 4"_s << box << line << 1.0 << int(Qt::RightToLeft);
        // Text, box and flags equal those of the first row and only the font differs: a layout
        // kept by text alone would come back in the title face.
        QTest::newRow("same text, other font")
            << u"body"_s << u"Tenant 12 Sharma"_s << box << line << 1.0 << automatic;
        QTest::newRow("rupee figure")
            << u"figure"_s << u"₹1,23,456.50"_s << box << line << 1.0 << automatic;
        QTest::newRow("fallback face")
            << u"body"_s << u"Anil नमस्ते"_s << box << line << 1.0 << automatic;
        QTest::newRow("right-to-left words")
            << u"body"_s << u"Tenant مرحبا 4"_s << box << line << 1.0 << automatic;
        QTest::newRow("letter spaced")
            << u"spaced"_s << u"₹18,000"_s << box << line << 1.0 << automatic;
        QTest::newRow("point sized")
            << u"points"_s << u"Due Day"_s << box << line << 1.0 << automatic;
        // An odd remainder does not halve into whole logical pixels: 3 left over gives 1.5, which
        // at ratio 2 is exactly 3 device pixels. Rounding to logical pixels would move the line.
        QTest::newRow("twice the density, odd height")
            << u"title"_s << u"Lotus Residency · U-0001"_s << QRect(4, 3, 200, 19) << line << 2.0
            << automatic;
        QTest::newRow("twice the density, odd width, centred")
            << u"icons"_s << AppIcons::glyph(u"description") << QRect(3, 3, 41, 41)
            << int(Qt::AlignCenter) << 2.0 << automatic;
        QTest::newRow("shorter box than the line: clipped")
            << u"title"_s << u"Gypsy Queen"_s << QRect(4, 3, 200, 11) << line << 1.0 << automatic;
        QTest::newRow("narrower box than the line: clipped")
            << u"title"_s << u"A name far too long for its box"_s << QRect(4, 3, 90, 21) << line
            << 1.0 << automatic;
        QTest::newRow("not clipped when told")
            << u"title"_s << u"A name far too long for its box"_s << QRect(4, 3, 90, 11)
            << (line | Qt::TextDontClip) << 1.0 << automatic;
        QTest::newRow("top aligned") << u"body"_s << u"Two months' notice"_s << box
                                     << int(Qt::AlignLeft | Qt::TextSingleLine) << 1.0 << automatic;
        // No horizontal flag is given, so the default alignment applies, and TextSingleLine is
        // absent too.
        QTest::newRow("bottom aligned") << u"body"_s << u"Two months' notice"_s << box
                                        << int(Qt::AlignBottom) << 1.0 << automatic;
        QTest::newRow("icon centred")
            << u"icons"_s << AppIcons::glyph(u"gavel") << QRect(3, 3, 16, 16)
            << int(Qt::AlignCenter) << 1.0 << automatic;
        QTest::newRow("tab and carriage return as spaces")
            << u"body"_s << u"Water\tand\rpower"_s << box << line << 1.0 << automatic;
        QTest::newRow("line feed on a single line")
            << u"body"_s << u"Water\npower"_s << box << line << 1.0 << automatic;
        QTest::newRow("trailing spaces and ampersand")
            << u"body"_s << u"  Wi-Fi & Power  "_s << box << line << 1.0 << automatic;
        // What the keeping leaves to drawText.
        QTest::newRow("two lines") << u"body"_s << u"Water\npower"_s << QRect(4, 3, 200, 40)
                                   << int(Qt::AlignLeft | Qt::AlignVCenter) << 1.0 << automatic;
        QTest::newRow("right aligned")
            << u"body"_s << u"Due Day"_s << box << int(Qt::AlignRight | Qt::AlignVCenter) << 1.0
            << automatic;
        QTest::newRow("wrapped") << u"body"_s << u"Rent is due by the fifth of the month"_s
                                 << QRect(4, 3, 90, 50) << int(Qt::TextWordWrap) << 1.0
                                 << automatic;
        // With TextShowMnemonic Qt leaves out the ampersand and underlines the letter after it:
        // "Edit" with a marked E.
        QTest::newRow("mnemonic") << u"body"_s << u"&Edit"_s << box
                                  << int(line | Qt::TextShowMnemonic) << 1.0 << automatic;
        QTest::newRow("underlined")
            << u"underlined"_s << u"Due Day"_s << box << line << 1.0 << automatic;
    }

    void drawsWhatDrawTextDraws()
    {
        QFETCH(QString, font);
        QFETCH(QString, text);
        QFETCH(QRect, rect);
        QFETCH(int, flags);
        QFETCH(qreal, scale);
        QFETCH(int, direction);
        const QFont f = typeface(font);
        const auto towards = Qt::LayoutDirection(direction);
        // One reference from drawText serves both kept draws. All three images come from drawn()
        // with the same size and format, so a mismatch can only lie in the pixels.
        const QImage expected = drawn(f, text, rect, flags, scale, false, towards);
        QCOMPARE(drawn(f, text, rect, flags, scale, true, towards), expected);
        QCOMPARE(drawn(f, text, rect, flags, scale, true, towards), expected);
    }

    // A kept line takes the colour of the pen in force, and draws nothing without one.
    void drawsWithThePenInForce()
    {
        const QFont f = typeface(u"title"_s);
        const QRect box(4, 3, 200, 21);
        const QString text = u"Monthly Rent"_s;
        // Font, text and box stay the same while the ink changes, so a colour remembered along
        // with the layout would show in the second round.
        for (const QColor &ink : { QColor(0x1F, 0x29, 0x37), QColor(0xDC, 0x26, 0x26) })
            QCOMPARE(drawn(f, text, box, line, 1.0, true, Qt::LeftToRight, ink),
                drawn(f, text, box, line, 1.0, false, Qt::LeftToRight, ink));
        // An empty text leaves just the backdrop, which is what drawing without a pen has to leave
        // as well.
        const QImage blank = drawn(f, QString(), box, line, 1.0, false);
        QImage none = blank;
        {
            // The inner scope ends the painter before the image is compared. Opening it detaches
            // the copy, so blank keeps its own pixels.
            QPainter p(&none);
            p.setFont(f);
            p.setPen(Qt::NoPen);
            CardText::drawText(p, box, line, text);
        }
        QCOMPARE(none, blank);
    }

    // Around the width the line needs: one pixel less cuts it. The advance is the width it needs.
    void elidesAsFontMetrics_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        QTest::newRow("title") << u"title"_s << u"Meera Iyer Subramaniam"_s;
        QTest::newRow("trailing spaces") << u"title"_s << u"Asha Rao   "_s;
        QTest::newRow("letter spaced figure") << u"spaced"_s << u"₹1,23,456"_s;
        QTest::newRow("fallback face") << u"body"_s << u"Anil नमस्ते Kumar"_s;
        QTest::newRow("tab") << u"body"_s << u"Unit\tA-101"_s;
        QTest::newRow("right-to-left") << u"body"_s << u"مرحبا Tenant"_s;
        // Qt reads U+009C as the separator between variants of one text, longest first: where
        // "Lotus Residency" does not fit, elision goes on to "Lotus".
        QTest::newRow("length variants") << u"body"_s << u"Lotus Residency\x9cLotus"_s;
    }

    void elidesAsFontMetrics()
    {
        QFETCH(QString, font);
        QFETCH(QString, text);
        const QFont f = typeface(font);
        const QFontMetrics fm(f);
        const int needed = fm.horizontalAdvance(text);
        // Six widths, from three pixels too few to two to spare, so a rounding slip of a single
        // pixel on either side of the limit is caught.
        for (int width = needed - 3; width <= needed + 2; ++width)
            QCOMPARE(CardText::elided(f, text, width), fm.elidedText(text, Qt::ElideRight, width));
        // Ten pixels is far below what the rows need, which tests elision with next to no room.
        QCOMPARE(CardText::elided(f, text, 10), fm.elidedText(text, Qt::ElideRight, 10));
        QCOMPARE(CardText::advance(f, text), fm.horizontalAdvance(text));
    }

    void measuresAsALabel_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        QTest::newRow("figure") << u"figure"_s << u"₹18,000"_s;
        QTest::newRow("fallback face makes the line higher") << u"body"_s << u"नमस्ते"_s;
        QTest::newRow("letter spaced") << u"spaced"_s << u"Grace Period"_s;
        QTest::newRow("trailing spaces") << u"title"_s << u"Active  "_s;
        QTest::newRow("empty") << u"title"_s << QString();
        // Without TextSingleLine the line feed breaks the text, so the height has to cover both
        // lines.
        QTest::newRow("two lines") << u"body"_s << u"Water\npower"_s;
        QTest::newRow("right-to-left") << u"body"_s << u"مرحبا"_s;
    }

    void measuresAsALabel()
    {
        QFETCH(QString, font);
        QFETCH(QString, text);
        const QFont f = typeface(font);
        // No wrap flag is passed, so the 2000-pixel box just gives room and lines break only at
        // line feeds. Only the size is compared; the position of the rectangle is dropped.
        const QSize expected
            = QFontMetrics(f).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text).size();
        QCOMPARE(CardText::textSize(f, text), expected);
        QCOMPARE(CardText::textSize(f, text), expected);
    }
};

// The class is declared in a .cpp file, so the moc output included below has to follow its
// definition.
TOLVEX_TEST_MAIN(TestCardText)
#include "tst_card_text.moc"
