// The SDK layer's log: one line per message through SDL's log, and the
// once-per-call-site notices of calls the layer does not implement.
//
// Every source file of the layer names its module once:
//     static const char kTeskModule[] = "tesk/src/tesk/libapi";
// and logs with TESK_LOG(kTeskLogWarning, "format", ...).
#pragma once

#include <atomic>
#include <stdint.h>

enum {
    kTeskLogDebug = 0,
    kTeskLogInfo = 1,
    kTeskLogWarning = 2,
    kTeskLogError = 3,
};

// Messages below this level are dropped before they are formatted.
extern int32_t tesk_logLevel;

void tesk_log(uint32_t level, const char *file, int line, const char *function, const char *format, ...)
    __attribute__((format(printf, 5, 6)));

// 1 exactly once per flag (until the notices are reset): the caller writes
// its notice then. Safe from any thread.
int Tesk_NoticeOnce(std::atomic<uint32_t> *flag);

// Test-only: every once-notice may be written again, and the log sets SDL's
// priority again on its next message.
void Tesk_ResetNoticesForTests(void);

#define TESK_LOG(level, ...) tesk_log((level), kTeskModule, __LINE__, __func__, __VA_ARGS__)
// For helpers that report on behalf of the SDK call that reached them.
#define TESK_LOG_AS(function, level, ...) tesk_log((level), kTeskModule, __LINE__, (function), __VA_ARGS__)

// A notice written once per call site, at debug level; skipped (and the
// site's flag left clear) while the threshold is above debug.
#define TESK_NOTICE_ONCE(...)                                               \
    do {                                                                    \
        static std::atomic<uint32_t> s_teskNotice{0};                       \
        if (tesk_logLevel == kTeskLogDebug && Tesk_NoticeOnce(&s_teskNotice)) { \
            TESK_LOG(kTeskLogDebug, __VA_ARGS__);                           \
        }                                                                   \
    } while (0)

#define TESK_NOT_IMPLEMENTED() TESK_NOTICE_ONCE("not implemented")
