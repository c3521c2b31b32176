/*
 * Holds ThemedLabel to a plain QLabel with the same settings, by size hints first and then pixel
 * by pixel. Every data row builds a themed label, copies its finished settings onto a QLabel, and
 * draws both off screen at three sizes. A second test stacks three of each in two layouts and
 * compares the results as a whole. The fonts and the theme controller are set up once beforehand,
 * so the labels of both kinds measure with the same faces and colours.
 */
#include "core/theme/app_fonts.h"
#include "core/theme/app_typography.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"
#include "support/test_main.h"

#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The label as Qt's own QLabel draws it: the same text, face, colour and settings.
std::unique_ptr<QLabel> qtLabelLike(const ThemedLabel &label)
{
    // The settings are read once, here, so the themed label must be fully set up before the call;
    // a later change to it does not reach the copy.
    auto plain = std::make_unique<QLabel>(label.text());
    // Left on its default, QLabel would guess whether the text is rich text; plain text rules that
    // out for every row.
    plain->setTextFormat(Qt::PlainText);
    plain->setFont(label.font());
    plain->setPalette(label.palette());
    plain->setAlignment(label.alignment());
    plain->setContentsMargins(label.contentsMargins());
    plain->setMinimumSize(label.minimumSize());
    plain->setEnabled(label.isEnabled());
    plain->setTextInteractionFlags(label.textInteractionFlags());
    return plain;
}

// The widget needs no window: grab() renders it off screen at the size just set, so two widgets
// given the same size yield images that can be compared whole.
QImage drawnAt(QWidget &widget, const QSize &size)
{
    widget.resize(size);
    return widget.grab().toImage();
}

} // namespace

// A one-line label measures and draws from the kept shaping of card texts: what a layout and the
// screen get must be what Qt's label gives for the same text and settings.
class TestThemedLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Comes first because a failure here keeps the test functions from running, instead of
        // letting them measure with some other font.
        QVERIFY(AppFonts::load());
        ThemeController::instance();
    }

    void oneLineIsQtsLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("selectable");
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        // Default margins are zero on all sides, while a default QSize is invalid (-1 by -1); the
        // test reads the invalid size as "set no minimum".
        const QMargins none;
        QTest::newRow("caption") << u"Monthly Rent"_s << left << none << QSize() << true << false;
        QTest::newRow("amount, right")
            << u"₹12,34,567.89"_s << int(Qt::AlignRight | Qt::AlignVCenter) << none << QSize()
            << true << false;
        QTest::newRow("centred, top") << u"Due Day"_s << int(Qt::AlignHCenter | Qt::AlignTop)
                                      << none << QSize() << true << false;
        QTest::newRow("bottom") << u"Lease Validity"_s << int(Qt::AlignLeft | Qt::AlignBottom)
                                << none << QSize() << true << false;
        QTest::newRow("margins") << u"Total Bills"_s << left << QMargins(6, 2, 4, 3) << QSize()
                                 << true << false;
        QTest::newRow("minimum size") << u"3"_s << left << none << QSize(40, 30) << true << false;
        QTest::newRow("ampersand, tab")
            << u"Rent & Dues\tDecember"_s << left << none << QSize() << true << false;
        // The line break takes this row off the one-line case; it must match QLabel all the same.
        QTest::newRow("two lines")
            << u"Kabir Patel\n104"_s << left << none << QSize() << true << false;
        QTest::newRow("Hindi") << u"\u0930\u093E\u091C\u0947\u0936 \u0936\u0930\u094D\u092E\u093E"_s
                               << left << none << QSize() << true << false;
        QTest::newRow("Arabic") << u"\u0645\u0631\u062D\u0628\u0627"_s << left << none << QSize()
                                << true << false;
        QTest::newRow("disabled") << u"Generate Bills"_s << left << none << QSize() << false
                                  << false;
        QTest::newRow("selectable")
            << u"INV-2026-0001"_s << left << none << QSize() << true << true;
    }
    void oneLineIsQtsLabel()
    {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(QMargins, margins);
        QFETCH(QSize, minimum);
        QFETCH(bool, enabled);
        QFETCH(bool, selectable);
        // Every row runs in two text styles, so a match cannot come from one font size alone.
        for (const auto style : { &AppTypography::labelLarge, &AppTypography::titleSmall }) {
            ThemedLabel label(text, style, TextRole::muted);
            label.setAlignment(Qt::Alignment(alignment));
            label.setContentsMargins(margins);
            if (minimum.isValid())
                label.setMinimumSize(minimum);
            label.setEnabled(enabled);
            if (selectable)
                label.setTextInteractionFlags(Qt::TextSelectableByMouse);
            const std::unique_ptr<QLabel> qt = qtLabelLike(label);
            // The hints are compared before anything is drawn, since the sizes drawn below are
            // worked out from this one.
            QCOMPARE(label.sizeHint(), qt->sizeHint());
            QCOMPARE(label.minimumSizeHint(), qt->minimumSizeHint());
            // At its own size, and wider and narrower than that (aligned, and clipped).
            const QSize own = label.sizeHint();
            // For a hint of 81 by 20 the sizes are 81 by 20, 141 by 34 and 40 by 20. qMax keeps a
            // very narrow label from being halved to a width of zero.
            for (const QSize &size :
                { own, own + QSize(60, 14), QSize(qMax(1, own.width() / 2), own.height()) })
                QCOMPARE(drawnAt(label, size), drawnAt(*qt, size));
        }
    }

    // In a layout, a row of labels takes the same room as a row of Qt's labels.
    void aRowLaysOutAsQtsLabels()
    {
        QWidget ours;
        QWidget qts;
        auto *ourRow = new QVBoxLayout(&ours);
        auto *qtRow = new QVBoxLayout(&qts);
        for (const QString &text :
            { u"Outstanding Balance"_s, u"₹7,80,775"_s, u"2 days overdue"_s }) {
            auto *label = new ThemedLabel(text, &AppTypography::bodySmall, TextRole::text);
            ourRow->addWidget(label);
            // The layout was built on its widget, so addWidget gives the label to that widget as a
            // child; release() lets go of it so that it is not deleted twice.
            qtRow->addWidget(qtLabelLike(*label).release());
        }
        // Equal hints also give the two widgets equal sizes below, without which the images could
        // not match.
        QCOMPARE(ours.sizeHint(), qts.sizeHint());
        ours.resize(ours.sizeHint());
        qts.resize(qts.sizeHint());
        QCOMPARE(ours.grab().toImage(), qts.grab().toImage());
    }
};

TOLVEX_TEST_MAIN(TestThemedLabel)
#include "tst_themed_label.moc"
