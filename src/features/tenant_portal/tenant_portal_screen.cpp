/*
 * Turns the state of the view model and the session into one body widget, which is thrown away and
 * built anew on each change rather than updated in place. The first paint queues the load; the
 * change signals lead to _rebuild(), which asks _face() which of four bodies is due and puts it
 * into the root layout. Printing a receipt goes back through the view model. Since a rebuild can
 * delete cards and buttons while a print is still running, the button is held in a QPointer and
 * identifiers are copied.
 */
#include "features/tenant_portal/tenant_portal_screen.h"

#include "features/tenant_portal/tenant_portal_view_model.h"
#include "features/tenant_portal/widgets/due_bill_card.h"
#include "features/tenant_portal/widgets/lease_card.h"
#include "features/tenant_portal/widgets/payment_card.h"
#include "features/tenant_portal/widgets/portal_colors.h"
#include "features/tenant_portal/widgets/rental_terms_box.h"
#include "shared/actions/ui_action.h"
#include "shared/components/app_button.h"
#include "shared/components/app_card.h"
#include "shared/components/app_header.h"
#include "shared/components/empty_state.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/load_error_state.h"
#include "shared/components/progress_spinner.h"
#include "shared/components/themed_label.h"
#include "shared/shell/shell_session.h"
#include "shared/view_models/unreadable_notice.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int maxContentWidth = 1080;

ThemedLabel *sectionTitle(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new ThemedLabel(text, &AppTypography::titleMedium, TextRole::text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// A section: its title above its content, 12 apart.
QWidget *section(const QString &title, const QString &name, QWidget *content, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Titles line up with the surfaces of the cards, inside the room kept for their shadows.
    auto *heading = sectionTitle(title, name + QStringLiteral("Title"), box);
    heading->setContentsMargins(AppCard::shadowMargins().left(), 0, 0, 0);
    column->addWidget(heading);
    content->setParent(box);
    column->addWidget(content);
    return box;
}

// A column of cards `spacing` apart, without margins of its own.
QWidget *cardColumn(int spacing, QVBoxLayout **layout)
{
    // Made without a parent: the callers set one right after the call, and until then nothing owns
    // the list.
    auto *list = new QWidget;
    *layout = new QVBoxLayout(list);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    // The cards keep room for their shadows; take it out of the gap between them.
    (*layout)->setSpacing(
        std::max(0, spacing - AppCard::shadowMargins().top() - AppCard::shadowMargins().bottom()));
    return list;
}

// The scrolled page: its content column at most maxContentWidth wide, centred.
class CenteredPage final : public QWidget
{
public:
    CenteredPage()
    {
        setAutoFillBackground(false);
        _row = new QHBoxLayout(this);
        _row->setContentsMargins(0, 0, 0, 0);
        _content = new QWidget(this);
        _row->addWidget(_content);
    }
    QWidget *content() const { return _content; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Splits the width beyond 1080 evenly between the two sides: a page 1280 wide gets margins
        // of 100, one of 1080 or less gets 0 and the content fills it.
        const int side = std::max(0, (event->size().width() - maxContentWidth) / 2);
        _row->setContentsMargins(side, 0, side, 0);
        QWidget::resizeEvent(event);
    }

private:
    QHBoxLayout *_row;
    QWidget *_content;
};

} // namespace

TenantPortalScreen::TenantPortalScreen(
    TenantPortalViewModel &viewModel, ShellSession &session, QWidget *parent)
    : QWidget(parent)
    , _viewModel(viewModel)
    , _session(&session)
{
    setObjectName(QStringLiteral("tenantPortal"));
    UnreadableNotice::watch(this, { &_viewModel });
    _root = new QVBoxLayout(this);
    _root->setContentsMargins(0, 0, 0, 0);
    _root->setSpacing(0);
    // Both signals end in a full rebuild. The session matters as well as the view model, because
    // _face() and the no-lease text read the signed-in user.
    connect(&_viewModel, &TenantPortalViewModel::changed, this, &TenantPortalScreen::_rebuild);
    connect(&session, &ShellSession::changed, this, &TenantPortalScreen::_rebuild);
    // Gives the screen a body before anything is loaded: with a user signed in and _loadStarted
    // still false, this is the spinner.
    _rebuild();
}

TenantPortalScreen::~TenantPortalScreen() = default;

void TenantPortalScreen::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (_firstFrameSeen)
        return;
    _firstFrameSeen = true;
    // The zero timer runs the load from the event loop once this paint has returned. Started right
    // here, it could lead to _rebuild() and swap the body in the middle of painting. The timer is
    // tied to this screen, so it does not fire after the screen is destroyed.
    QTimer::singleShot(0, this, &TenantPortalScreen::_startLoad);
}

void TenantPortalScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _applyMargins();
}

void TenantPortalScreen::_startLoad()
{
    if (_loadStarted)
        return;
    // Set before the load is started, because _face() answers loading for a signed-in user as long
    // as this is false, whatever the view model reports meanwhile.
    _loadStarted = true;
    const auto user = _session ? _session->currentUser() : std::nullopt;
    // Without a user no load runs, so no signal from one will arrive and the rebuild is called
    // directly.
    if (user)
        _viewModel.startLoadTenantData(user->id);
    else
        _rebuild();
}

TenantPortalScreen::Face TenantPortalScreen::_face() const
{
    const bool signedIn = _session && _session->currentUser();
    // Until this screen's own load has started, what the model holds may be an earlier visit's.
    if (_viewModel.isLoading() || (signedIn && !_loadStarted))
        return Face::loading;
    // Tested before the missing lease: a failed load leaves tenant and agreement empty, and would
    // otherwise be shown as "No active lease found".
    if (_viewModel.lastError())
        return Face::loadError;
    // _buildPage() dereferences both optionals without a check of its own and relies on this test.
    if (!_viewModel.tenant() || !_viewModel.agreement())
        return Face::noLease;
    return Face::page;
}

void TenantPortalScreen::_rebuild()
{
    const Face face = _face();
    // Null on the first call. Later the old body is hidden and detached at once but deleted only
    // from the event loop, since the rebuild may have been set off by a widget inside it, such as
    // the retry action of the error state, whose code is then still running.
    if (_body) {
        _body->hide();
        _body->setParent(nullptr);
        _body->deleteLater();
    }
    // The old column lives until the deferred deletion, so the QPointer has not cleared itself
    // yet. Without this reset _applyMargins() would go on working on the discarded page when the
    // new face has no column.
    _pageColumn = nullptr;
    switch (face) {
    case Face::loading:
        _body = _buildLoading();
        break;
    case Face::loadError:
        _body = _buildLoadError();
        break;
    case Face::noLease:
        _body = _buildNoLease();
        break;
    case Face::page:
        _body = _buildPage();
        break;
    }
    _root->addWidget(_body);
    // A child created after its parent has become visible starts out hidden, as the bodies of
    // later rebuilds do.
    _body->show();
    // A new page column has no margins of ours yet, and a rebuild does not resize the screen, so
    // resizeEvent() cannot be relied on to set them.
    _applyMargins();
}

QWidget *TenantPortalScreen::_buildLoading()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("portalLoading"));
    auto *column = new QVBoxLayout(box);
    column->addWidget(new ProgressSpinner(36, box), 0, Qt::AlignCenter);
    return box;
}

QWidget *TenantPortalScreen::_buildNoLease()
{
    const auto user = _session ? _session->currentUser() : std::nullopt;
    const QString name = user ? user->name : QString();
    auto *box = new QWidget(this);
    // The count is asked for by table name, not by the key "agreement" under which the view model
    // files the unreadable lease.
    auto *column = new QVBoxLayout(box);
    // A lease that is stored but could not be read is not "no lease".
    const bool unreadable = _viewModel.unreadableCount(QStringLiteral("tenancy_agreements")) > 0;
    auto *empty = new EmptyState(unreadable
            ? EmptyState::Params {
                .icon = QStringLiteral("warning"),
                .title = QStringLiteral("Your lease could not be read"),
                .message = QStringLiteral("Your tenancy agreement is stored on this computer but "
                                          "could not be read, so it is not shown. Ask the "
                                          "property owner to check it."),
            }
            : EmptyState::Params {
                .icon = QStringLiteral("person_search"),
                .title = QStringLiteral("No active lease found"),
                .message = QStringLiteral("Your user profile (") + name
                    + QStringLiteral(") does not have an active tenancy agreement assigned by "
                                     "the property owner."),
            },
        box);
    empty->setObjectName(QStringLiteral("portalNoLease"));
    column->addWidget(empty, 0, Qt::AlignCenter);
    return box;
}

