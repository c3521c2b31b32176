/*
 * Builds the shared display widgets from given values and checks what they show: label, colours,
 * icon, size, and which parts are visible. Several tests change a widget after it has been
 * measured or shown and compare it with one made afresh, so that stale measurements or styling
 * come to light. Others click or press a key and count the callbacks. Theme and currency are
 * shared by the whole process; the tests that switch them set the light theme or clear the
 * currency again as their last step, since later tests start from whatever is left.
 */
#include "support/test_main.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/utils/currency_formatter.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/app_header.h"
#include "shared/components/avatar.h"
#include "shared/components/currency_display.h"
#include "shared/components/empty_state.h"
#include "shared/components/fit_label.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_tile.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/stat_card.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/theme/theme_controller.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

// Lets a badge spec be a data column that QFETCH can read back. The macro has to stand outside any
// namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(StatusBadge::Spec)

using namespace Qt::StringLiterals;

namespace {
// The value is read as 0xAARRGGBB with its alpha kept; the QColor constructor taking a QRgb would
// ignore the alpha. 0xFFF1F5F9 is thus opaque, with red F1, green F5 and blue F9.
QColor argb(quint32 v)
{
    return QColor::fromRgba(v);
}
} // namespace

class TestDisplayControls : public QObject
{
    Q_OBJECT

private slots:
    // The specs are worked out here, while the table is filled, so the test itself only compares
    // finished values.
    void badges_data()
    {
        QTest::addColumn<StatusBadge::Spec>("spec");
        QTest::addColumn<QString>("label");
        QTest::addColumn<quint32>("fill");
        QTest::addColumn<quint32>("text");
        QTest::addColumn<QString>("icon");
        // One helper per status type, because each has its own spec function. The plain C strings
        // for label and icon are turned into QString by Qt Test as they are streamed in, which is
        // why they fit QString columns.
        auto bill = [](const char *tag, BillStatus s, const char *label, quint32 f, quint32 t,
                        const char *icon) {
            QTest::addRow("bill %s", tag)
                << StatusBadge::billStatusSpec(s) << label << f << t << icon;
        };
        bill("upcoming", BillStatus::upcoming, "Upcoming", 0xFFF1F5F9, 0xFF475569, "update");
        bill("due", BillStatus::due, "Due", 0xFFEFF6FF, 0xFF1D4ED8, "schedule");
        bill("partiallyPaid", BillStatus::partiallyPaid, "Partially Paid", 0xFFFEF3C7, 0xFFB45309,
            "timelapse");
        bill("paid", BillStatus::paid, "Paid", 0xFFDCFCE7, 0xFF15803D, "check_circle_outline");
        bill("overdue", BillStatus::overdue, "Overdue", 0xFFFEE2E2, 0xFFB91C1C, "error_outline");
        bill("cancelled", BillStatus::cancelled, "Cancelled", 0xFFF1F5F9, 0xFF607086,
            "cancel_outlined");
        bill("waived", BillStatus::waived, "Waived", 0xFFF3E8FF, 0xFF7E22CE,
            "remove_circle_outline");
        auto agreement = [](const char *tag, AgreementStatus s, const char *label, quint32 f,
                             quint32 t, const char *icon) {
            QTest::addRow("agreement %s", tag)
                << StatusBadge::agreementStatusSpec(s) << label << f << t << icon;
        };
        agreement("draft", AgreementStatus::draft, "Draft", 0xFFF1F5F9, 0xFF475569, "edit_note");
        agreement("active", AgreementStatus::active, "Active", 0xFFDCFCE7, 0xFF15803D,
            "check_circle_outline");
        agreement(
            "expired", AgreementStatus::expired, "Expired", 0xFFFEF3C7, 0xFFB45309, "history");
        agreement("terminated", AgreementStatus::terminated, "Terminated", 0xFFFEE2E2, 0xFFB91C1C,
            "cancel_outlined");
        // An empty icon name stands for a badge without an icon; the test then skips the glyph
        // lookup.
        agreement("cancelled", AgreementStatus::cancelled, "Cancelled", 0xFFF1F5F9, 0xFF607086, "");
        auto unit = [](const char *tag, UnitStatus s, const char *label, quint32 f, quint32 t,
                        const char *icon) {
            QTest::addRow("unit %s", tag)
                << StatusBadge::unitStatusSpec(s) << label << f << t << icon;
        };
        unit("available", UnitStatus::available, "Available", 0xFFDCFCE7, 0xFF15803D,
            "door_front_door_outlined");
        unit(
            "occupied", UnitStatus::occupied, "Occupied", 0xFFDBEAFE, 0xFF1E40AF, "person_outline");
        unit("reserved", UnitStatus::reserved, "Reserved", 0xFFFEF3C7, 0xFFB45309,
            "bookmark_border");
        unit("maintenance", UnitStatus::maintenance, "Maintenance", 0xFFFFEDD5, 0xFFC2410C,
            "build_circle_outlined");
        unit("inactive", UnitStatus::inactive, "Inactive", 0xFFF1F5F9, 0xFF607086, "");
    }
    void badges()
    {
        QFETCH(StatusBadge::Spec, spec);
        QFETCH(QString, label);
        QFETCH(quint32, fill);
        QFETCH(quint32, text);
        QFETCH(QString, icon);
        QCOMPARE(spec.label, label);
        // Comparing the packed values leaves out how each QColor stores its components; QColor's
        // own comparison would also tell apart equal colours held in different colour models.
        QCOMPARE(spec.backgroundColor.rgba(), argb(fill).rgba());
        QCOMPARE(spec.foregroundColor.rgba(), argb(text).rgba());
        QCOMPARE(spec.icon, icon);
        // A matching name is not enough: it also has to resolve to a glyph in the icon font's
        // table, or the badge would have nothing to draw.
        if (!icon.isEmpty())
            QVERIFY(AppIcons::codepoint(icon).has_value());
    }

