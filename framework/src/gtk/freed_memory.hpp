#pragma once

// How much freed heap memory a process of the app keeps.
//
// Safe from any thread; call it early, before the first large blocks are freed.

namespace framework::gtk {

// glibc raises its mmap and trim thresholds whenever a large block is freed, and from then
// on keeps freed memory up to twice the largest such block for good: each decoded asset and
// parsed reply of the start leaves its size behind in the heap. Fixing the thresholds at
// glibc's own defaults hands large blocks and the free top of every heap back when freed.
void keep_freed_memory_small();

}  // namespace framework::gtk
