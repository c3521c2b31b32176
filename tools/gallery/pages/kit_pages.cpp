// Pages of the interface kit: theme, typography and every shared control, dialog and field.
#include "gallery_registry.h"

#include "core/theme/app_icons.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/app_header.h"
#include "shared/components/currency_display.h"
#include "shared/components/empty_state.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/load_error_state.h"
#include "shared/components/notice_bar.h"
#include "shared/components/stat_card.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/dialogs/confirm_dialog.h"
#include "shared/dialogs/date_picker_dialog.h"
#include "shared/dialogs/responsive_dialog.h"
#include "shared/forms/adaptive_form_row.h"
#include "shared/forms/app_date_picker.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_form.h"
#include "shared/forms/app_text_field.h"
#include "shared/forms/money_field.h"
#include "shared/theme/theme_controller.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Installs the layout on the host itself, and a Qt widget can hold only one layout, so a page
// calls this once and not at all if it calls backdrop(), which does so for it. Callers finish with
// addStretch(): without it, spare height would be shared out among the widgets and the gaps
// instead of gathering at the bottom.
QVBoxLayout *pageColumn(QWidget *host)
{
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    return column;
}

// Captions are passed in normal case and upper-cased here. The label has no parent yet; adding it
// to a page's layout gives it one, and with it an owner.
ThemedLabel *section(const QString &text)
{
    return new ThemedLabel(text.toUpper(), &AppTypography::labelSmall, TextRole::muted);
}

// Lays the widgets out left to right in a new container, which becomes their parent and so deletes
// them with itself. The row never wraps, so its minimum width is the sum of its children's plus
// the gaps. An empty list gives a container holding only the stretch.
QWidget *row(const QList<QWidget *> &widgets, int spacing = 10)
{
    auto *w = new QWidget;
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : widgets)
        layout->addWidget(child);
    // Takes the width left over, so that the children stay packed at the left instead of spreading
    // across the page.
    layout->addStretch();
    return w;
}

// One colour sample with its name below. The fill is a copy taken at construction, while the
// border and caption colours are read from the theme on each paint, so a swatch has to be built
// again to show a changed role.
class Swatch final : public QWidget
{
public:
    Swatch(QString name, QColor color)
        : _name(std::move(name))
        , _color(color)
    {
        // Fits the geometry in paintEvent: the box ends near y = 37 and the caption runs from 40
        // to 62. Change these together, or the caption is cut off.
        setFixedSize(118, 64);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ThemeController::roles().border, 1));
        p.setBrush(_color);
        // A 1 px pen is centred on its path, so the half-pixel offset makes it cover whole pixels:
        // with a width of 118 the outline runs from 0.5 to 117.5 and fills columns 0 and 117. On
        // whole coordinates, antialiasing would smear each edge over two pixels.
        p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, 36), 8, 8);
        p.setPen(ThemeController::roles().mutedText);
        // Only the font is wanted from the style, so an invalid colour will do; the text colour
        // comes from the pen set just before.
        p.setFont(AppTypography::labelMedium(QColor()).font());
        p.drawText(QRect(0, 40, width(), 22), Qt::AlignLeft | Qt::AlignVCenter, _name);
    }

private:
    QString _name;
    QColor _color;
};

