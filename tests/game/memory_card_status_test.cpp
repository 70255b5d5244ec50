// The memory-card menu's view of the card: the status cycle under scripted
// card events, the free-block count, formatting, the bounded event wait,
// and the menu input helpers it shares with the option screens.
#include "game/menu/memory_card_menu.h"
#include "game/menu/menu_input.h"
#include "game/menu/pad_state.h"
#include "game/save/host_save_storage.h"
#include "game/sound/sound_state.h"
#include "tesk/src/tesk/libapi.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/sdk_test_state.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Card events are opened before every test and closed after it. The path callback is cleared so
// the next test starts without one.
class MemoryCardStatusTest : public zvtest::SdkTest {
protected:
    void SetUp() override
    {
        SdkTest::SetUp();
        StartMemoryCardEvents();
    }
    void TearDown() override
    {
        StopMemoryCardEvents();
        Tesk_AdjustPathCB(nullptr);
        SdkTest::TearDown();
    }
};

// One call of the status cycle: the hardware event delivered for that call
// alone (0 none) and what the call answers.
struct PollCall {
    // A deliver of 0 means no event is delivered for that call. Expected is the status the poll
    // must return.
    uint32_t deliver;
    int32_t expected;
};

// Builds `calls` polls that deliver nothing and must each answer 0.
std::vector<PollCall> Quiet(int32_t calls)
{
    return std::vector<PollCall>((size_t)calls, PollCall{0, 0});
}

