// The processors the process may run on. SDL counts the online ones, which
// is more than the process gets when its affinity is narrowed; the software
// Vulkan driver counts by the affinity, so this does too.
#include "tesk/src/platform/host_cpus.h"

#include <SDL3/SDL_cpuinfo.h>

#if defined(__linux__)
#include <sched.h>
#endif

static int32_t s_testCount;

int32_t Tesk_HostCpuCount(void)
{
    if (s_testCount > 0) {
        return s_testCount;
    }
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) {
        return (int32_t)CPU_COUNT(&set);
    }
#endif
    const int online = SDL_GetNumLogicalCPUCores();
    return online > 0 ? (int32_t)online : 1;
}

void Tesk_HostCpuCountSetForTests(int32_t count)
{
    s_testCount = count > 0 ? count : 0;
}
