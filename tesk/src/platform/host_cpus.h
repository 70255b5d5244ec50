// The processors this process may run on: what a software GPU driver
// spreads its rasteriser threads over, and so how much drawing the CPU
// can take.
#pragma once

#include <stdint.h>

// The processors the process may be scheduled on (its affinity, which a
// taskset or a container narrows), at least 1; the online count where the
// affinity cannot be read.
int32_t Tesk_HostCpuCount(void);
// Tests: the count to answer, 0 for the host's own.
void Tesk_HostCpuCountSetForTests(int32_t count);
