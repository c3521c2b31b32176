#pragma once

#include "features/agreements/agreement_service_config.h"
#include "shared/components/status_badge.h"

#include <QWidget>
#include <functional>

class AppDropdown;
class MoneyField;
class QCheckBox;
class QHBoxLayout;
class ThemedLabel;

// One service row of the agreement form: the tick box, the name (bold when ticked), a chip with
// the interval's suffix and the description; a ticked row is outlined in the primary colour and
// shows the charge and the billing interval. The row owns its charge text.
class AgreementServiceRow : public QWidget
{
    Q_OBJECT

public:
    explicit AgreementServiceRow(AgreementServiceConfig config, QWidget *parent = nullptr);

    // The row as it stands now, with the charge as typed.
    AgreementServiceConfig config() const;
    bool isSelected() const { return _config.selected; }
    void setSelected(bool selected);

    QCheckBox *checkBox() const { return _check; }
    MoneyField *chargeField() const { return _charge; }
    AppDropdown *intervalField() const { return _interval; }
    StatusBadge *intervalChip() const { return _chip; }

    // The chip of an interval: blue monthly, purple annual, green included in rent.
    static StatusBadge::Spec intervalChipSpec(ServiceCostingInterval interval);

signals:
    void selectionChanged(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _refresh();

    AgreementServiceConfig _config;
    QCheckBox *_check;
    ThemedLabel *_name;
    QHBoxLayout *_nameLine;
    StatusBadge *_chip;
    QWidget *_details;
    MoneyField *_charge;
    AppDropdown *_interval;
};
