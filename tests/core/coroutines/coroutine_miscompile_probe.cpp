// The forms the coroutine checker refuses, kept only to show what g++ 12 does with them: run
// under the sanitiser build, each must be reported as a heap use-after-free. If a compiler ever
// passes all three, the rule can be relaxed for it.
#include "core/coroutines/coroutine_values.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

using namespace CoroutineValues;

namespace {

QString kept;

QCoro::Task<void> designatedChanges(Record record)
{
    kept = co_await nameAfterSuspending(
        record.copyWith({ .name = heapText() })); // coroutine-check: allow
}

QCoro::Task<void> aggregate()
{
    kept = co_await nameAfterSuspending(Record { heapText(), 3 }); // coroutine-check: allow
}

QCoro::Task<void> capturingLambda()
{
    const QString text = heapText();
    kept = co_await callAfterSuspending([text] { return text; }); // coroutine-check: allow
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString form = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QCoro::Task<void> task = form == QLatin1String("aggregate") ? aggregate()
        : form == QLatin1String("lambda")                       ? capturingLambda()
                                                                : designatedChanges(Record {});
    task.then([&app] { app.quit(); });
    app.exec();
    // Dropping the last holder of the text frees it a second time when a copy was lost.
    kept = QString();
    std::printf("probe finished without a fault report\n");
    return 0;
}
