/*
 * Checks the effect of ProcessHeap::prepare() from the kernel's own account of the process,
 * /proc/self/smaps. The test collects the address ranges marked as heap, adds up those advised to
 * use huge pages, and then allocates one block to see that it falls inside a range already listed.
 */
#include "core/platform/process_heap.h"
#include "support/test_main.h"

#include <QFile>
#include <QList>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <numeric>

class TestProcessHeap : public QObject
{
    Q_OBJECT

private slots:
    // The heap: a step of it ready at the top, backed by huge pages where the kernel
    // offers them, and a block above the library's default threshold taken from it rather than
    // mapped for itself.
    void theHeapIsReadyForTheStart()
    {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
        // The address sanitizer puts its own allocator in place of malloc().
        QSKIP("The heap is set up only with the GNU C library's own allocator.");
#else
        if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
            QSKIP("This kernel has no huge pages to ask for.");
        ProcessHeap::prepare();
        struct Area
        {
            quintptr from = 0;
            quintptr to = 0;
            bool huge = false;
        };
        QList<Area> heap;
        QFile maps(QStringLiteral("/proc/self/smaps"));
        QVERIFY(maps.open(QIODevice::ReadOnly | QIODevice::Text));
        bool inHeap = false;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const int dash = line.indexOf('-');
            const int space = line.indexOf(' ');
            // A mapping begins with a line such as "00a0-00b0 rw-p ... [heap]": the dash is at 4
            // and the space at 9, so the range is 0xa0 to 0xb0. The detail lines after it have no
            // dash before their first space, or fail to parse as hexadecimal.
            if (dash > 0 && space > dash && !line.startsWith("VmFlags")) {
                bool ok = false;
                const quintptr from = line.left(dash).toULongLong(&ok, 16);
                if (ok) {
                    // The header of any other mapping clears this, so its flags are not credited
                    // to the last heap area.
                    inHeap = line.endsWith("[heap]");
                    if (inHeap)
                        heap.append({ from,
                            line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16) });
                    continue;
                }
            }
            // "hg" is the kernel's mark for memory advised to use huge pages. Splitting at spaces
            // matches it as a whole flag.
            if (inHeap && line.startsWith("VmFlags:"))
                heap.last().huge = line.split(' ').contains("hg");
        }
        const auto hugeSize = std::accumulate(
            heap.cbegin(), heap.cend(), quintptr(0), [](quintptr sum, const Area &area) {
                return area.huge ? sum + (area.to - area.from) : sum;
            });
        // 30 << 20 is 31,457,280 bytes.
        QVERIFY2(hugeSize >= quintptr(30) << 20, qPrintable(QString::number(hugeSize)));

        // One MiB is well above the GNU library's initial mapping threshold of 128 KiB. The ranges
        // were read before this call, so the block must come from heap that was already there.
        void *block = std::malloc(std::size_t(1) << 20);
        const auto at = reinterpret_cast<quintptr>(block);
        std::free(block);
        QVERIFY(std::any_of(heap.cbegin(), heap.cend(),
            [at](const Area &area) { return at >= area.from && at < area.to; }));
#endif
    }
};

TOLVEX_TEST_MAIN(TestProcessHeap)
#include "tst_process_heap.moc"
