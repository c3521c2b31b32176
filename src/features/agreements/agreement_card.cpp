#include "features/agreements/agreement_card.h"

#include "features/agreements/agreement_texts.h"
#include "features/agreements/widgets/agreement_tiles.h"
#include "features/agreements/widgets/clamped_label.h"
#include "shared/components/app_button.h"
#include "shared/components/currency_display.h"
#include "shared/components/divider.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// Width the name block keeps beside the actions before they move to their own line.
constexpr int minimumHeadWidth = 260;

ThemedLabel *valueText(const QString &text)
{
    auto *label = new ThemedLabel(text, &AppTypography::titleSmall, TextRole::text);
    label->setObjectName(QStringLiteral("agreementInfoValue"));
    return label;
}

} // namespace

AgreementCard::AgreementCard(Params params, QWidget *parent)
    : AppCard({ .padding = { 18, 16, 18, 16 }, .onTap = params.onOpen }, parent)
    , _agreement(params.agreement)
{
    setObjectName(QStringLiteral("agreementCard"));
    setProperty("agreementId", _agreement.id);
    QVBoxLayout *column = contentLayout();
    column->setSpacing(12);

    _headColumn = new QVBoxLayout;
    _headColumn->setContentsMargins(0, 0, 0, 0);
    _headColumn->setSpacing(10);
    _headColumn->addWidget(_buildHead(params));
    _actions = _buildActions(params);
    column->addLayout(_headColumn);
    column->addWidget(new Divider);
    column->addWidget(_buildFacts());
    if (params.unit && !params.unit->services.isEmpty())
        column->addWidget(_buildServiceChips(*params.unit));
    // Shown whenever there is any text, blanks included.
    if (_agreement.termsText && !_agreement.termsText->isEmpty())
        column->addWidget(_buildTerms(*_agreement.termsText));
    _arrange(true);
}

QWidget *AgreementCard::_infoColumn(const QString &caption, QWidget *value)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("agreementInfo"));
    box->setProperty("caption", caption);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *label = new ThemedLabel(caption, &AppTypography::labelSmall, TextRole::muted, box);
    label->setObjectName(QStringLiteral("agreementInfoCaption"));
    layout->addWidget(label);
    value->setParent(box);
    layout->addWidget(value);
    return box;
}

QWidget *AgreementCard::_buildHead(const Params &params)
{
    auto *head = new QWidget;
    _headRow = new QHBoxLayout(head);
    _headRow->setContentsMargins(0, 0, 0, 0);
    _headRow->setSpacing(12);
    _headRow->addWidget(
        new AgreementTiles::TintedIcon(QStringLiteral("description"), 40, -1), 0, Qt::AlignTop);

    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *title = new ThemedLabel(AgreementTexts::cardTitle(_agreement, params.tenant),
        &AppTypography::titleMedium, TextRole::text);
    title->setObjectName(QStringLiteral("agreementCardTitle"));
    title->setElide(true);
    auto *subtitle
        = new ThemedLabel(AgreementTexts::cardSubtitle(_agreement, params.property, params.unit),
            &AppTypography::bodySmall, TextRole::muted);
    subtitle->setObjectName(QStringLiteral("agreementCardSubtitle"));
    subtitle->setElide(true);
    names->addWidget(title);
    names->addWidget(subtitle);
    _headRow->addLayout(names, 1);
    return head;
}