// The theme is read once, while the page is built. Primary comes from the theme data and the other
// swatches from the colour roles. A role added to ColorRoles shows up here only when it is also
// added to the list by hand.
void themePage(QWidget *host, const GalleryContext &)
{
    auto *column = pageColumn(host);
    const ColorRoles r = ThemeController::roles();
    const ThemeData &t = ThemeController::current();
    column->addWidget(section(QStringLiteral("Colour roles")));
    auto *grid = new QWidget;
    auto *flow = new QGridLayout(grid);
    flow->setContentsMargins(0, 0, 0, 0);
    const QList<QPair<QString, QColor>> colours = {
        { QStringLiteral("primary"), t.primary },
        { QStringLiteral("text"), r.text },
        { QStringLiteral("muted text"), r.mutedText },
        { QStringLiteral("hint text"), r.hintText },
        { QStringLiteral("border"), r.border },
        { QStringLiteral("card fill"), r.cardFill },
        { QStringLiteral("raised fill"), r.raisedFill },
        { QStringLiteral("brand accent"), r.brandAccent },
        { QStringLiteral("tenant accent"), r.tenantAccent },
        { QStringLiteral("success"), r.success },
        { QStringLiteral("warning"), r.warning },
        { QStringLiteral("error"), r.error },
    };
    // The width is read while the page is being built, so the host must already have its size. Six
    // swatches need 6 × 118 = 708 px before gaps and margins; three need 354 and fit a narrow
    // host.
    const int perRow = host->width() < 600 ? 3 : 6;
    // Fills the grid row by row. Swatch 7 lands in row 1, column 1 with six per row (7 / 6, 7 %
    // 6), and in row 2, column 1 with three.
    for (int i = 0; i < colours.size(); ++i)
        flow->addWidget(new Swatch(colours[i].first, colours[i].second), i / perRow, i % perRow);
    column->addWidget(grid);
    column->addWidget(section(QStringLiteral("Typography")));
    // The font, size and weight in each caption are plain text, not read from the style, so a
    // change in AppTypography must be repeated here. Each entry is a function from a colour to a
    // style; financialNumber needs two more arguments, hence the lambda that fills them in.
    const QList<QPair<QString, TextStyleFactory>> styles = {
        { QStringLiteral("displayLarge · Outfit 32/700"), &AppTypography::displayLarge },
        { QStringLiteral("displayMedium · Outfit 26/700"), &AppTypography::displayMedium },
        { QStringLiteral("titleLarge · Outfit 20/600"), &AppTypography::titleLarge },
        { QStringLiteral("titleMedium · Outfit 16/600"), &AppTypography::titleMedium },
        { QStringLiteral("titleSmall · Outfit 14/600"), &AppTypography::titleSmall },
        { QStringLiteral("bodyMedium · Inter 14/400, line height 1.4"),
            &AppTypography::bodyMedium },
        { QStringLiteral("bodySmall · Inter 12/400"), &AppTypography::bodySmall },
        { QStringLiteral("labelLarge · Inter 14/600"), &AppTypography::labelLarge },
        { QStringLiteral("labelMedium · Inter 12/500"), &AppTypography::labelMedium },
        { QStringLiteral("labelSmall · Inter 10/600"), &AppTypography::labelSmall },
        { QStringLiteral("financialNumber · ₹12,34,567"),
            [](const QColor &c) { return AppTypography::financialNumber(c, 700, 22); } },
    };
    for (const auto &[text, style] : styles)
        column->addWidget(new ThemedLabel(text, style));
    column->addStretch();
}

