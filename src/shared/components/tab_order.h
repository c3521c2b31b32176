#pragma once

#include <QList>
#include <QString>

class QWidget;

// Keyboard order for frames that rebuild parts of themselves.
namespace TabOrder {

// The focusable widgets inside each group come one after another, the groups in the order
// given; inside a group the order stays as it was. Without this a rebuilt area (a new header)
// would come last.
void chain(const QList<QWidget *> &groups);

// Keeps the focus across a rebuild inside `area`: made before the rebuild, restore() gives the
// focus to the rebuilt widget of the same object name, with its focus ring if the old one had it.
class FocusKeeper
{
public:
    explicit FocusKeeper(QWidget *area);
    void restore() const;

private:
    QWidget *_area;
    QString _name;
    bool _ring = false;
};

} // namespace TabOrder
