// Every test case runs in a process of its own, and under the address
// sanitizer each of those processes ends with the leak checker reading the
// whole of the program's static storage for pointers: about 165 MB, most of
// it the game's fixed pools and never touched by the case. Read for the
// first time there, each 4 KiB page costs a fault of its own (about 0.45 s a
// process on a virtual machine, twice what the rest of a small case costs).
// Asking for huge pages on that storage before anything runs lets the
// checker fault it in 2 MiB at a time. What the checker reads, and so what
// it finds, is unchanged; where the system gives no huge pages the request
// is refused and nothing else changes.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_TEST_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZV_TEST_LEAK_CHECKED 1
#endif

#if defined(ZV_TEST_LEAK_CHECKED) && defined(__linux__)

#include <link.h>
#include <stdint.h>
#include <sys/mman.h>

namespace {

constexpr uintptr_t kHugePage = 2u << 20;

// The main program's writable segments, each trimmed to whole huge pages.
int AdviseProgramSegments(struct dl_phdr_info *info, size_t, void *)
{
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0) {
            continue;
        }
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
        const uintptr_t end = (start + segment.p_memsz) & ~(kHugePage - 1);
        if (end > first) {
            madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
        }
    }
    return 1;  // the first object listed is the program itself
}

__attribute__((constructor)) void AdviseStaticStorage(void)
{
    dl_iterate_phdr(AdviseProgramSegments, nullptr);
}

}  // namespace

#endif
