#include "core/platform/process_heap.h"

// Any C library header first: it is what says whether this is the GNU one.
#include <cstdint>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

void ProcessHeap::prepare()
{
#ifdef __GLIBC__
    constexpr std::size_t step = std::size_t(32) << 20;
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    // A decoded image or a large list above the default threshold is mapped and unmapped for
    // itself, every page of it touched anew. Threads keep their own arenas: with one for all, the
    // interface thread stalled longer while the database worker read a save's lists.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TOP_PAD, int(step));
    mallopt(M_TRIM_THRESHOLD, int(2 * step));
    // One block larger than all the free space together, which no free piece can hold, makes the
    // heap grow by a step now; freed, it leaves that step free at the top. Nothing of it is
    // touched until used.
    const struct mallinfo2 heap = mallinfo2();
    if (heap.keepcost >= step || heap.fordblks >= step)
        return;
    void *block = std::malloc(heap.fordblks + 1);
    if (!block)
        return;
    const auto from = reinterpret_cast<std::uintptr_t>(block);
    std::free(block);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t start = (from + hugePage - 1) & ~(hugePage - 1);
    // Only the heap that grew (not a mapping the library fell back to).
    if (end <= start + hugePage || end - from > 2 * step)
        return;
    madvise(reinterpret_cast<void *>(start), (end - start) & ~(hugePage - 1), MADV_HUGEPAGE);
#endif
}
