// The C library's heap kept between frames. A frame on a software GPU
// driver allocates and frees tens of megabytes for its triangle setup; glibc
// gives the freed top of each heap back to the system after every frame
// (trim and madvise), and the next frame writes into freshly faulted pages.
// On the software Vulkan driver those faults and the system calls behind
// them cost more than the drawing itself, so the heap is told to keep what
// it has: no trimming below a gigabyte, and a generous pad each time it
// grows. Large blocks stay in the heap too, where they are reused, rather
// than being mapped and unmapped each frame. "TESK_KEEP_HEAP=0" leaves the
// library's own trimming in force, to measure what keeping saves.
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <stdlib.h>
#include <string.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

static const int kKeepTrimThreshold = 1 << 30;
static const int kKeepTopPad = 64 << 20;
static const int kKeepMmapThreshold = 32 << 20;

static bool s_heapKept = false;

bool Video_KeepHeapBetweenFrames(void)
{
    if (s_heapKept) {
        return true;
    }
    const char *keep = getenv("TESK_KEEP_HEAP");
    if (keep != nullptr && strcmp(keep, "0") == 0) {
        return false;
    }
#if defined(__GLIBC__)
    // Each call answers 1 when the value was taken.
    s_heapKept = mallopt(M_TRIM_THRESHOLD, kKeepTrimThreshold) == 1 && mallopt(M_TOP_PAD, kKeepTopPad) == 1 &&
                 mallopt(M_MMAP_THRESHOLD, kKeepMmapThreshold) == 1;
#endif
    return s_heapKept;
}