void buttonsPage(QWidget *host, const GalleryContext &)
{
    auto *column = pageColumn(host);
    column->addWidget(section(QStringLiteral("Buttons")));
    column->addWidget(
        row({ AppButton::filled(QStringLiteral("Save Settings"), QStringLiteral("save")),
            AppButton::outlined(QStringLiteral("Export"), QStringLiteral("download")),
            AppButton::textButton(QStringLiteral("Cancel")) }));
    // Kept in a variable because it has to be disabled before it goes into the row; the other
    // buttons can be created in place.
    auto *disabled = AppButton::filled(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    column->addWidget(
        row({ AppButton::destructive(QStringLiteral("Delete"), QStringLiteral("delete_outline")),
            new AppButton(AppButton::Variant::accent, QStringLiteral("Confirm")), disabled }));
    column->addWidget(section(QStringLiteral("Status badges")));
    QList<QWidget *> bills;
    // The states are listed by hand, here and in the two loops below, so a new enum value gets no
    // badge on this page until it is added.
    for (auto s : { BillStatus::upcoming, BillStatus::due, BillStatus::partiallyPaid,
             BillStatus::paid, BillStatus::overdue, BillStatus::cancelled, BillStatus::waived })
        bills << StatusBadge::fromBillStatus(s);
    // A grid instead of row(), because seven badges side by side are too many for a narrow host
    // and row() can't wrap.
    auto *billRow = new QWidget;
    auto *billGrid = new QGridLayout(billRow);
    billGrid->setContentsMargins(0, 0, 0, 0);
    billGrid->setHorizontalSpacing(8);
    billGrid->setVerticalSpacing(8);
    // Below 600 px the seven badges fall into rows of 3, 3 and 1: the last, index 6, goes to row 6
    // / 3 = 2, column 0. Otherwise they share one row.
    const int perRow = host->width() < 600 ? 3 : 7;
    for (int i = 0; i < bills.size(); ++i)
        billGrid->addWidget(bills[i], i / perRow, i % perRow, Qt::AlignLeft);
    // Column perRow is one past the last badge column and stays empty. As the only column with a
    // stretch it absorbs the spare width, which would otherwise push the badges apart.
    billGrid->setColumnStretch(perRow, 1);
    column->addWidget(billRow);
    QList<QWidget *> agreements;
    for (auto s : { AgreementStatus::draft, AgreementStatus::active, AgreementStatus::expired,
             AgreementStatus::terminated, AgreementStatus::cancelled })
        agreements << StatusBadge::fromAgreementStatus(s);
    column->addWidget(row(agreements, 8));
    QList<QWidget *> units;
    for (auto s : { UnitStatus::available, UnitStatus::occupied, UnitStatus::reserved,
             UnitStatus::maintenance, UnitStatus::inactive })
        units << StatusBadge::fromUnitStatus(s);
    column->addWidget(row(units, 8));
    column->addWidget(section(QStringLiteral("Amounts")));
    // The three amounts differ in size and sign. The error colour of the negative one is passed in
    // explicitly and read from the theme once, at build time.
    column->addWidget(
        row({ new CurrencyDisplay({ .amount = 1234567, .fontSize = 22, .fontWeight = 700 }),
                new CurrencyDisplay({ .amount = 18500, .fontSize = 16, .fontWeight = 600 }),
                new CurrencyDisplay({ .amount = -2500,
                    .fontSize = 13,
                    .fontWeight = 600,
                    .color = ThemeController::roles().error }) },
            24));
    column->addStretch();
}

void cardsPage(QWidget *host, const GalleryContext &ctx)
{
    auto *column = pageColumn(host);
    // Replaces the 18 px gap set by pageColumn() for this page only.
    column->setSpacing(20);
    column->addWidget(new PageHeader({ .title = QStringLiteral("Properties"),
        .subtitle = QStringLiteral("Manage your buildings, units and occupancy at a glance"),
        .action = AppButton::filled(QStringLiteral("Add Property"), QStringLiteral("add")) }));
    auto *stats = new QWidget;
    auto *grid = new QGridLayout(stats);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const ColorRoles r = ThemeController::roles();
    // The fields are filled by position: caption, value, note, icon name, colour. A field inserted
    // in the middle of StatCard::Params would shift these values, and as four of them are strings
    // the compiler might not notice.
    const QList<StatCard::Params> tiles = {
        { QStringLiteral("Collected this month"), QStringLiteral("₹4,82,500"),
            QStringLiteral("+12% on last month"), QStringLiteral("payments"), r.success },
        { QStringLiteral("Outstanding dues"), QStringLiteral("₹1,26,300"),
            QStringLiteral("14 bills open"), QStringLiteral("account_balance_wallet"), r.warning },
        { QStringLiteral("Overdue"), QStringLiteral("₹38,000"),
            QStringLiteral("3 tenants past grace"), QStringLiteral("error_outline"), r.error },
        { QStringLiteral("Occupancy"), QStringLiteral("92%"), QStringLiteral("46 of 50 units let"),
            QStringLiteral("apartment"), r.brandAccent },
    };
    // Follows the narrow flag of the context, not the measured host width used for the swatches
    // and bill badges. The four tiles form two rows of two when narrow, otherwise one row.
    const int perRow = ctx.narrow ? 2 : 4;
    for (int i = 0; i < tiles.size(); ++i)
        grid->addWidget(new StatCard(tiles[i]), i / perRow, i % perRow);
    column->addWidget(stats);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(6);
    // The title has stretch 1 and the badge none, so the title takes all the spare width and the
    // badge sits at the right edge.
    auto *top = new QHBoxLayout;
    top->addWidget(
        new ThemedLabel(QStringLiteral("Sunrise Residency · A-204"), &AppTypography::titleMedium),
        1);
    top->addWidget(StatusBadge::fromUnitStatus(UnitStatus::occupied));
    // Until this call the inner layout has no parent and neither do the widgets in it; adding it
    // makes body the parent of them all.
    bodyLayout->addLayout(top);
    bodyLayout->addWidget(new ThemedLabel(QStringLiteral("2 BHK · 1,150 sq ft · Semi-furnished"),
        &AppTypography::bodyMedium, TextRole::muted));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new ThemedLabel(
        QStringLiteral("Monthly rent"), &AppTypography::labelMedium, TextRole::muted));
    bottom->addStretch();
    bottom->addWidget(new CurrencyDisplay({ .amount = 28500, .fontSize = 18, .fontWeight = 700 }));
    bodyLayout->addLayout(bottom);
    // The handler does nothing but is still set, which separates this card from the others on
    // these pages, where onTap is left out.
    column->addWidget(
        new AppCard({ .child = body, .padding = { 18, 16, 18, 16 }, .onTap = [] {} }));
    column->addWidget(new PageHeader(
        { .title = QStringLiteral("Reports"), .subtitle = QStringLiteral("No action: one row") }));
    column->addStretch();
}

