#include "tesk/src/tesk/tesk_log.h"
#include "tests/support/sdk_log_capture.h"

#include <SDL3/SDL_log.h>
#include <gtest/gtest.h>

#include <barrier>
#include <map>
#include <string>
#include <thread>

namespace {

static const char kTeskModule[] = "tesk/src/tesk/test";

// Each round starts both threads together on a log just reset, as at program
// start: SDL's priority for the layer back at SDL's default (info, which
// drops debug lines until the log sets it) and the notice not yet written.
enum { kRounds = 200, kLinesPerRound = 8, kPayloadBytes = 300 };

static void NoticeFromAnyThread(void)
{
    TESK_NOTICE_ONCE("shared notice");
}

static std::string Message(char thread, int round, int line)
{
    return std::string(1, thread) + " " + std::to_string(round) + " " + std::to_string(line) + " " +
           std::string(kPayloadBytes, thread);
}

static void LogRound(char thread, int round)
{
    NoticeFromAnyThread();
    for (int line = 0; line < kLinesPerRound; line++) {
        TESK_LOG(kTeskLogDebug, "%s", Message(thread, round, line).c_str());
    }
}

// "[D][tesk/src/tesk/test:LINE][FUNCTION] MESSAGE" gives MESSAGE when the
// line has that shape with the expected function, else a marker that no
// expected message equals.
static std::string MessageOfLine(const std::string &line, const std::string &function)
{
    const std::string prefix = std::string("[D][") + kTeskModule + ":";
    const std::string middle = "][" + function + "] ";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        return "<malformed>";
    }
    size_t digits = prefix.size();
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
        digits++;
    }
    if (digits == prefix.size() || line.compare(digits, middle.size(), middle) != 0) {
        return "<malformed>";
    }
    return line.substr(digits + middle.size());
}

// The audio thread and the game thread both reach once-notices and the log:
// the notice is written once per reset, and every line arrives, whole.
TEST(TeskLogThreads, OnceNoticeAndWholeLinesFromTwoThreads)
{
    zvtest::SdkLogCapture log;
    std::barrier<> roundGate(2);
    std::thread other([&] {
        for (int round = 0; round < kRounds; round++) {
            roundGate.arrive_and_wait();
            LogRound('B', round);
            roundGate.arrive_and_wait();
        }
    });
    for (int round = 0; round < kRounds; round++) {
        SDL_SetLogPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO);
        Tesk_ResetNoticesForTests();
        roundGate.arrive_and_wait();
        LogRound('A', round);
        roundGate.arrive_and_wait();
    }
    other.join();

    std::map<std::string, int> seen;
    int notices = 0;
    for (const zvtest::SdkLogLine &line : log.lines()) {
        if (MessageOfLine(line.text, "NoticeFromAnyThread") == "shared notice") {
            notices++;
        } else {
            seen[MessageOfLine(line.text, "LogRound")]++;
        }
    }
    EXPECT_EQ(notices, kRounds);
    int wrong = 0;
    for (int round = 0; round < kRounds; round++) {
        for (char thread : {'A', 'B'}) {
            for (int line = 0; line < kLinesPerRound; line++) {
                std::map<std::string, int>::iterator found = seen.find(Message(thread, round, line));
                int count = found == seen.end() ? 0 : found->second;
                if (count != 1 && ++wrong <= 8) {
                    ADD_FAILURE() << "line " << line << " of thread " << thread << " in round " << round
                                  << " arrived " << count << " times";
                }
                if (found != seen.end()) {
                    seen.erase(found);
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    for (const std::pair<const std::string, int> &rest : seen) {
        ADD_FAILURE() << rest.second << " unexpected line(s): " << rest.first.substr(0, 80);
    }
    EXPECT_EQ(log.lines().size(), (size_t)kRounds * (1 + 2 * kLinesPerRound));
}

} // namespace