    // Walks the enum tables instead of a written list, so a status added to EnumMeta is checked
    // without a change here. It compares the badge's label with the table's own.
    void everyStatusHasItsOwnBadge()
    {
        for (const auto &e : EnumMeta<BillStatus>::entries)
            QCOMPARE(StatusBadge::billStatusSpec(e.value).label, QString::fromUtf8(e.label));
        for (const auto &e : EnumMeta<AgreementStatus>::entries)
            QCOMPARE(StatusBadge::agreementStatusSpec(e.value).label, QString::fromUtf8(e.label));
        // The unit badge has its own short label for maintenance.
        QCOMPARE(StatusBadge::unitStatusSpec(UnitStatus::maintenance).label,
            QStringLiteral("Maintenance"));
        QCOMPARE(
            StatusBadge::unitStatusSpec(UnitStatus::occupied).label, QStringLiteral("Occupied"));
        // The factory returns a plain pointer and the badge gets no parent here, so the unique_ptr
        // is what deletes it.
        std::unique_ptr<StatusBadge> badge(StatusBadge::fromBillStatus(BillStatus::paid));
        QCOMPARE(badge->spec().label, QStringLiteral("Paid"));
        QVERIFY(badge->sizeHint().width() > badge->sizeHint().height());
    }

    // A figure shrinks its type until it fits, down to a floor; with room it keeps its size.
    // A wrapped label with its own line height answers for a width as a label made afresh would,
    // after its text, its style or the width changed.
    void wrappedLabelHeightFollowsItsText()
    {
        // The reference: a new label per call, with wrapping on, asked for a single width.
        const auto fresh = [](const QString &text, TextStyleFactory style, int width) {
            ThemedLabel label(text, std::move(style));
            label.setWordWrap(true);
            return label.heightForWidth(width);
        };
        const QString shortText = u"Rent"_s;
        const QString longText = u"Select an active tenancy agreement to view bills, manage dues, "
                                 u"record payments, and print invoices"_s;
        ThemedLabel label(shortText, &AppTypography::bodyMedium);
        label.setWordWrap(true);
        QVERIFY(label.hasHeightForWidth());
        // Asked before the text changes, so that a kept height for width 200 exists and would be
        // noticed if it were returned for the long text.
        const int oneLine = label.heightForWidth(200);
        QCOMPARE(oneLine, fresh(shortText, &AppTypography::bodyMedium, 200));
        label.setText(longText);
        QVERIFY(label.heightForWidth(200) > oneLine);
        QCOMPARE(label.heightForWidth(200), fresh(longText, &AppTypography::bodyMedium, 200));
        QCOMPARE(label.heightForWidth(120), fresh(longText, &AppTypography::bodyMedium, 120));
        // The same font, lines twice as tall.
        const TextStyleFactory spaced = [](const QColor &color) {
            TextStyle style = AppTypography::bodyMedium(color);
            style.lineHeight = 2.8;
            return style;
        };
        // Only the line height differs from the style before, the font being the same. A height
        // kept by text and font alone would still be the old one.
        label.setTextStyle(spaced);
        QVERIFY(label.heightForWidth(120) > fresh(longText, &AppTypography::bodyMedium, 120));
        QCOMPARE(label.heightForWidth(120), fresh(longText, spaced, 120));
        // The left and right margins are zero, so the text wraps as before at 120 and only the
        // height grows, by 4 + 6 = 10.
        label.setContentsMargins(0, 4, 0, 6);
        QCOMPARE(label.heightForWidth(120), fresh(longText, spaced, 120) + 10);
    }

