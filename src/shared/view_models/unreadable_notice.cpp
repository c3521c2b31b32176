#include "shared/view_models/unreadable_notice.h"

#include "core/errors/error_handler.h"
#include "shared/view_models/view_model.h"

#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

struct Noun
{
    QString table;
    QString one;
    QString many;
};

// In the order a sentence names them: the portfolio, then the money.
const QList<Noun> &nouns()
{
    static const QList<Noun> list {
        { u"properties"_s, u"property"_s, u"properties"_s },
        { u"buildings"_s, u"building"_s, u"buildings"_s },
        { u"units"_s, u"unit"_s, u"units"_s },
        { u"unit_services"_s, u"unit service"_s, u"unit services"_s },
        { u"custom_services"_s, u"service"_s, u"services"_s },
        { u"tenants"_s, u"tenant"_s, u"tenants"_s },
        { u"users"_s, u"user"_s, u"users"_s },
        { u"tenancy_agreements"_s, u"agreement"_s, u"agreements"_s },
        { u"rental_terms"_s, u"rental term"_s, u"rental terms"_s },
        { u"bills"_s, u"bill"_s, u"bills"_s },
        { u"payments"_s, u"payment"_s, u"payments"_s },
    };
    return list;
}

class Watcher final : public QObject
{
public:
    Watcher(QWidget *screen, const QList<ViewModel *> &models)
        : QObject(screen)
        , _screen(screen)
    {
        for (ViewModel *model : models) {
            _models << model;
            _told << 0;
            connect(model, &ViewModel::changed, this, &Watcher::tell);
        }
        screen->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _screen && event->type() == QEvent::Show)
            tell();
        return QObject::eventFilter(watched, event);
    }

private:
    void tell()
    {
        if (!_screen || !_screen->isVisible())
            return;
        for (const QPointer<ViewModel> &model : std::as_const(_models)) {
            if (model && model->isLoading())
                return;
        }
        // What each model's newest load left out, where this screen has not said so yet.
        QList<UnreadableRow> rows;
        for (qsizetype i = 0; i < _models.size(); ++i) {
            const QPointer<ViewModel> &model = _models.at(i);
            if (!model || model->unreadableNoticeSerial() == _told.at(i))
                continue;
            _told[i] = model->unreadableNoticeSerial();
            rows += model->unreadableRows();
        }
        const QString text = UnreadableNotice::sentence(rows);
        if (!text.isEmpty())
            ErrorHandler::showErrorSnackBar(text);
    }

    QPointer<QWidget> _screen;
    QList<QPointer<ViewModel>> _models;
    QList<quint64> _told; // per model, the serial of the last load this screen told of
};

} // namespace

QString UnreadableNotice::sentence(const QList<UnreadableRow> &rows)
{
    QHash<QString, QSet<QString>> byTable;
    for (const UnreadableRow &row : rows)
        byTable[row.table].insert(row.id);

    QStringList parts;
    int total = 0;
    const auto add = [&](int count, const QString &one, const QString &many) {
        parts << QString::number(count) + u' ' + (count == 1 ? one : many);
        total += count;
    };
    for (const Noun &noun : nouns()) {
        if (const int count = int(byTable.value(noun.table).size()); count > 0)
            add(count, noun.one, noun.many);
        byTable.remove(noun.table);
    }
    int others = 0;
    for (const QSet<QString> &ids : std::as_const(byTable))
        others += int(ids.size());
    if (others > 0)
        add(others, u"record"_s, u"records"_s);
    if (parts.isEmpty())
        return {};

    QString list = parts.takeLast();
    if (!parts.isEmpty())
        list = parts.join(u", "_s) + u" and "_s + list;
    return list
        + (total == 1 ? u" could not be read and is not shown."_s
                      : u" could not be read and are not shown."_s);
}

void UnreadableNotice::watch(QWidget *screen, const QList<ViewModel *> &models)
{
    new Watcher(screen, models);
}
