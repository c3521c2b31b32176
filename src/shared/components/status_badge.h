#pragma once

#include "core/constants/domain_enums.h"
#include "core/theme/app_colors.h"

#include <QWidget>

class QPainter;

// The small coloured status label of bills, agreements and units; a status looks the same on
// every screen because all of them take it from the three tables here.
class StatusBadge : public QWidget
{
    Q_OBJECT

public:
    struct Spec
    {
        QString label {};
        QColor backgroundColor {};
        QColor foregroundColor {};
        QString icon {}; // Material icon name; empty for none
    };

    explicit StatusBadge(Spec spec, QWidget *parent = nullptr);

    static Spec billStatusSpec(BillStatus status);
    static Spec agreementStatusSpec(AgreementStatus status);
    static Spec unitStatusSpec(UnitStatus status);

    static StatusBadge *fromBillStatus(BillStatus status, QWidget *parent = nullptr);
    static StatusBadge *fromAgreementStatus(AgreementStatus status, QWidget *parent = nullptr);
    static StatusBadge *fromUnitStatus(UnitStatus status, QWidget *parent = nullptr);

    const Spec &spec() const { return _spec; }
    // The badge drawn into `rect` by a control that paints its own parts (a card).
    static QSize sizeFor(const Spec &spec);
    static void paint(QPainter &painter, const QRect &rect, const Spec &spec);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static Spec make(const char *label, BadgeTone tone, const char *icon);
    Spec _spec;
};