QWidget *AgreementCard::_buildActions(const Params &params)
{
    auto *actions = new QWidget;
    actions->setObjectName(QStringLiteral("agreementCardActions"));
    auto *flow = new FlowLayout(actions, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setAlignment(Qt::AlignLeft);
    auto *badge = StatusBadge::fromAgreementStatus(_agreement.status, actions);
    badge->setObjectName(QStringLiteral("agreementStatusBadge"));
    flow->addWidget(badge);

    auto *view = AppButton::outlined(QStringLiteral("View / Print"), QStringLiteral("visibility"));
    view->setObjectName(QStringLiteral("viewAgreementButton"));
    view->setCompact(true);
    connect(view, &QPushButton::clicked, this, [open = params.onOpen] {
        if (open)
            open();
    });
    flow->addWidget(view);
    if (_agreement.status == AgreementStatus::active) {
        auto *edit
            = AppButton::outlined(QStringLiteral("Edit / Services"), QStringLiteral("edit_note"));
        edit->setObjectName(QStringLiteral("editAgreementButton"));
        edit->setCompact(true);
        connect(edit, &QPushButton::clicked, this, [onEdit = params.onEdit] {
            if (onEdit)
                onEdit();
        });
        auto *terminate
            = AppButton::destructive(QStringLiteral("Terminate Lease"), QStringLiteral("cancel"));
        terminate->setObjectName(QStringLiteral("terminateAgreementButton"));
        terminate->setCompact(true);
        connect(terminate, &QPushButton::clicked, this, [onTerminate = params.onTerminate] {
            if (onTerminate)
                onTerminate();
        });
        flow->addWidget(edit);
        flow->addWidget(terminate);
    }
    return actions;
}

QWidget *AgreementCard::_buildFacts()
{
    auto *facts = new QWidget;
    facts->setObjectName(QStringLiteral("agreementFacts"));
    // The gap after each value is its box's right margin, set by _arrange for the width.
    _factsLayout = new FlowLayout(facts, 0, 12);
    _factsLayout->setContentsMargins(0, 0, 0, 0);
    _factsLayout->setAlignment(Qt::AlignLeft);
    _factsLayout->addWidget(_infoColumn(QStringLiteral("Monthly Rent"),
        new CurrencyDisplay(
            { .amount = _agreement.monthlyRent, .fontSize = 16, .fontWeight = 700 })));
    _factsLayout->addWidget(_infoColumn(QStringLiteral("Security Deposit"),
        new CurrencyDisplay(
            { .amount = _agreement.securityDeposit, .fontSize = 16, .fontWeight = 600 })));
    _factsLayout->addWidget(_infoColumn(
        QStringLiteral("Due Day"), valueText(AgreementTexts::dueDay(_agreement.rentDueDay))));
    _factsLayout->addWidget(_infoColumn(QStringLiteral("Grace Period"),
        valueText(QString::number(_agreement.gracePeriodDays) + QStringLiteral(" Days"))));
    _factsLayout->addWidget(_infoColumn(QStringLiteral("Lease Period"),
        valueText(AgreementTexts::leasePeriod(_agreement.startDate, _agreement.endDate))));
    return facts;
}

QWidget *AgreementCard::_buildServiceChips(const Unit &unit)
{
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("agreementServiceChips"));
    auto *flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setAlignment(Qt::AlignLeft);
    for (const UnitService &service : unit.services) {
        auto *chip = AgreementTiles::tintBox(TextRole::accent, chips);
        chip->setObjectName(QStringLiteral("agreementServiceChip"));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 5, 12, 5);
        row->setSpacing(6);
        row->addWidget(new IconGlyph(QStringLiteral("room_service"), 14, TextRole::accent, chip));
        auto *text = new ThemedLabel(
            AgreementTexts::serviceChip(service), &AppTypography::labelSmall, TextRole::text, chip);
        text->setObjectName(QStringLiteral("agreementServiceChipText"));
        row->addWidget(text);
        flow->addWidget(chip);
    }
    return chips;
}

QWidget *AgreementCard::_buildTerms(const QString &terms)
{
    auto *box = AgreementTiles::tintBox(TextRole::muted);
    box->setObjectName(QStringLiteral("agreementTermsBox"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(
        new IconGlyph(QStringLiteral("gavel"), 16, TextRole::muted, box), 0, Qt::AlignTop);
    auto *text = new ClampedLabel(terms, &AppTypography::bodySmall, TextRole::muted, 2, box);
    text->setObjectName(QStringLiteral("agreementTermsText"));
    row->addWidget(text, 1);
    return box;
}

void AgreementCard::resizeEvent(QResizeEvent *event)
{
    AppCard::resizeEvent(event);
    const int needed = std::max(breakpoint, _actions->sizeHint().width() + minimumHeadWidth);
    _arrange(event->size().width() >= needed);
    // The wrapped actions keep the height of their lines, whatever height the list offered
    // the card before it learnt that they wrap.
    const QMargins margins = contentLayout()->contentsMargins();
    const int inner = event->size().width() - margins.left() - margins.right();
    _actions->setMinimumHeight(_wide ? 0 : _actions->layout()->heightForWidth(inner));
}

void AgreementCard::_arrange(bool wide)
{
    if (_arranged && wide == _wide)
        return;
    _arranged = true;
    _wide = wide;
    _headRow->removeWidget(_actions);
    _headColumn->removeWidget(_actions);
    if (wide)
        _headRow->addWidget(_actions, 0, Qt::AlignTop);
    else
        _headColumn->addWidget(_actions);
    for (int i = 0; i < _factsLayout->count(); ++i) {
        if (QWidget *box = _factsLayout->itemAt(i)->widget())
            box->setContentsMargins(0, 0, wide ? 32 : 16, 0);
    }
    // The card's height for this same width changed: the box layouts keep the height they
    // worked out per width, so they must forget it before the list asks again.
    _headColumn->invalidate();
    contentLayout()->invalidate();
    updateGeometry();
}
