#pragma once

#include "domain/entities/unit.h"
#include "shared/components/app_card.h"

#include <functional>

class IconButton;

// One unit of the unit list: its number, a "<n> Beds" chip when several active agreements share
// it, its status, its property, type, floor and furnishing, and its monthly rent. A click opens
// the unit; the edit icon opens its form.
//
// A list holds thousands of these, so the card paints its texts, chip, badge and divider itself
// from places worked out once per size, instead of a tree of labels and layouts per card; only
// the edit icon is a widget of its own (focus, tooltip, click).
class UnitCard final : public AppCard
{
    Q_OBJECT

public:
    static constexpr int height = 210;

    struct Params
    {
        Unit unit {};
        QString propertyName {};
        int activeAgreements = 0;
        std::function<void()> onTap {};
        std::function<void()> onEdit {};
    };

    explicit UnitCard(Params params, QWidget *parent = nullptr);

    // Shows another unit (or the same one changed) in place: no widget is made or laid out.
    void setParams(Params params);

    const Unit &unit() const { return _unit; }
    const QString &propertyName() const { return _propertyName; }
    int activeAgreements() const { return _activeAgreements; }
    // True when the card already shows this unit as these values would make it.
    bool shows(const Unit &unit, const QString &propertyName, int activeAgreements) const;
    IconButton *editButton() const { return _edit; }
    // "2 BHK • Floor 3 • Semi-Furnished"
    static QString specLine(const Unit &unit);
    // "3 Beds" when the unit is shared by several active agreements, else empty.
    QString bedsText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Places
    {
        QRect number;
        QRect beds;
        QRect badge;
        QRect property;
        QRect spec;
        QRect divider;
        QRect rentLabel;
        QRect rent;
        QString numberShown;
        QString propertyShown;
        QString specShown;
    };
    void _place();
    void _describe();

    Unit _unit;
    QString _propertyName;
    int _activeAgreements;
    QString _spec;
    QString _rent;
    IconButton *_edit;
    std::function<void()> _onEdit;
    Places _places;
};