// The callbacks do nothing, since the page only shows how these states look. Both state widgets
// sit in cards with a small padding of 8.
void emptyAndFooterPage(QWidget *host, const GalleryContext &)
{
    auto *column = pageColumn(host);
    column->addWidget(
        new AppCard({ .child = new EmptyState({ .icon = QStringLiteral("people_outline"),
                          .title = QStringLiteral("No tenants found"),
                          .message = QStringLiteral("Add your first tenant to start tracking "
                                                    "agreements, dues and payments."),
                          .actionLabel = QStringLiteral("Add Tenant"),
                          .onAction = [] {} }),
            .padding = { 8, 8, 8, 8 } }));
    auto *failed = new LoadErrorState(QStringLiteral("tenants"), [] {});
    // The constructor takes just the name of what failed to load and a callback, so the longer
    // explanation is supplied in a separate step.
    failed->setMessage(QStringLiteral(
        "The disk is full, so the change was not saved. Free some space on the disk and try "
        "again."));
    column->addWidget(new AppCard({ .child = failed, .padding = { 8, 8, 8, 8 } }));
    column->addWidget(section(QStringLiteral("Lazy loading footer: more, loading, all loaded")));
    // The three footers follow the order of the caption: 15 of 40 loaded leaves more to fetch, 30
    // of 40 with isLoadingMore set is a fetch under way, and 16 of 16 is complete.
    column->addWidget(new LazyLoadingFooter(
        { .totalCount = 40, .loadedCount = 15, .itemLabel = QStringLiteral("tenants") }));
    column->addWidget(new LazyLoadingFooter({ .totalCount = 40,
        .loadedCount = 30,
        .isLoadingMore = true,
        .itemLabel = QStringLiteral("tenants") }));
    column->addWidget(new LazyLoadingFooter(
        { .totalCount = 16, .loadedCount = 16, .itemLabel = QStringLiteral("agreements") }));
    column->addStretch();
}