QWidget *TenantPortalScreen::_buildLoadError()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    auto *error = new LoadErrorState(
        QStringLiteral("your lease"),
        [this] {
            // Retrying calls the view model directly, because _startLoad() does its work only once
            // per screen. The user is read at the time of the click, and after a sign-out nothing
            // is loaded.
            const auto user = _session ? _session->currentUser() : std::nullopt;
            if (user)
                _viewModel.startLoadTenantData(user->id);
        },
        box);
    error->setMessage(_viewModel.lastError().value_or(QString()));
    column->addWidget(error, 0, Qt::AlignCenter);
    return box;
}

QWidget *TenantPortalScreen::_buildPage()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("portalPage"));
    // Makes the page follow the width of the viewport, which is what gives CenteredPage the resize
    // events it computes its side margins from.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Content wider than the viewport is cut off rather than scrolled sideways, so what is put on
    // the page has to wrap or shrink.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);

    auto *page = new CenteredPage;
    auto *content = page->content();
    // The scroll area takes ownership of the page, which was made without a parent.
    scroll->setWidget(page);

    auto *column = new QVBoxLayout(content);
    column->setSpacing(24);
    // Kept so that a resize can change the margins of the page without rebuilding it.
    _pageColumn = column;

    // Both are set, since _face() chose this page. They are references into the view model's data,
    // which the next load replaces, so nothing that outlives this call may hold on to them.
    const Tenant &tenant = *_viewModel.tenant();
    const TenancyAgreement &agreement = *_viewModel.agreement();
    auto *header = new PageHeader(
        {
            .title = QStringLiteral("Welcome, ") + tenant.fullName,
            .subtitle = QStringLiteral("Tenant Portal • View your rented flat, upcoming dues, "
                                       "bills, and payment receipts"),
        },
        content);
    header->setObjectName(QStringLiteral("portalHeader"));
    column->addWidget(header);
    // Property and unit are handed on as optionals, because they can be empty even when the
    // agreement is there.
    column->addWidget(new LeaseCard(agreement, _viewModel.property(), _viewModel.unit(), content));
    column->addWidget(section(QStringLiteral("Current Invoices & Charges"),
        QStringLiteral("duesSection"), _buildDues(content), content));
    column->addWidget(section(QStringLiteral("Payment History & Receipts"),
        QStringLiteral("paymentsSection"), _buildPayments(content), content));
    // Without terms the whole section is left out, title included. The box is made without a
    // parent and gets one in section().
    if (RentalTermsBox::hasContent(agreement.termsText, _viewModel.rentalTerms())) {
        column->addWidget(
            section(QStringLiteral("Rental Terms & Conditions"), QStringLiteral("termsSection"),
                new RentalTermsBox(agreement.termsText, _viewModel.rentalTerms()), content));
    }
    // Takes up the spare height, so the sections stay together at the top of a tall window.
    column->addStretch(1);
    return scroll;
}

