/*
 * Turns one agreement and its optional tenant into a finished widget tree. The values are read
 * once, while the card is built, so a later change to either shows only on a newly built card.
 * Clicks leave through the two callbacks in Params, and nothing here alters the agreement itself.
 * The object names let code outside find the single widgets, since only the card is returned.
 */
#include "features/units/widgets/occupant_card.h"

#include "core/utils/lease_calendar.h"
#include "features/units/widgets/unit_figures.h"
#include "shared/components/adaptive_layout.h"
#include "shared/components/divider.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_button.h"
#include "shared/components/portfolio_widgets.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using PortfolioWidgets::weighted;
using UnitFigures::amountFigure;
using UnitFigures::figure;
using UnitFigures::money;

namespace OccupantCard {

namespace {

// Only the test trims: blank text such as "  " becomes "N/A", while " 555 " comes back with its
// spaces. Null and empty strings count as blank too.
QString orNotAvailable(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("N/A") : text;
}

} // namespace

QWidget *build(const Params &params, QWidget *parent)
{
    const TenancyAgreement &agreement = params.agreement;
    const std::optional<Tenant> &tenant = params.tenant;
    auto *card = new OutlineBox(parent);
    card->setObjectName(QStringLiteral("occupantCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 14, 16);
    column->setSpacing(12);

    auto *head = new QWidget(card);
    auto *headLayout = new AdaptiveLayout(head);
    headLayout->setBreakpoint(460);
    headLayout->setRowAlignment(Qt::AlignVCenter);
    headLayout->setColumnSpacing(10);
    auto *who = new QWidget(head);
    auto *whoRow = new QHBoxLayout(who);
    whoRow->setContentsMargins(0, 0, 0, 0);
    whoRow->setSpacing(12);
    whoRow->addWidget(PortfolioWidgets::tile(QStringLiteral("person"), 40, 22, std::nullopt,
                          IconTile::Shape::circle, who),
        0, Qt::AlignVCenter);
    // This layout starts without a parent, so its labels name `who` as theirs; whoRow takes the
    // layout over when it is added below.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Without a tenant the agreement's id stands in: id "42" reads "Tenant #42". A tenant that is
    // present is used as it is, even if its name is empty.
    auto *name = new ThemedLabel(
        tenant ? tenant->fullName : QStringLiteral("Tenant #") + agreement.tenantId,
        weighted(&AppTypography::titleSmall, 700), TextRole::text, who);
    name->setObjectName(QStringLiteral("occupantName"));
    name->setWordWrap(true);
    texts->addWidget(name);
    // Both values go into a single arg() call, which fills the two places in one pass. With
    // chained calls, a "%2" typed into the phone text would be taken for the place of the e-mail.
    auto *contact = new ThemedLabel(QStringLiteral("Phone: %1 \u2022 Email: %2")
                                        .arg(orNotAvailable(tenant ? tenant->phone : QString()),
                                            orNotAvailable(tenant ? tenant->email : QString())),
        &AppTypography::bodySmall, TextRole::muted, who);
    contact->setObjectName(QStringLiteral("occupantContact"));
    contact->setWordWrap(true);
    texts->addWidget(contact);
    whoRow->addLayout(texts, 1);
    headLayout->addWidget(who, 1);

    auto *actions = new QWidget(head);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(4);
    actionRow->addWidget(
        StatusBadge::fromAgreementStatus(agreement.status, actions), 0, Qt::AlignVCenter);
    auto *edit = new IconButton(
        QStringLiteral("edit"), QStringLiteral("Edit Agreement"), TextRole::muted, actions);
    edit->setObjectName(QStringLiteral("editAgreementButton"));
    // The connection keeps its own copy of the callback, so it outlives `params`, and it ends with
    // the button, which is its context object.
    QObject::connect(edit, &QToolButton::clicked, edit, params.onEdit);
    actionRow->addWidget(edit);
    auto *terminate = new IconButton(QStringLiteral("person_remove"),
        QStringLiteral("Terminate Agreement"), TextRole::error, actions);
    terminate->setObjectName(QStringLiteral("terminateAgreementButton"));
    QObject::connect(terminate, &QToolButton::clicked, terminate, params.onTerminate);
    actionRow->addWidget(terminate);
    headLayout->addWidget(actions, 0, Qt::AlignLeft);
    column->addWidget(head);
    column->addWidget(new Divider(card));

    auto *terms = new QWidget(card);
    auto *flow = new FlowLayout(terms, 28, 14);
    flow->setAlignment(Qt::AlignLeft);
    flow->setContentsMargins(0, 0, 0, 0);
    // Names the whole item; an amount inside it keeps its own name, so "termAgreedRent" holds
    // "agreedRentAmount". The captures are references to locals, so the lambda must not outlive
    // this call.
    const auto add = [&](QWidget *item, const char *objectName) {
        item->setObjectName(QString::fromLatin1(objectName));
        flow->addWidget(item);
    };
    add(amountFigure(QStringLiteral("Agreed Rent"),
            money(agreement.monthlyRent, 16, 600, "agreedRentAmount"), terms),
        "termAgreedRent");
    add(figure(QStringLiteral("Rent Due Day"),
            QStringLiteral("%1 of month").arg(LeaseCalendar::dayOrdinal(agreement.rentDueDay)),
            terms),
        "termDueDay");
    add(figure(QStringLiteral("Grace Period"),
            QStringLiteral("%1 Days").arg(agreement.gracePeriodDays), terms),
        "termGrace");
    add(amountFigure(QStringLiteral("Late Fee"),
            money(agreement.lateFeeAmount, 16, 600, "lateFeeAmount"), terms),
        "termLateFee");
    add(figure(QStringLiteral("Lease Period"), leasePeriod(agreement), terms), "termLease");
    column->addWidget(terms);
    return card;
}

// Takes the calendar day of each end and drops the time, as in "2024-03-01 to 2025-02-28". The
// fixed numeric format is independent of the locale. An invalid date formats as empty text,
// leaving only its side of " to " blank.
QString leasePeriod(const TenancyAgreement &agreement)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    return agreement.startDate.date().toString(format) + QStringLiteral(" to ")
        + agreement.endDate.date().toString(format);
}

} // namespace OccupantCard
