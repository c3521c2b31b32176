#pragma once

#include "features/billing/meter_calculation.h"
#include "shared/components/tint_box.h"

class AppTextField;
class IconGlyph;

// The four meter entries of a bill dialog (previous and current reading, rate per unit, fixed
// charge) under a heading, with the live consumption line when asked for. `edited` follows
// every change the user types.
class MeterReadingPanel : public TintBox
{
    Q_OBJECT

public:
    struct Params
    {
        QString title {};
        QString icon {};
        QString previousLabel = QStringLiteral("Start / Prev Reading");
        QString currentLabel = QStringLiteral("End / Curr Reading");
        QString previous = QStringLiteral("0");
        QString current = QStringLiteral("0");
        QString rate = QStringLiteral("8.50");
        bool showsConsumption = true;
    };

    explicit MeterReadingPanel(Params params, QWidget *parent = nullptr);

    void setHeading(const QString &title, const QString &icon);
    QString title() const;
    QString iconName() const;
    void setRate(const QString &rate);

    AppTextField *previousField() const { return _previous; }
    AppTextField *currentField() const { return _current; }
    AppTextField *rateField() const { return _rate; }
    AppTextField *fixedChargeField() const { return _fixedCharge; }
    QString consumptionLine() const;

    MeterCalculation calculation() const;
    // The previous and current readings and the rate as a bill stores them.
    MeterReadings readings() const;

signals:
    void edited();

private:
    void _refreshLine();

    IconGlyph *_icon;
    ThemedLabel *_title;
    AppTextField *_previous;
    AppTextField *_current;
    AppTextField *_rate;
    AppTextField *_fixedCharge;
    ThemedLabel *_line = nullptr;
};