    // Goes through the three ranges in turn: ample room keeps the natural size, 90 pixels forces a
    // smaller one, and 10 pixels ends at the floor.
    void fitLabelShrinksToItsWidth()
    {
        QWidget host;
        // The label is a child of the host without a layout, so the geometry set below alone
        // decides its width.
        auto *label = new FitLabel(
            QStringLiteral("₹98,76,54,32,198"), &AppTypography::titleMedium, TextRole::text, &host);
        host.show();
        // QFontInfo reports the size of the font actually in use, which gives a pixel size even
        // where the font was specified in another unit.
        const qreal natural = QFontInfo(label->font()).pixelSize();
        label->setGeometry(0, 0, 400, 30);
        QCOMPARE(label->fittedPixelSize(), natural);
        label->setGeometry(0, 0, 90, 30);
        const qreal fitted = label->fittedPixelSize();
        QVERIFY(fitted < natural);
        QFont shrunk = label->font();
        // setPixelSize takes whole pixels, so the fitted size is rounded before the text is
        // measured with it.
        shrunk.setPixelSize(qRound(fitted));
        QVERIFY(QFontMetricsF(shrunk).horizontalAdvance(label->text()) <= 90);
        // The figure cannot fit into ten pixels, so this shows that shrinking stops at the minimum
        // instead of going on until the text fits.
        label->setGeometry(0, 0, 10, 30);
        QCOMPARE(label->fittedPixelSize(), FitLabel::minimumPixelSize);
    }