// Builds one form for two pages: formPage wants it validated, the responsive dialog wants it
// untouched. The result has no parent, so the caller must hand it to a card or dialog that takes
// it over. Some samples are meant to fail validation: an empty name, a rent of -5 and no property
// chosen.
QWidget *sampleForm(bool withErrors)
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(new AppTextField({ .label = QStringLiteral("Full Name"),
        .hint = QStringLiteral("e.g. Priya Sharma"),
        .validator = [](const QString &t) -> std::optional<QString> {
            // A validator returns the error text, or nullopt when the input is acceptable.
            // Trimming makes a name of only spaces count as missing.
            if (t.trimmed().isEmpty())
                return QStringLiteral("Full name is required");
            return std::nullopt;
        },
        .isRequired = true }));
    column->addWidget(new AdaptiveFormRow({ .children
        = { new AppTextField({ .label = QStringLiteral("Phone"),
                .hint = QStringLiteral("10-digit mobile number"),
                .text = QStringLiteral("+91 98765 43210"),
                .prefixIcon = new IconGlyph(QStringLiteral("phone"), 18, TextRole::muted) }),
            new AppTextField({ .label = QStringLiteral("Email"),
                .hint = QStringLiteral("name@example.com") }) } }));
    // No validator is passed for the rent of -5, so an error under it has to come from MoneyField
    // itself. The flexes pair with the children by position: 3 for the rent, 2 for the deposit.
    column->addWidget(new AdaptiveFormRow(
        { .children = { new MoneyField({ .label = QStringLiteral("Monthly Rent"),
                            .text = QStringLiteral("-5"),
                            .isRequired = true }),
              new MoneyField({ .label = QStringLiteral("Security Deposit"),
                  .text = QStringLiteral("50,000") }) },
            .flexes = { 3, 2 } }));
    // The selected value and the item keys are all cast to int, so that they are variants of the
    // same type when compared. Keep the casts on both sides.
    column->addWidget(new AdaptiveFormRow({ .children
        = { new AppDropdown({ .label = QStringLiteral("Unit Status"),
                .value = QVariant::fromValue(int(UnitStatus::available)),
                .items = { { int(UnitStatus::available), QStringLiteral("Available"), {} },
                    { int(UnitStatus::occupied), QStringLiteral("Occupied"), {} },
                    { int(UnitStatus::maintenance), QStringLiteral("Under Maintenance"), {} } },
                .isRequired = true }),
            new AppDatePicker(
                { .label = QStringLiteral("Lease Start"), .value = QDate(2025, 1, 5) }) } }));
    // No value is given, so nothing is selected at first.
    column->addWidget(new AppDropdown({ .label = QStringLiteral("Property"),
        .items = { { 1, QStringLiteral("Sunrise Residency"), QStringLiteral("apartment") } },
        .validator = [](const QVariant &v) -> std::optional<QString> {
            // Tests whether there is a selection, not what it is: an invalid variant is an error,
            // while any key passes, even 0.
            if (!v.isValid())
                return QStringLiteral("Please select a property");
            return std::nullopt;
        },
        .hint = QStringLiteral("Select a property"),
        .isRequired = true }));
    column->addWidget(new AppTextField({ .label = QStringLiteral("Notes"),
        .hint = QStringLiteral("Anything worth remembering"),
        .maxLines = 2 }));
    // Must follow the last addWidget(): validation is given only the container, so the fields have
    // to be inside it already.
    if (withErrors)
        AppForm::validate(form);
    return form;
}

// No Save button is involved; passing true makes sampleForm() run the validation before the card
// receives the form.
void formPage(QWidget *host, const GalleryContext &)
{
    auto *column = pageColumn(host);
    column->addWidget(
        section(QStringLiteral("Form fields after pressing Save (errors under the fields)")));
    column->addWidget(new AppCard({ .child = sampleForm(true), .padding = { 20, 20, 20, 20 } }));
    column->addStretch();
}

// A dimmed screen behind the dialogs, as they are seen over the application.
QWidget *backdrop(QWidget *host)
{
    // Uses up the host's single layout. Callers create their dialog or notice afterwards as a
    // child of the host, outside this column, so it floats over the cards instead of taking a
    // place among them.
    auto *column = pageColumn(host);
    column->addWidget(new PageHeader({ .title = QStringLiteral("Properties"),
        .subtitle = QStringLiteral("3 properties · 50 units"),
        .action = AppButton::filled(QStringLiteral("Add Property"), QStringLiteral("add")) }));
    // Three cards, to agree with the count in the subtitle above.
    for (int i = 0; i < 3; ++i)
        column->addWidget(new AppCard({ .child
            = new ThemedLabel(QStringLiteral("Property card"), &AppTypography::titleMedium) }));
    column->addStretch();
    return host;
}

