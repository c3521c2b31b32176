#pragma once

#include <QCoreApplication>
#include <QObject>

// A store the painting kit keeps for the rest of the run (template controls, snapshots, their
// sizes): made by `make` at first use, deleted before the application goes (what it holds may
// need the application: widgets, pixmaps), and emptied by `empty` each time `sender` sends
// `signal` (the theme changed, say). `make` is a lambda, whose type gives each call site a store
// of its own.
template<typename Store, typename Make, typename Sender, typename Signal, typename Empty>
Store &runStore(Make &&make, const Sender *sender, Signal signal, Empty &&empty)
{
    static Store *kept = nullptr;
    if (!kept) {
        kept = make();
        qAddPostRoutine([] {
            delete kept;
            kept = nullptr;
        });
        QObject::connect(sender, signal, QCoreApplication::instance(), [empty] {
            if (kept)
                empty(*kept);
        });
    }
    return *kept;
}
