#pragma once

#include <QChildEvent>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace TestSupport {

// Counts the children named `name` that `parent` polishes, i.e. shows for the first time: a
// part that is built again is a new child and counts again.
class ShownParts final : public QObject
{
public:
    ShownParts(QWidget *parent, const QString &name)
        : QObject(parent)
        , _name(name)
    {
        parent->installEventFilter(this);
    }

    int count() const { return _count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished
            && static_cast<QChildEvent *>(event)->child()->objectName() == _name)
            ++_count;
        return false;
    }

private:
    QString _name;
    int _count = 0;
};

} // namespace TestSupport