QWidget *TenantPortalScreen::_buildDues(QWidget *parent)
{
    const QList<Bill> dues = _viewModel.currentDues();
    // Bills that could not be read may be owed: then nothing is said to be cleared.
    const int unreadable = _viewModel.unreadableCount(QStringLiteral("bills"));
    if (dues.isEmpty() && unreadable > 0) {
        auto *card = new AppCard(parent);
        card->setObjectName(QStringLiteral("noDuesCard"));
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *warning = new IconGlyph(QStringLiteral("warning"), 24, TextRole::text, card);
        // A fixed colour, the same in light and dark themes.
        warning->setColor(QColor(0xB4, 0x53, 0x09));
        row->addWidget(warning, 0, Qt::AlignVCenter);
        auto *text = new ThemedLabel(
            QStringLiteral("No pending dues among the invoices that could be read (%1 could not "
                           "be read).")
                .arg(unreadable),
            &AppTypography::labelLarge, TextRole::text, card);
        text->setObjectName(QStringLiteral("noDuesText"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        card->contentLayout()->addLayout(row);
        return card;
    }
    if (dues.isEmpty()) {
        auto *card = new AppCard(parent);
        // The same object names as on the warning card above, so a lookup by name finds whichever
        // of the two was built and does not tell them apart.
        card->setObjectName(QStringLiteral("noDuesCard"));
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *check = new IconGlyph(QStringLiteral("check_circle"), 24, TextRole::text, card);
        check->setColor(PortalColors::settled());
        row->addWidget(check, 0, Qt::AlignVCenter);
        auto *text
            = new ThemedLabel(QStringLiteral("No pending dues! All invoices are fully cleared."),
                &AppTypography::labelLarge, TextRole::text, card);
        text->setObjectName(QStringLiteral("noDuesText"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        card->contentLayout()->addLayout(row);
        return card;
    }
    QVBoxLayout *layout = nullptr;
    QWidget *list = cardColumn(10, &layout);
    list->setParent(parent);
    for (const Bill &bill : dues)
        layout->addWidget(new DueBillCard(bill, list));
    return list;
}

QWidget *TenantPortalScreen::_buildPayments(QWidget *parent)
{
    const QList<Payment> &payments = _viewModel.payments();
    if (payments.isEmpty()) {
        auto *none = new ThemedLabel(QStringLiteral("No payments recorded yet."),
            &AppTypography::bodyMedium, TextRole::muted, parent);
        none->setObjectName(QStringLiteral("noPaymentsText"));
        // Indented by the shadow margin, so that the bare text lines up with the section titles
        // and the surfaces of cards.
        none->setContentsMargins(AppCard::shadowMargins().left(), 0, 0, 0);
        return none;
    }
    QVBoxLayout *layout = nullptr;
    QWidget *list = cardColumn(8, &layout);
    list->setParent(parent);
    for (const Payment &payment : payments) {
        PaymentCard::PrintAction onPrint;
        // Used only as a test here; printReceipt() looks the receipt up again when the button is
        // clicked. A payment whose bill is not among the loaded ones, for example, gets an empty
        // print action.
        if (_viewModel.receiptFor(payment.id)) {
            // The identifier is copied, because the payment belongs to the view model's list and
            // may be gone by the time of the click.
            onPrint = [this, id = payment.id](
                          AppButton *button) { _printReceipt(id, QPointer<QWidget>(button)); };
        }
        layout->addWidget(new PaymentCard(payment, std::move(onPrint), list));
    }
    return list;
}

void TenantPortalScreen::_printReceipt(const QString &paymentId, QPointer<QWidget> button)
{
    // A local name for the view model lets the task below capture the model itself and not this
    // screen.
    TenantPortalViewModel &viewModel = _viewModel;
    // The payment identifier is captured by copy: the caller's string lives in the print action of
    // a card, and a rebuild during the print can delete that card.
    UiAction::run(this,
        [&viewModel, paymentId](
            UiAction::Guard) -> QCoro::Task<void> { co_await viewModel.printReceipt(paymentId); },
        {
            .name = QStringLiteral("Print receipt"),
            .busy =
                [button](bool busy) {
                    // Null when a rebuild has deleted the card while the receipt was printing;
                    // there is then no button left to enable.
                    if (button)
                        button->setEnabled(!busy);
                },
        });
}

void TenantPortalScreen::_applyMargins()
{
    // Only the page has a column; the other three faces leave this null.
    if (!_pageColumn)
        return;
    // Measured on the whole screen, not on the centred content: 600 gives 24 and 599 gives 12. The
    // bottom gets 8 more, so 32 or 20.
    const int margin = width() >= breakpoint ? 24 : 12;
    _pageColumn->setContentsMargins(margin, margin, margin, margin + 8);
}
