#include "features/units/unit_card.h"

#include "core/constants/enum_meta.h"
#include "core/utils/currency_formatter.h"
#include "shared/components/currency_display.h"
#include "shared/components/icon_button.h"
#include "shared/components/portfolio_widgets.h"
#include "shared/components/status_badge.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int rowGap = 6; // between the card's lines
constexpr int headGap = 8; // between the number, the chip and the badge
constexpr int dividerGap = 2; // added below the divider
constexpr int rentGap = 2; // between "Monthly Rent" and the amount
constexpr auto textFlags = Qt::AlignLeft | Qt::AlignVCenter;

TextStyle numberStyle()
{
    return AppTypography::titleMedium(ThemedLabel::colorFor(TextRole::text));
}
TextStyle propertyStyle()
{
    return PortfolioWidgets::weighted(&AppTypography::bodyMedium, 600)(
        ThemedLabel::colorFor(TextRole::primary));
}
TextStyle specStyle()
{
    return AppTypography::bodySmall(ThemedLabel::colorFor(TextRole::muted));
}
TextStyle rentLabelStyle()
{
    return AppTypography::labelMedium(ThemedLabel::colorFor(TextRole::muted));
}
TextStyle rentStyle()
{
    return AppTypography::financialNumber(ThemedLabel::colorFor(TextRole::text), 700, 16);
}

// The heights the card's lines take as labels, measured once: the fonts never change at run time.
struct LineHeights
{
    int number;
    int property;
    int spec;
    int rentLabel;
    int rent;
};

int heightOf(const QWidget &label)
{
    return qMax(label.sizeHint().height(), label.minimumSizeHint().height());
}

const LineHeights &lineHeights()
{
    static const LineHeights heights = [] {
        const auto elided = [](TextStyleFactory style) {
            ThemedLabel label(QStringLiteral("A"), std::move(style));
            label.setElide(true);
            return heightOf(label);
        };
        const ThemedLabel rentLabel(QStringLiteral("Monthly Rent"), &AppTypography::labelMedium);
        const CurrencyDisplay rent({ .amount = 0, .fontSize = 16, .fontWeight = 700 });
        return LineHeights { .number = elided(&AppTypography::titleMedium),
            .property = elided(PortfolioWidgets::weighted(&AppTypography::bodyMedium, 600)),
            .spec = elided(&AppTypography::bodySmall),
            .rentLabel = heightOf(rentLabel),
            .rent = heightOf(rent) };
    }();
    return heights;
}

void drawLine(QPainter &p, const QRect &rect, const TextStyle &style, const QString &text)
{
    p.setFont(style.font());
    p.setPen(style.color);
    p.drawText(rect, int(textFlags) | Qt::TextSingleLine, text);
}

QString elided(const TextStyle &style, const QString &text, int width)
{
    return QFontMetrics(style.font()).elidedText(text, Qt::ElideRight, width);
}

bool sameService(const UnitService &a, const UnitService &b)
{
    return a.id == b.id && a.unitId == b.unitId && a.serviceId == b.serviceId
        && a.serviceName == b.serviceName && a.cost == b.cost
        && a.costingInterval == b.costingInterval && a.createdAt == b.createdAt
        && a.updatedAt == b.updatedAt;
}

bool sameUnit(const Unit &a, const Unit &b)
{
    return a.id == b.id && a.propertyId == b.propertyId && a.buildingId == b.buildingId
        && a.unitNumber == b.unitNumber && a.floor == b.floor && a.unitType == b.unitType
        && a.bedrooms == b.bedrooms && a.bathrooms == b.bathrooms && a.areaSqFt == b.areaSqFt
        && a.furnishingStatus == b.furnishingStatus && a.monthlyRent == b.monthlyRent
        && a.securityDeposit == b.securityDeposit && a.status == b.status
        && a.description == b.description && a.notes == b.notes && a.createdAt == b.createdAt
        && a.updatedAt == b.updatedAt
        && std::equal(a.services.cbegin(), a.services.cend(), b.services.cbegin(),
            b.services.cend(), sameService);
}

} // namespace

UnitCard::UnitCard(Params params, QWidget *parent)
    : AppCard({ .padding = QMargins(18, 16, 14, 14), .onTap = std::move(params.onTap) }, parent)
    , _unit(std::move(params.unit))
    , _propertyName(std::move(params.propertyName))
    , _activeAgreements(params.activeAgreements)
    , _spec(specLine(_unit))
    , _rent(CurrencyFormatter::format(_unit.monthlyRent))
    , _onEdit(std::move(params.onEdit))
{
    setObjectName(QStringLiteral("unitCard"));
    _describe();
    setFixedHeight(height);

    _edit = new IconButton(
        QStringLiteral("edit"), QStringLiteral("Edit Unit"), TextRole::muted, this);
    _edit->setObjectName(QStringLiteral("unitEditButton"));
    connect(_edit, &QToolButton::clicked, this, [this] {
        // A copy: the action may show another unit on this card, or delete it.
        const std::function<void()> onEdit = _onEdit;
        if (onEdit)
            onEdit();
    });
}

void UnitCard::setParams(Params params)
{
    _unit = std::move(params.unit);
    _propertyName = std::move(params.propertyName);
    _activeAgreements = params.activeAgreements;
    _spec = specLine(_unit);
    _rent = CurrencyFormatter::format(_unit.monthlyRent);
    _onEdit = std::move(params.onEdit);
    replaceTapAction(std::move(params.onTap));
    _describe();
    _place();
    update();
}

