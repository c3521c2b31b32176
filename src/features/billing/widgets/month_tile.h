#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

class QVariantAnimation;

// One month of the billing-months grid: its short name, filled when selected, outlined in amber
// when that month already has a bill of the chosen category (with a small "Billed" tag). A
// change of look fades over 150 ms.
class MonthTile : public QAbstractButton
{
    Q_OBJECT

public:
    MonthTile(const QString &label, QWidget *parent = nullptr);

    void setState(bool selected, bool billed);
    bool isSelectedMonth() const { return _selected; }
    bool isBilled() const { return _billed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look
    {
        QColor fill;
        QColor border;
        QColor text;
        QColor tagFill;
        QColor tagText;
        qreal borderWidth = 1;
    };
    Look _target() const;
    Look _shown() const;
    void _animate();

    bool _selected = false;
    bool _billed = false;
    Look _from;
    Look _to;
    qreal _progress = 1;
    QPointer<QVariantAnimation> _animation;
};
