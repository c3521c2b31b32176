#pragma once

class ProcessHeap
{
public:
    // First of all, before anything starts a thread: the allocator's heap is made ready for a
    // start that touches thousands of new pages, each first touch a fault the kernel serves (a
    // slow one on some virtual machines). Blocks up to 16 MB come from the heap rather than from
    // mappings of their own, it grows and shrinks in steps of 32 MB, and the first step asks the
    // kernel for huge pages (granted where its mode is "madvise" or "always"). Only with the GNU
    // C library; elsewhere nothing.
    static void prepare();
};