void UnitCard::_describe()
{
    setAccessibleName(_unit.unitNumber);
    QStringList description { _propertyName, _spec, QStringLiteral("Monthly Rent ") + _rent,
        StatusBadge::unitStatusSpec(_unit.status).label };
    if (const QString beds = bedsText(); !beds.isEmpty())
        description.prepend(beds);
    setAccessibleDescription(description.join(QStringLiteral(", ")));
}

bool UnitCard::shows(const Unit &unit, const QString &propertyName, int activeAgreements) const
{
    // Every field counts, shown or not: the edit icon opens the form on the card's own copy.
    return activeAgreements == _activeAgreements && propertyName == _propertyName
        && sameUnit(unit, _unit) && CurrencyFormatter::format(unit.monthlyRent) == _rent;
}

QString UnitCard::bedsText() const
{
    return _activeAgreements > 1 ? QStringLiteral("%1 Beds").arg(_activeAgreements) : QString();
}

QString UnitCard::specLine(const Unit &unit)
{
    return Enums::label(unit.unitType) + QStringLiteral(" \u2022 Floor ")
        + QString::number(unit.floor) + QStringLiteral(" \u2022 ")
        + Enums::label(unit.furnishingStatus);
}

void UnitCard::resizeEvent(QResizeEvent *event)
{
    AppCard::resizeEvent(event);
    _place();
}

// The places a column of labels would give: the head row, the property line and the unit's
// specs from the top, the rent row from the bottom with the divider above it, the free height
// between.
void UnitCard::_place()
{
    const LineHeights &line = lineHeights();
    const QRect inner = rect().marginsRemoved(contentLayout()->contentsMargins());
    Places places;

    const QSize badge = StatusBadge::sizeFor(StatusBadge::unitStatusSpec(_unit.status));
    const QString beds = bedsText();
    const QSize chip = beds.isEmpty() ? QSize() : Chip::sizeFor(beds);
    const int headHeight = qMax(line.number, qMax(badge.height(), chip.height()));
    const auto centred = [&](int x, QSize size) {
        return QRect(QPoint(x, inner.top() + (headHeight - size.height()) / 2), size);
    };
    int right = inner.right() + 1 - badge.width();
    places.badge = centred(right, badge);
    if (!beds.isEmpty()) {
        right -= headGap + chip.width();
        places.beds = centred(right, chip);
    }
    places.number
        = QRect(inner.left(), inner.top(), qMax(0, right - headGap - inner.left()), headHeight);
    places.property
        = QRect(inner.left(), places.number.bottom() + 1 + rowGap, inner.width(), line.property);
    places.spec
        = QRect(inner.left(), places.property.bottom() + 1 + rowGap, inner.width(), line.spec);

    _edit->ensurePolished();
    const QSize edit = _edit->sizeHint();
    const int rentColumn = line.rentLabel + rentGap + line.rent;
    const int bottomHeight = qMax(rentColumn, edit.height());
    const int bottomTop = inner.bottom() + 1 - bottomHeight;
    // Height the rent column does not need goes half to each of its lines.
    const int spare = bottomHeight - rentColumn;
    const int rentWidth = qMax(0, inner.width() - edit.width() - rowGap);
    places.rentLabel = QRect(inner.left(), bottomTop, rentWidth, line.rentLabel + spare / 2);
    places.rent = QRect(inner.left(), places.rentLabel.bottom() + 1 + rentGap, rentWidth,
        line.rent + spare - spare / 2);
    _edit->setGeometry(QRect(
        QPoint(inner.right() + 1 - edit.width(), bottomTop + bottomHeight - edit.height()), edit));
    places.divider = QRect(inner.left(), bottomTop - dividerGap - rowGap - 1, inner.width(), 1);

    places.numberShown = elided(numberStyle(), _unit.unitNumber, places.number.width());
    places.propertyShown = elided(propertyStyle(), _propertyName, places.property.width());
    places.specShown = elided(specStyle(), _spec, places.spec.width());
    _places = places;
}

void UnitCard::paintEvent(QPaintEvent *event)
{
    AppCard::paintEvent(event);
    QPainter p(this);
    drawLine(p, _places.number, numberStyle(), _places.numberShown);
    if (!_places.beds.isEmpty())
        Chip::paint(p, _places.beds, bedsText(), ThemeController::roles().brandAccent);
    StatusBadge::paint(p, _places.badge, StatusBadge::unitStatusSpec(_unit.status));
    drawLine(p, _places.property, propertyStyle(), _places.propertyShown);
    drawLine(p, _places.spec, specStyle(), _places.specShown);
    p.fillRect(_places.divider, ThemeController::current().divider);
    // The two rent lines are cut at their width, as labels would be.
    p.save();
    p.setClipRect(_places.rentLabel.united(_places.rent));
    const TextStyle label = rentLabelStyle();
    p.setFont(label.font());
    p.setPen(label.color);
    p.drawText(_places.rentLabel, int(textFlags), QStringLiteral("Monthly Rent"));
    const TextStyle amount = rentStyle();
    p.setFont(amount.font());
    p.setPen(amount.color);
    p.drawText(_places.rent, int(textFlags), _rent);
    p.restore();
}