// The first vector is taken by value, so the caller's copy is left as it was.
std::vector<PollCall> Join(std::vector<PollCall> a, const std::vector<PollCall> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(MemoryCardStatusTest, StatusCycleAnswersEachScriptedEvent)
{
    struct Case {
        const char *name;
        // With I/O-finished withdrawn, only an explicitly delivered event can answer a poll.
        bool ioRemoved; // the I/O-finished event taken back for the whole script
        int32_t firstStep;
        std::vector<PollCall> calls;
        int32_t stepAfter; // -1 not checked
    };
    // In the I/O-only case the first round takes five calls before it answers 1, and later rounds
    // take three. The errors map to -3, time-outs to -1, and a new card to 2 in step 1 but -2 in
    // step 3.
    const Case cases[] = {
        // Info, directory, answer; then the directory is known: info, answer.
        {"I/O only", false, 0,
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 1}}, 0},
        {"time-out in step 1", false, 0, {{0, 0}, {kEventSpecTimeout, 0}, {0, -1}}, 0},
        {"new card in step 1", false, 0,
         {{0, 0}, {kEventSpecNewCard, 0}, {0, 0}, {0, 0}, {0, 2}}, 0},
        {"new card in step 3", false, 0,
         {{0, 0}, {0, 0}, {0, 0}, {kEventSpecNewCard, 0}, {0, -2}}, 0},
        {"time-out in step 3", false, 0, {{0, 0}, {0, 0}, {0, 0}, {kEventSpecTimeout, 0}, {0, -1}}, 0},
        {"error in step 1", false, 0, {{0, 0}, {kEventSpecError, 0}, {0, -3}}, 0},
        {"error in step 3", false, 0, {{0, 0}, {0, 0}, {0, 0}, {kEventSpecError, 0}, {0, -3}}, 0},
        // Step 0, then 91 polls in step 1 that find nothing.
        {"no event at all", true, 0, Join(Quiet(92), {{0, -3}}), 0},
        {"a step past the end", false, 7, {{0, 0}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Events are reopened for each case so one script's delivered or withdrawn events do not
        // carry into the next.
        StartMemoryCardEvents();
        if (c.ioRemoved) {
            UnDeliverEvent(kEventClassCard, kEventSpecIoEnd);
        }
        // The poll starts zeroed with only its step set. Step 7 lies past the handled steps and
        // answers 0 with the step reset to 0.
        CardStatusPoll poll{};
        poll.step = c.firstStep;
        for (size_t i = 0; i < c.calls.size(); i++) {
            const PollCall &call = c.calls[i];
            if (call.deliver != 0) {
                DeliverEvent(kEventClassCard, call.deliver);
            }
            // The event is delivered just before this call and withdrawn just after, so only this
            // call can see it.
            EXPECT_EQ(PollMemoryCardStatus(&poll, 0, 0), call.expected) << "call " << i + 1;
            if (call.deliver != 0) {
                UnDeliverEvent(kEventClassCard, call.deliver);
            }
        }
        if (c.stepAfter >= 0) {
            EXPECT_EQ(poll.step, c.stepAfter);
        }
        // I/O-finished is put back in case this script withdrew it.
        DeliverEvent(kEventClassCard, kEventSpecIoEnd);
    }
}

// Only the size matters to the free-block count.
CardDirEntry Entry(int32_t size)
{
    CardDirEntry entry{};
    entry.size = size;
    return entry;
}

// Each positive size uses size/8192 blocks rounded up, and those blocks are subtracted from 15,
// with a floor of 0. For example, 4864 bytes is one block, so three saves leave 12. 8193 bytes is
// two blocks, leaving 13.
TEST(MemoryCardFreeBlocks, CountsWholeBlocksOfTheFirstFifteenEntries)
{
    struct Case {
        const char *name;
        std::vector<int32_t> sizes;
        int32_t expected;
    };
    // Fifteen empty entries come before one full block. Since only the first fifteen entries
    // count, all 15 blocks stay free.
    std::vector<int32_t> sixteen(15, 0);
    sixteen.push_back(8192);
    // 13 × 8192 + 8193 rounds up to 15 blocks, so none is left.
    std::vector<int32_t> thirteenAndALongOne(13, 8192);
    thirteenAndALongOne.push_back(8193);
    const Case cases[] = {
        {"no files", {}, 15},
        {"four one-block files", {8192, 8192, 8192, 8192}, 11},
        {"three saves of 4,864 bytes", {4864, 4864, 4864}, 12},
        {"one byte over a block takes two", {8193}, 13},
        {"fourteen blocks", std::vector<int32_t>(14, 8192), 1},
        {"fifteen blocks are above 0x1DFFF", std::vector<int32_t>(15, 8192), 0},
        {"one byte past fourteen blocks rounds up to fifteen", thirteenAndALongOne, 0},
        {"negative and empty sizes are skipped", {-8192, 0, 4864, INT32_MIN}, 14},
        {"a huge size", {INT32_MAX}, 0},
        {"only fifteen entries are read", sixteen, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CardDirEntry> entries;
        for (int32_t size : c.sizes) {
            entries.push_back(Entry(size));
        }
        EXPECT_EQ(CalculateMemoryCardFreeBlocks(entries.data(), (int32_t)entries.size()), c.expected);
    }
    // A null list counts as empty whatever count is passed.
    EXPECT_EQ(CalculateMemoryCardFreeBlocks(nullptr, 3), 15);
}

// Formatting empties the card folder; the card's software events decide the
// answer, and a card without events must not hold the frame. A format the
// device refuses (no card folder to empty) is an error even though the
// card's events report the call finished.
TEST_F(MemoryCardStatusTest, FormatEmptiesTheCardAndReportsItsEvents)
{
    // Storage must initialise so that the card folder under the state home exists.
    ASSERT_EQ(HostInitStorage(), 1);
    const std::string card = stateHome() + "/zorv-vekan/bu00";
    struct Case {
        const char *name;
        uint32_t deliver; // software event delivered during the format
        bool eventsClosed;
        bool folderGone;
        int32_t expected;
    };
    const Case cases[] = {
        {"I/O finished", 0, false, false, 1},
        {"time-out", kEventSpecTimeout, false, false, -1},
        {"new card", kEventSpecNewCard, false, false, -3},
        {"error", kEventSpecError, false, false, -3},
        {"every event closed", 0, true, false, -3},
        {"refused by the device", 0, false, true, -3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A file is written before each format so the later check can see the folder emptied. In
        // the refused case the file and folder are removed right away.
        std::ofstream(card + "/OLDSAVE") << "x";
        if (c.folderGone) {
            ASSERT_EQ(remove((card + "/OLDSAVE").c_str()), 0);
            ASSERT_EQ(rmdir(card.c_str()), 0);
        }
        StartMemoryCardEvents();
        if (c.eventsClosed) {
            StopMemoryCardEvents();
        }
        if (c.deliver != 0) {
            // Format answers come from the card BIOS class, not the card class the status poll
            // uses.
            DeliverEvent(kEventClassCardBios, c.deliver);
        }
        zvtest::SdkLogCapture capture;
        EXPECT_EQ(FormatMemoryCard(0, 0), c.expected);
        // No case, even with every event closed, may log a bad event id.
        EXPECT_EQ(capture.count("invalid event ID"), 0);
        EXPECT_FALSE(std::ifstream(card + "/OLDSAVE").good()) << "the card was formatted";
        if (c.deliver != 0) {
            UnDeliverEvent(kEventClassCardBios, c.deliver);
        }
        if (c.folderGone) {
            // The folder is recreated so later cases have a card to format.
            ASSERT_EQ(mkdir(card.c_str(), 0755), 0);
        }
    }
}

// With no event slot left the menu's events fail to open: the wait gives up
// with an error instead of spinning, and nothing is reported per test.
TEST_F(MemoryCardStatusTest, TheWaitIsBoundedWhenNoEventOpened)
{
    // The menu's events are stopped first. Card events are then opened until OpenEvent fails, so
    // every slot is taken.
    StopMemoryCardEvents();
    std::vector<int32_t> held;
    for (int32_t id; (id = OpenEvent(kEventClassCard, kEventSpecError, 0x2000, nullptr)) >= 0;) {
        held.push_back(id);
    }
    zvtest::SdkLogCapture capture;
    StartMemoryCardEvents();
    // With no event open, the wait returns the error at once instead of looping.
    EXPECT_EQ(WaitMemoryCardSwEvent(), kCardEventError);
    CardStatusPoll poll{};
    // 93 calls are enough to pass the 90 silent polls that end in an error.
    for (int32_t call = 0; call < 93; call++) {
        PollMemoryCardStatus(&poll, 0, 0);
    }
    EXPECT_EQ(poll.lastResult, kCardStatusError) << "no event ever answers: an error after 90 polls";
    StopMemoryCardEvents();
    EXPECT_EQ(capture.count("invalid event ID"), 0);
    // The held slots are released so later tests can open events.
    for (int32_t id : held) {
        CloseEvent((uint32_t)id);
    }
}

TEST(MenuInput, HelpersReadTheirButtonsAndPlayTheirCues)
{
    enum Helper { kVertical, kHorizontal, kConfirm, kBack };
    struct Case {
        const char *name;
        Helper helper;
        uint16_t pressed, repeat;
        int32_t value, minimum, maximum;
        int32_t expected;
        int32_t cue; // -1 none
    };
    // Vertical and horizontal read the repeat word, while confirm and back read the pressed word.
    // Confirm and back return only their own buttons from that word.
    const Case cases[] = {
        {"DOWN wins over UP", kVertical, 0, kPadDown | kPadUp, 1, 0, 2, 2, 1},
        {"DOWN stops at the maximum, UP not looked at", kVertical, 0, kPadDown | kPadUp, 2, 0, 2, 2, -1},
        {"UP lowers", kVertical, 0, kPadUp, 2, 0, 2, 1, 1},
        {"UP stops at the minimum", kVertical, 0, kPadUp, 0, 0, 2, 0, -1},
        {"the repeat word, not the pressed one", kVertical, kPadDown, 0, 0, 0, 2, 0, -1},
        {"LEFT is yes", kHorizontal, 0, kPadLeft, 0, 0, 0, 1, 1},
        {"LEFT again changes nothing", kHorizontal, 0, kPadLeft, 1, 0, 0, 1, -1},
        {"RIGHT is no", kHorizontal, 0, kPadRight, 1, 0, 0, 0, 1},
        {"LEFT wins over RIGHT", kHorizontal, 0, kPadLeft | kPadRight, 0, 0, 0, 1, 1},
        {"horizontal reads the repeat word", kHorizontal, kPadLeft, 0, 0, 0, 0, 0, -1},
        {"CROSS confirms", kConfirm, kPadCross, 0, 0, 0, 0, kPadCross, 2},
        {"START and CIRCLE confirm", kConfirm, kPadStart | kPadCircle | kPadUp, 0, 0, 0, 0, 0x0820, 2},
        {"back buttons do not confirm", kConfirm, kPadSquare | kPadTriangle, 0, 0, 0, 0, 0, -1},
        {"SQUARE and TRIANGLE go back", kBack, kPadSquare | kPadTriangle | kPadCross, 0, 0, 0, 0, 0x0090, 3},
        {"confirm buttons do not go back", kBack, kPadCross | kPadStart, 0, 0, 0, 0, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_PadPressed = c.pressed;
        g_PadPressedRepeat = c.repeat;
        // The cue count is taken before the call, so exactly one new cue is expected when a cue is
        // listed, and none otherwise.
        const int32_t before = g_SoundCueLog.count;
        int32_t result = 0;
        switch (c.helper) {
        case kVertical:
            result = AdjustMenuSelectionVertical(c.value, c.minimum, c.maximum);
            break;
        case kHorizontal:
            result = SetMenuBinaryChoiceHorizontal(c.value);
            break;
        case kConfirm:
            result = PollMenuConfirmInput();
            break;
        case kBack:
            result = PollMenuBackInput();
            break;
        }
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(g_SoundCueLog.count - before, c.cue >= 0 ? 1 : 0);
        if (c.cue >= 0) {
            EXPECT_EQ(SoundCueLogLast(), c.cue);
        }
    }
    // Pad words are cleared so later tests see no held buttons.
    g_PadPressed = 0;
    g_PadPressedRepeat = 0;
}

} // namespace
