#pragma once

#include "core/constants/domain_enums.h"
#include "domain/entities/custom_service.h"

#include <QWidget>

class AppDropdown;
class AppTextField;
class Chip;
class QCheckBox;
class ThemedLabel;

// One service of the unit form: the tick that charges the unit for the catalogue service, and,
// while ticked, this unit's cost and costing interval for it.
class UnitServiceRow final : public QWidget
{
    Q_OBJECT

public:
    struct Config
    {
        CustomService service {};
        bool selected = false;
        QString costText {};
        ServiceCostingInterval interval = ServiceCostingInterval::monthly;
    };

    explicit UnitServiceRow(Config config, QWidget *parent = nullptr);

    const CustomService &service() const { return _service; }
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    QString costText() const;
    ServiceCostingInterval interval() const { return _interval; }

    QCheckBox *checkBox() const { return _check; }
    AppTextField *costField() const { return _cost; }
    AppDropdown *intervalField() const { return _intervalField; }
    // The line under the cost, in the interval's colour.
    static QString hintFor(ServiceCostingInterval interval);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _refresh();

    CustomService _service;
    bool _selected;
    ServiceCostingInterval _interval;
    QCheckBox *_check;
    Chip *_tag;
    QWidget *_details;
    AppTextField *_cost;
    AppDropdown *_intervalField;
    ThemedLabel *_hint;
};