    // Three buttons take most of a 900-pixel row: the header stacks instead of squeezing its
    // title into a narrow column; given room, they stand beside it again.
    void pageHeaderStacksBesideWideActions()
    {
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        auto *actions = new QWidget;
        auto *row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        for (const char *label : { "Generate All Dues", "Record Utility", "Record Payment" })
            row->addWidget(AppButton::filled(QString::fromLatin1(label)));
        auto *header = new PageHeader({ .title = QStringLiteral("Billing & Dues"),
            .subtitle = QStringLiteral("Select an active tenancy agreement to view bills, manage "
                                       "dues, record payments, and print invoices"),
            .action = actions });
        column->addWidget(header);
        column->addStretch();
        // The smallest width at which the actions can stand beside the title: their own preferred
        // width, a gap of 16, and the least width the title block may have.
        const int beside = actions->sizeHint().width() + 16 + PageHeader::minimumTextWidth;
        // Makes sure the stacking below has the right cause. With this above 650, one pixel less
        // is still at least 650, a width at which pageHeaderBreakpoint expects a single row for a
        // small action; only the room taken by the buttons can force stacking.
        QVERIFY(beside > 650);
        host.resize(beside - 1, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The layout may settle only after further events, so the state is polled instead of read
        // once.
        QTRY_VERIFY(header->isStacked());
        QVERIFY(header->titleLabel()->width() >= PageHeader::minimumTextWidth);
        // Growing the same header again shows that stacking is undone and not kept once entered;
        // the 40 pixels are spare room.
        host.resize(beside + 40, 400);
        QTRY_VERIFY(!header->isStacked());
        QVERIFY(header->titleLabel()->width() >= PageHeader::minimumTextWidth);
    }

    // The limit lies between 649 and 650 and matters only with an action: without one there is
    // nothing to stack, however narrow the header.
    void pageHeaderBreakpoint_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("650 with action: one row") << 650 << true << false;
        QTest::newRow("649 with action: stacked") << 649 << true << true;
        QTest::newRow("1200 with action: one row") << 1200 << true << false;
        QTest::newRow("649 without action: one row") << 649 << false << false;
        QTest::newRow("320 without action: one row") << 320 << false << false;
    }
    void pageHeaderBreakpoint()
    {
        QFETCH(int, width);
        QFETCH(bool, withAction);
        QFETCH(bool, stacked);
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        // Without margins the header gets the full width of the host, so the widths in the rows
        // are the header's own, as checked further down.
        column->setContentsMargins(0, 0, 0, 0);
        QWidget *action = withAction ? AppButton::filled(QStringLiteral("Add Property")) : nullptr;
        auto *header = new PageHeader({ .title = QStringLiteral("Properties"),
            .subtitle = QStringLiteral("All your buildings"),
            .action = action });
        column->addWidget(header);
        column->addStretch();
        host.resize(width, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(header->width(), width);
        QCOMPARE(header->isStacked(), stacked);
        if (action) {
            const QRect title = header->titleLabel()->geometry();
            const QRect button = action->geometry();
            if (stacked) {
                QVERIFY(button.top() > header->titleLabel()->mapTo(header, title.bottomLeft()).y());
                QCOMPARE(button.left(), 0);
            } else {
                // QRect::right() is left + width - 1, so a button flush with the edge of a
                // 650-pixel header ends at 649.
                QCOMPARE(button.right(), width - 1);
            }
        }
    }

    // Each row is one face of the footer: status text and progress, then which of the bar, the
    // button and the spinner are shown.
    void footerFaces_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("progress");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("spinner");
        // With a total of zero there is no share to work out, so progress is 0.0 although five
        // items are reported as loaded.
        QTest::newRow("no items, nothing shown")
            << 0 << 5 << false << "" << 0.0 << false << false << false;
        // Progress is the loaded share of the total: 15 / 40 = 0.375.
        QTest::newRow("more remain")
            << 40 << 15 << false << "Showing 15 of 40 tenants" << 0.375 << true << true << false;
        // The same counts as before with a page under way: the spinner takes the place of the
        // button, so a second request cannot be clicked meanwhile.
        QTest::newRow("more remain, page on its way")
            << 40 << 15 << true << "Showing 15 of 40 tenants" << 0.375 << true << false << true;
        QTest::newRow("all loaded")
            << 40 << 40 << false << "All 40 tenants loaded" << 1.0 << false << false << false;
        // More loaded than the total counts as complete: 52 of 40 is held at 1.0 instead of 1.3,
        // the text names the total, and the loading flag brings up no spinner.
        QTest::newRow("loaded past the total")
            << 40 << 52 << true << "All 40 tenants loaded" << 1.0 << false << false << false;
    }
    void footerFaces()
    {
        QFETCH(int, total);
        QFETCH(int, loaded);
        QFETCH(bool, loading);
        QFETCH(QString, text);
        QFETCH(qreal, progress);
        QFETCH(bool, bar);
        QFETCH(bool, button);
        QFETCH(bool, spinner);
        // Declared before the footer, whose callback refers to it, so that it outlives the footer.
        int calls = 0;
        LazyLoadingFooter footer({ .totalCount = total,
            .loadedCount = loaded,
            .isLoadingMore = loading,
            .onLoadMore = [&calls] { ++calls; },
            .itemLabel = QStringLiteral("tenants") });
        footer.resize(600, footer.sizeHint().height());
        footer.show();
        QCOMPARE(footer.statusText(), text);
        QCOMPARE(footer.progress(), progress);
        QCOMPARE(footer.showsProgressBar(), bar);
        QCOMPARE(footer.showsLoadMore(), button);
        QCOMPARE(footer.showsSpinner(), spinner);
        // isVisibleTo tells whether the button would show whenever the footer does, so the answer
        // does not depend on the state of the window.
        QCOMPARE(footer.loadMoreButton()->isVisibleTo(&footer), button);
        // An empty list gives a size hint of 0 x 0, so a layout sets no room aside for the footer.
        if (total < 1)
            QCOMPARE(footer.sizeHint(), QSize(0, 0));
        else
            QVERIFY(footer.sizeHint().height() > 0);
        if (button) {
            // A real click, not just the flag, shows that the button is wired to the callback and
            // fires it once.
            QTest::mouseClick(footer.loadMoreButton(), Qt::LeftButton);
            QCOMPARE(calls, 1);
        }
    }

