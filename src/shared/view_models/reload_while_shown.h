#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;
class ViewModel;

// Keeps what a page shows current: its models load again each time the page is shown anew and,
// while it is shown, as soon as a table one of them copies changes (a payment recorded in a
// dialog, a pulled page merged). A change while the page is hidden waits for its next showing.
//
//     new ReloadWhileShown(this, { { &_billing, { u"bills"_s, u"payments"_s } } });
class ReloadWhileShown : public QObject
{
    Q_OBJECT

public:
    struct Watched
    {
        ViewModel *model = nullptr;
        QStringList tables; // the synchronised tables it copies
    };

    ReloadWhileShown(QWidget *page, const QList<Watched> &models);

    // A watched table of the model changed since its newest load began.
    bool isStale(const ViewModel *model) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QPointer<ViewModel> model;
        QStringList tables;
        bool stale = false;
        bool wasLoading = false;
    };

    void _onRecordsChanged(const QString &table);
    void _reloadSoon();
    // Loads the stale models, or on a new showing every model that is not loading already.
    void _reload(bool shownAnew);

    QPointer<QWidget> _page;
    QList<Entry> _entries;
    bool _queued = false;
};
