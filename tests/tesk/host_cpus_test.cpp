// The processors the process may run on, against nproc (coreutils), which
// counts them by the same affinity, in a child that inherits this thread's.
#include "tesk/src/platform/host_cpus.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

int32_t Nproc(void)
{
    FILE *pipe = popen("nproc", "r");
    if (pipe == nullptr) {
        return -1;
    }
    int count = -1;
    if (fscanf(pipe, "%d", &count) != 1) {
        count = -1;
    }
    pclose(pipe);
    return count;
}

// Narrowed to the first processor of its set, and to the first two when it
// has two, this thread counts what nproc counts, then the whole set again.
TEST(HostCpusTest, TheCountIsTheAffinitys)
{
    Tesk_HostCpuCountSetForTests(0);
    cpu_set_t whole;
    ASSERT_EQ(sched_getaffinity(0, sizeof(whole), &whole), 0);
    const int32_t host = Nproc();
    ASSERT_GT(host, 0) << "nproc is needed";
    EXPECT_EQ(Tesk_HostCpuCount(), host);

    for (int want : {1, 2}) {
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < want; cpu++) {
            if (CPU_ISSET(cpu, &whole)) {
                CPU_SET(cpu, &narrow);
                taken++;
            }
        }
        if (taken < want) {
            break; // a host of one processor
        }
        SCOPED_TRACE(want);
        ASSERT_EQ(sched_setaffinity(0, sizeof(narrow), &narrow), 0);
        EXPECT_EQ(Nproc(), want);
        EXPECT_EQ(Tesk_HostCpuCount(), want);
        ASSERT_EQ(sched_setaffinity(0, sizeof(whole), &whole), 0);
    }
    EXPECT_EQ(Tesk_HostCpuCount(), host);
}

TEST(HostCpusTest, TheTestsCountStandsInUntilCleared)
{
    Tesk_HostCpuCountSetForTests(3);
    EXPECT_EQ(Tesk_HostCpuCount(), 3);
    Tesk_HostCpuCountSetForTests(0);
    EXPECT_EQ(Tesk_HostCpuCount(), Nproc());
}

} // namespace
