#include "gtk/freed_memory.hpp"

#include <malloc.h>

namespace framework::gtk {

void keep_freed_memory_small() {
    // glibc's defaults; setting them at all is what stops the raising.
    constexpr int THRESHOLD_BYTES = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, THRESHOLD_BYTES);
    mallopt(M_TRIM_THRESHOLD, THRESHOLD_BYTES);
}

}  // namespace framework::gtk