    // All four combinations, since the button depends on two values: a label without an action
    // would do nothing, and an action without a label would leave the button unnamed.
    void emptyStateButtonNeedsLabelAndAction_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("action");
        QTest::addColumn<bool>("button");
        QTest::newRow("both") << "Add Tenant" << true << true;
        QTest::newRow("label only") << "Add Tenant" << false << false;
        QTest::newRow("action only") << "" << true << false;
        QTest::newRow("neither") << "" << false << false;
    }
    void emptyStateButtonNeedsLabelAndAction()
    {
        QFETCH(QString, label);
        QFETCH(bool, action);
        QFETCH(bool, button);
        int calls = 0;
        // The lambda is wrapped in std::function explicitly because the two branches of the
        // conditional need a common type; nullptr then becomes an empty function, meaning no
        // action.
        EmptyState empty({ .icon = QStringLiteral("people_outline"),
            .title = QStringLiteral("No tenants found"),
            .message = QStringLiteral("Add your first tenant."),
            .actionLabel = label,
            .onAction = action ? std::function<void()>([&calls] { ++calls; }) : nullptr });
        // A missing button is reported as a null pointer, so the checks on its text, icon and
        // click run only where one is expected.
        QCOMPARE(empty.actionButton() != nullptr, button);
        if (button) {
            QCOMPARE(empty.actionButton()->text(), label);
            QCOMPARE(empty.actionButton()->iconName(), QStringLiteral("add"));
            empty.actionButton()->click();
            QCOMPARE(calls, 1);
        }
    }

    // The amount is turned into text when the widget is built. The same 1234567 reads ₹12,34,567
    // under INR, grouped by two digits after the first three, and $1,234,567 under USD.
    void currencyDisplayFollowsTheCurrencyAtBuildTime()
    {
        CurrencyFormatter::setCurrency(QStringLiteral("INR"), QStringLiteral("₹"));
        CurrencyDisplay before({ .amount = 1234567, .fontSize = 18, .fontWeight = 700 });
        QCOMPARE(before.text(), QStringLiteral("₹12,34,567"));
        QCOMPARE(before.font().pixelSize(), 18);
        QCOMPARE(int(before.font().weight()), 700);
        CurrencyFormatter::setCurrency(QStringLiteral("USD"), QStringLiteral("$"));
        CurrencyDisplay after({ .amount = 1234567, .fontSize = 13, .fontWeight = 600 });
        QCOMPARE(after.text(), QStringLiteral("$1,234,567"));
        // The earlier widget keeps its rupee text after the switch: a change of currency reaches
        // only displays that are built afterwards.
        QCOMPARE(before.text(), QStringLiteral("₹12,34,567"));
        // The currency is shared by the whole process, so USD must not stay in force for the tests
        // that follow.
        CurrencyFormatter::setCurrency(QString(), QString());
    }

    // The look and the compact mark take effect whether they are set before the button is first
    // styled (when shown) or after.
    void buttonMarksTakeEffectBeforeAndAfterItIsShown()
    {
        // Three buttons start out the same: one is marked before it is shown, one after, and the
        // third stays unmarked for contrast.
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *before = AppButton::outlined(u"Terminate Lease"_s, u"cancel"_s);
        before->setVariant(AppButton::Variant::destructive);
        before->setCompact(true);
        auto *after = AppButton::outlined(u"Terminate Lease"_s, u"cancel"_s);
        auto *plain = AppButton::outlined(u"Terminate Lease"_s, u"cancel"_s);
        for (AppButton *button : { before, after, plain })
            row->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Taken once the button has been shown and before it is marked, so that the next check can
        // tell whether the late marks changed anything.
        const QSize outlinedHint = after->sizeHint();
        after->setVariant(AppButton::Variant::destructive);
        after->setCompact(true);
        // Without this the comparison of the two hints would also pass if the marks had no effect
        // on either button.
        QVERIFY(after->sizeHint() != outlinedHint);
        QCOMPARE(before->sizeHint(), after->sizeHint());
        // The row may give the buttons different sizes, and images of different size never compare
        // equal; a fixed common size leaves only the look to compare.
        for (AppButton *button : { before, after })
            button->setFixedSize(before->sizeHint());
        // Lets the pending resize and layout events run before the buttons are grabbed.
        QCoreApplication::processEvents();
        QCOMPARE(before->grab().toImage(), after->grab().toImage());
        // The unmarked button keeps the size the row gave it, so its picture is cut to the same
        // rectangle; otherwise the two could differ by size alone and the check would prove
        // nothing.
        QVERIFY(before->grab().toImage() != plain->grab().toImage().copy(before->rect()));
    }

    // Without an action the card is not tappable, and a click on it must do no harm: calling an
    // empty std::function would throw.
    void cardReactsOnlyWithAnAction()
    {
        AppCard inert({ .child = new QLabel(QStringLiteral("x")) });
        inert.resize(200, 80);
        inert.show();
        QVERIFY(!inert.isTappable());
        QTest::mouseClick(&inert, Qt::LeftButton, {}, inert.rect().center());

        int taps = 0;
        AppCard card({ .child = new QLabel(QStringLiteral("x")), .onTap = [&taps] { ++taps; } });
        card.resize(200, 80);
        card.show();
        QVERIFY(card.isTappable());
        QTest::mouseClick(&card, Qt::LeftButton, {}, card.rect().center());
        QCOMPARE(taps, 1);
        // The keyboard has to reach the same action as the mouse: Return on the focused card
        // raises the count from 1 to 2.
        card.setFocus();
        QTest::keyClick(&card, Qt::Key_Return);
        QCOMPARE(taps, 2);
    }

    // The initial is the first letter after leading spaces, in upper case, and later words add
    // nothing: "asha Rao" gives A.
    void avatarInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("plain") << u"asha Rao"_s << u"A"_s;
        QTest::newRow("leading spaces") << u"  ravi"_s << u"R"_s;
        // A name made of spaces alone leaves no letter to take, and T is used in its place.
        QTest::newRow("no name") << u"   "_s << u"T"_s;
        // U+1D4D0, a letter outside the basic plane: both halves of the pair stay.
        QTest::newRow("surrogate pair") << u"\U0001D4D0lka"_s << u"\U0001D4D0"_s;
        // 0xD835 is the first half of the pair in the row above. With no second half to join, that
        // single code unit stands as the initial, and nothing past the end of the text is needed.
        QTest::newRow("lone high surrogate") << QString(QChar(0xD835)) << QString(QChar(0xD835));
    }
    void avatarInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        Avatar avatar(name, 40);
        QCOMPARE(avatar.initial(), initial);
        // Screen readers get the same initial that is drawn, not the full name.
        QCOMPARE(avatar.accessibleName(), initial);
    }

    // Pale fills are for the light theme: in the dark one the icon colour's faint wash stands
    // in; a solid fill and a plain swatch keep their colour in both.
    void iconTileFills_data()
    {
        // An invalid QColor and an empty QBrush stand for an option that is not given, so the tint
        // rows fall back to a wash of the icon's colour.
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("paleFill");
        QTest::addColumn<QBrush>("solidFill");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("expected");
        const QColor icon = argb(0xFF0284C7);
        const QColor pale = argb(0xFFE0F2FE);
        const QColor solid = argb(0xFF3B66F5);
        // The wash is the icon colour at low opacity, 0.12 in the light theme and 0.18 in the dark
        // one; the expected colours are made from the same base colour the test passes to the
        // tile.
        auto wash = [icon](qreal alpha) { return AppColors::withAlpha(icon, alpha); };
        QTest::newRow("tint, light") << u"bolt"_s << QColor() << QBrush() << false << wash(0.12);
        QTest::newRow("tint, dark") << u"bolt"_s << QColor() << QBrush() << true << wash(0.18);
        QTest::newRow("pale, light") << u"bolt"_s << pale << QBrush() << false << pale;
        QTest::newRow("pale, dark") << u"bolt"_s << pale << QBrush() << true << wash(0.18);
        QTest::newRow("solid, dark") << u"bolt"_s << QColor() << QBrush(solid) << true << solid;
        // An empty icon name makes the tile a plain swatch. Its pale fill is then the colour to be
        // shown, so the dark theme leaves it as it is.
        QTest::newRow("swatch, dark") << QString() << pale << QBrush() << true << pale;
    }
    void iconTileFills()
    {
        QFETCH(QString, icon);
        QFETCH(QColor, paleFill);
        QFETCH(QBrush, solidFill);
        QFETCH(bool, dark);
        QFETCH(QColor, expected);
        // With no transition time the colours read right after the switch are final, not a step
        // between the two themes.
        ThemeController::instance().setTransitionMs(0);
        ThemeController::instance().setDarkMode(dark);
        IconTile tile(icon, argb(0xFF0284C7), 40, { .paleFill = paleFill, .solidFill = solidFill });
        QCOMPARE(tile.fill().color().rgba(), expected.rgba());
        ThemeController::instance().setDarkMode(false);
    }

    // A tile paints its icon itself, as the icon widget it hands out on request draws it in the
    // tile's place: the same pixels, centred with an odd or an even margin, in a circle, in a
    // colour role, disabled, and in the dark theme.
    void iconTilePaintsItsIconAsItsGlyphWidget_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("iconSize");
        QTest::addColumn<bool>("circle");
        QTest::addColumn<bool>("role");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("dark");
        QTest::newRow("stat card's tile") << 38 << 20 << false << false << false << false;
        // 37 - 20 leaves 17 pixels, 8.5 on each side, so both ways of drawing have to round the
        // half pixel alike. The row above leaves 18, an even 9 on each side.
        QTest::newRow("odd margin") << 37 << 20 << false << false << false << false;
        // An icon size of 0 means it is derived from the tile: 55 % of 40 is 22.
        QTest::newRow("icon at 55 %") << 40 << 0 << false << false << false << false;
        QTest::newRow("circle") << 44 << 24 << true << false << false << false;
        QTest::newRow("colour role") << 32 << 18 << false << true << false << false;
        QTest::newRow("disabled") << 38 << 20 << false << false << true << false;
        // Uses a colour role rather than a fixed colour, so that the icon's colour is looked up in
        // the dark theme.
        QTest::newRow("dark") << 38 << 20 << false << true << false << true;
    }
    void iconTilePaintsItsIconAsItsGlyphWidget()
    {
        QFETCH(int, size);
        QFETCH(int, iconSize);
        QFETCH(bool, circle);
        QFETCH(bool, role);
        QFETCH(bool, disabled);
        QFETCH(bool, dark);
        ThemeController::instance().setTransitionMs(0);
        ThemeController::instance().setDarkMode(dark);
        const IconTile::Look look { .iconSize = iconSize,
            .shape = circle ? IconTile::Shape::circle : IconTile::Shape::rounded };
        // Builds two tiles with equal settings, so that the way the icon is drawn is the only
        // difference left between them.
        const auto make = [&] {
            auto tile = role
                ? std::make_unique<IconTile>(u"payments"_s, TextRole::success, size, look)
                : std::make_unique<IconTile>(u"payments"_s, argb(0xFF0284C7), size, look);
            tile->setEnabled(!disabled);
            return tile;
        };
        const auto painted = make();
        const auto withWidget = make();
        // Asking for the glyph is what brings the icon widget into being, so it is asked only of
        // this tile. Asking the other one as well would set the same way of drawing against
        // itself.
        QVERIFY(withWidget->glyph());
        QCOMPARE(withWidget->glyph()->name(), u"payments"_s);
        QCOMPARE(painted->iconName(), withWidget->iconName());
        QCOMPARE(painted->color(), withWidget->color());
        // grab() renders child widgets too, so the second picture includes the icon drawn by its
        // own widget.
        QCOMPARE(painted->grab().toImage(), withWidget->grab().toImage());
        ThemeController::instance().setDarkMode(false);
    }

    // A wrapped label keeps what it measured for a width only while the text, the face and the
    // spacing stay as they were: after any of them changes, the same width measures afresh.
    void wrappedLabelMeasuresAgainAfterAChange_data()
    {
        // The number picks a branch of the switch in the test; a new row needs a case there, or
        // nothing would change and the height could not grow.
        QTest::addColumn<int>("change");
        QTest::newRow("longer text") << 0;
        QTest::newRow("larger face") << 1;
        QTest::newRow("taller lines") << 2;
    }
    void wrappedLabelMeasuresAgainAfterAChange()
    {
        QFETCH(int, change);
        ThemedLabel label(u"Rent dues for March"_s, AppTypography::bodyMedium);
        label.setWordWrap(true);
        const int width = 160;
        const int before = label.heightForWidth(width);
        // The second question for the same width may be answered from what was kept; it has to
        // agree with the first before anything is changed.
        QCOMPARE(label.heightForWidth(width), before);
        switch (change) {
        case 0:
            label.setText(u"Rent dues for March, April, May, June and July across all units"_s);
            break;
        case 1:
            // Changes the face through its size, with the text left alone.
            label.setTextStyle([](const QColor &c) {
                TextStyle style = AppTypography::bodyMedium(c);
                style.size = 28;
                return style;
            });
            break;
        case 2:
            // Changes the line spacing alone: text and font stay the same, so a measurement kept
            // by those two would not notice.
            label.setTextStyle([](const QColor &c) {
                TextStyle style = AppTypography::bodyMedium(c);
                style.lineHeight = 3.0;
                return style;
            });
            break;
        }
        // Each change has to make the text taller at the unchanged width of 160; on failure the
        // message gives both heights.
        QVERIFY2(label.heightForWidth(width) > before,
            qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(label.heightForWidth(width))));
        // A narrower width than any measured wraps into more lines.
        QVERIFY(label.heightForWidth(width / 3) > label.heightForWidth(width));
    }

    // The dark theme takes stronger washes of the same role colour, with fill and border roughly
    // doubled and raised by half.
    void tintBoxColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<qreal>("fill");
        QTest::addColumn<qreal>("border");
        QTest::newRow("light") << false << 0.07 << 0.3;
        QTest::newRow("dark") << true << 0.14 << 0.45;
    }
    void tintBoxColours()
    {
        QFETCH(bool, dark);
        QFETCH(qreal, fill);
        QFETCH(qreal, border);
        ThemeController::instance().setTransitionMs(0);
        ThemeController::instance().setDarkMode(dark);
        TintBox box(TextRole::error);
        // Looked up after the theme is set, since a role's colour belongs to the theme in force.
        const QColor error = ThemedLabel::colorFor(TextRole::error);
        QCOMPARE(box.colors().fill.rgba(), AppColors::withAlpha(error, fill).rgba());
        QCOMPARE(box.colors().border.rgba(), AppColors::withAlpha(error, border).rgba());
        // A box whose owner set its own layout takes it: the content layout is made on demand.
        TintBox plain(TintBox::neutral(), 10);
        // A widget can hold only one layout, and Qt refuses a second. Had the box made its own
        // beforehand, layout() would not return this row.
        auto *row = new QHBoxLayout(&plain);
        QCOMPARE(plain.layout(), row);
        // The neutral tint takes its border straight from the theme's border role, not from a wash
        // of a colour.
        QCOMPARE(plain.colors().border, ThemeController::roles().border);
        ThemeController::instance().setDarkMode(false);
    }

    // Given 400 pixels the figure has its full size of 24; at 140 it must shrink.
    void statCardShrinksItsFigureToFit()
    {
        StatCard tile({ .title = QStringLiteral("Collected this month"),
            .value = QStringLiteral("₹12,34,56,789"),
            .subtitle = QStringLiteral("+12% on last month"),
            .icon = QStringLiteral("payments"),
            .color = Qt::green });
        tile.resize(400, tile.sizeHint().height());
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        QCOMPARE(tile.valueFontSize(), 24.0);
        // Only the width is reduced, so a smaller figure is due to lack of width and not of
        // height.
        tile.resize(140, tile.height());
        QTRY_VERIFY(tile.valueFontSize() < 24.0);
        // The figure shrinks in type only: the value keeps all its digits and is not shortened.
        QCOMPARE(tile.value(), QStringLiteral("₹12,34,56,789"));
    }
};

TOLVEX_TEST_MAIN(TestDisplayControls)
#include "tst_display_controls.moc"