// The backdrop is built first because Qt stacks later children above earlier ones. show() doesn't
// wait for an answer: the bool arrives later in the continuation, which ignores it, so this
// function returns with the question still on screen.
void confirmPage(QWidget *host, const GalleryContext &)
{
    backdrop(host);
    ConfirmDialog::show(host,
        { .title = QStringLiteral("Delete Property"),
            .message = QStringLiteral("Are you sure you want to delete Sunrise Residency? All "
                                      "associated buildings and units will also be deleted."),
            .confirmLabel = QStringLiteral("Delete"),
            .isDestructive = true })
        .then([](bool) {});
}

// Title, content, actions and width are all in place before open(), so the dialog is complete when
// it first appears. open() doesn't wait for the user, which lets the page function return while
// the dialog stays up.
void responsiveDialogPage(QWidget *host, const GalleryContext &)
{
    backdrop(host);
    auto *dialog = new ResponsiveDialog(host);
    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(10);
    titleRow->addWidget(new IconGlyph(QStringLiteral("person_add_alt"), 24, TextRole::primary));
    // Stretch 1 gives the label all the width beside the icon, keeping the two together at the
    // left.
    titleRow->addWidget(
        new ThemedLabel(QStringLiteral("Add Tenant"), &AppTypography::titleLarge), 1);
    dialog->setTitleWidget(title);
    // Not validated, so the form appears as it does before the first attempt to save.
    dialog->setContent(sampleForm(false));
    dialog->setActions({ AppButton::textButton(QStringLiteral("Cancel")),
        AppButton::filled(QStringLiteral("Save Tenant"), QStringLiteral("check")) });
    dialog->setMaxWidth(540);
    dialog->open();
}

void datePickerPage(QWidget *host, const GalleryContext &)
{
    backdrop(host);
    // Fixed dates keep the page the same whatever day it is opened. The initial date has to stay
    // between the first and the last.
    auto *dialog = new DatePickerDialog(host,
        { .initialDate = QDate(2025, 3, 14),
            .firstDate = QDate(2000, 1, 1),
            .lastDate = QDate(2100, 1, 1) });
    dialog->open();
}

void noticePage(QWidget *host, const GalleryContext &)
{
    backdrop(host);
    auto *error = new NoticeBar(host);
    // Set before showNotice(), so that it already applies when the notice appears.
    error->setDisplayMs(0);
    error->showNotice(NoticeKind::error,
        QStringLiteral("A record with this identifier or period already exists."));
}

// Takes the same steps as noticePage() with the other kind of notice. They are separate pages, so
// each bar is seen alone over its own backdrop.
void successNoticePage(QWidget *host, const GalleryContext &)
{
    backdrop(host);
    auto *success = new NoticeBar(host);
    success->setDisplayMs(0);
    success->showNotice(
        NoticeKind::success, QStringLiteral("Payment of ₹18,500 recorded successfully."));
}
} // namespace

// These entries are the only users of the page functions above, so a new page stays out of the
// gallery until it has one. The first argument is a bare identifier, different for each page, and
// the string is the page's name. Pages that show a dialog or notice give one more number; the
// others leave it at its default.
GALLERY_PAGE(theme, { QStringLiteral("kit_theme"), themePage })
GALLERY_PAGE(buttons, { QStringLiteral("kit_buttons_badges"), buttonsPage })
GALLERY_PAGE(cards, { QStringLiteral("kit_cards_headers"), cardsPage })
GALLERY_PAGE(empty, { QStringLiteral("kit_empty_footer"), emptyAndFooterPage })
GALLERY_PAGE(form, { QStringLiteral("kit_form_fields"), formPage })
GALLERY_PAGE(confirm, { QStringLiteral("kit_confirm_dialog"), confirmPage, 640 })
GALLERY_PAGE(responsive, { QStringLiteral("kit_responsive_dialog"), responsiveDialogPage, 760 })
GALLERY_PAGE(datepicker, { QStringLiteral("kit_date_picker"), datePickerPage, 680 })
GALLERY_PAGE(notice, { QStringLiteral("kit_notice_error"), noticePage, 420 })
GALLERY_PAGE(noticeok, { QStringLiteral("kit_notice_success"), successNoticePage, 420 })
