/*
 * Checks how tesk_log builds each line: a level letter, then file:line, then the function, then
 * the formatted message, sent at the matching SDL priority. It also checks which lines are
 * dropped: levels above error, and levels below the global tesk_logLevel threshold.
 * TESK_NOT_IMPLEMENTED must write once per call site until Tesk_ResetNoticesForTests clears the
 * flags.
 */
#include "tesk/src/tesk/tesk_log.h"
#include "tests/support/sdk_log_capture.h"

#include <SDL3/SDL_log.h>
#include <gtest/gtest.h>

#include <string>

namespace {

static const char kTeskModule[] = "tesk/src/tesk/test";

// Each call reaches the same TESK_NOT_IMPLEMENTED site, so all calls share one flag, and the log
// line names this function.
void StubbedCall(void)
{
    TESK_NOT_IMPLEMENTED();
}

TEST(TeskLog, LinesCarryLevelLetterPlaceAndMessage)
{
    Tesk_ResetNoticesForTests();
    zvtest::SdkLogCapture capture;
    struct Case {
        uint32_t level;
        int priority;
        char letter;
    };
    const Case cases[] = {
        {kTeskLogDebug, SDL_LOG_PRIORITY_DEBUG, 'D'},
        {kTeskLogInfo, SDL_LOG_PRIORITY_INFO, 'I'},
        {kTeskLogWarning, SDL_LOG_PRIORITY_WARN, 'W'},
        {kTeskLogError, SDL_LOG_PRIORITY_ERROR, 'E'},
    };
    for (const Case &c : cases) {
        capture.clear();
        tesk_log(c.level, "tesk/src/tesk/libapi", 42, "OpenEvent", "value %d", 7);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].priority, c.priority);
        EXPECT_EQ(capture.lines()[0].text,
                  std::string("[") + c.letter + "][tesk/src/tesk/libapi:42][OpenEvent] value 7");
    }
    capture.clear();
    // Level 4 lies past error and is dropped, so only the following line is captured.
    tesk_log(4, "f", 1, "g", "dropped");
    tesk_log(kTeskLogError, "f", 1, "g", "%s", std::string(2000, 'x').c_str());
    ASSERT_EQ(capture.lines().size(), 1u) << "a level above error is dropped";
    // The 2000-character message is cut to 1023 characters after the prefix.
    EXPECT_EQ(capture.lines()[0].text.size(), std::string("[E][f:1][g] ").size() + 1023);

    // tesk_logLevel is global, so it is put back to debug afterwards for later tests.
    tesk_logLevel = kTeskLogWarning;
    capture.clear();
    tesk_log(kTeskLogInfo, "f", 1, "g", "below the threshold");
    EXPECT_TRUE(capture.lines().empty());
    tesk_logLevel = kTeskLogDebug;
}

TEST(TeskLog, NotImplementedIsWrittenOncePerSite)
{
    Tesk_ResetNoticesForTests();
    zvtest::SdkLogCapture capture;
    tesk_logLevel = kTeskLogInfo;
    StubbedCall();
    // At the info threshold the notice is skipped without setting its flag, so the first debug
    // call below still writes.
    EXPECT_EQ(capture.count("not implemented"), 0) << "skipped above debug, flag left clear";
    tesk_logLevel = kTeskLogDebug;
    StubbedCall();
    StubbedCall();
    EXPECT_EQ(capture.count("][StubbedCall] not implemented"), 1);
    Tesk_ResetNoticesForTests();
    StubbedCall();
    EXPECT_EQ(capture.count("not implemented"), 2) << "a reset lets each site write again";
}

} // namespace
