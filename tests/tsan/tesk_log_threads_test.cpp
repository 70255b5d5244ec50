#include "tesk/src/tesk/tesk_log.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

static const char kTeskModule[] = "tesk/src/tesk/test";

static void NoticeFromAnyThread(void)
{
    TESK_NOTICE_ONCE("shared notice");
}

// The audio thread and the game thread both reach once-notices and the log.
TEST(TeskLogThreads, NoticesAndLinesFromTwoThreads)
{
    Tesk_ResetNoticesForTests();
    std::thread other([] {
        for (int i = 0; i < 1000; i++) {
            NoticeFromAnyThread();
        }
    });
    for (int i = 0; i < 1000; i++) {
        NoticeFromAnyThread();
    }
    other.join();
    SUCCEED();
}

} // namespace
