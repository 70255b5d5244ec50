// The image transfers the GPU library queues, recorded in place of the
// queue (install RecordUpload as the call table's addque2): rectangle and
// source of each.
#pragma once

#include "tesk/src/tesk/libgpu.h"

#include <stdint.h>

#include <vector>

namespace zvtest {

struct Upload {
    RECT rect;
    const void *pixels;
};

inline std::vector<Upload> &RecordedUploads(void)
{
    static std::vector<Upload> s_uploads;
    return s_uploads;
}

inline int64_t RecordUpload(uint64_t, uint64_t data, uint64_t, uint64_t arg)
{
    RecordedUploads().push_back(
        {*reinterpret_cast<const RECT *>((uintptr_t)data), reinterpret_cast<const void *>(arg)});
    return 0;
}

} // namespace zvtest
