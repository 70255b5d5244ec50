// The memory-card menu's page machine, driven a frame at a time without a
// draw buffer: where each page goes for each card status, what leaving a
// page clears, and the counts that lead to the accessing and error pages.
#include "data/asset_loader.h"
#include "game/menu/memory_card_menu.h"
#include "game/menu/pad_state.h"
#include "game/save/host_save_storage.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_state.h"
#include "tesk/src/tesk/libapi.h"
#include "tests/support/sdk_test_state.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

class MemoryCardPagesTest : public zvtest::SdkTest {
protected:
    void SetUp() override
    {
        SdkTest::SetUp();
        SceneRuntimeReset();
        g_PadPressed = 0;
        g_PadPressedRepeat = 0;
        StartMemoryCardEvents();
    }
    void TearDown() override
    {
        StopMemoryCardEvents();
        SceneRuntimeReset();
        g_PadPressed = 0;
        g_SceneTimer = 0;
        SdkTest::TearDown();
    }
    // A menu past its start-up and fade-in, on the given page.
    MemoryCardMenuState *menu(int32_t page)
    {
        MemoryCardMenuState *state = SceneRuntimeMemoryCard();
        memset(state, 0, sizeof *state);
        state->page = page;
        state->cardStatus = kCardStatusReady;
        state->errorRetries = kMemoryCardErrorRetries;
        state->loadOffered = 1;
        g_SceneTimer = 100;
        return state;
    }
};

TEST_F(MemoryCardPagesTest, EachPageFollowsTheCardStatus)
{
    struct Case {
        const char *name;
        int32_t page, cardStatus, pollStatus, errorSeen, retries, previous;
        int32_t nextPage;
        int32_t message;      // stored message after the frame, -1 not checked
        bool actionCleared;   // action step, result and choice zeroed
        int32_t busy;         // busy flag after the frame (it starts at 1)
        int32_t retriesAfter; // error retries after the frame
        int32_t errorSeenAfter;
        int32_t previousAfter; // -9 not checked
    };
    const Case cases[] = {
        {"accessing: new card reads", 3, 2, 2, 0, 3, 0, 2, 15, false, 0, 3, 0, -9},
        {"accessing: ready after reading is ready", 3, 1, 1, 0, 3, 2, 1, 15, false, 0, 3, 0, -9},
        {"accessing: ready from elsewhere reads", 3, 1, 1, 0, 3, 1, 2, 15, false, 0, 3, 0, -9},
        {"accessing: ready without an answer this frame waits", 3, 1, 0, 0, 3, 2, 3, 15, false, 0, 3, 0, -9},
        {"accessing: no card", 3, -1, -1, 0, 3, 0, -1, 15, false, 0, 3, 0, -9},
        {"accessing: unformatted", 3, -2, -2, 0, 3, 0, -2, 15, false, 0, 3, 0, -9},
        {"accessing: no answer stays", 3, 3, 0, 0, 3, 0, 3, 15, false, 0, 3, 0, -9},
        {"reading: no answer goes accessing", 2, 3, 0, 0, 3, 0, 3, 15, true, 1, 3, 0, 2},
        {"reading: new card resets retries", 2, 2, 2, 1, 2, 0, 2, 15, false, 1, 3, 0, -9},
        {"reading: an error poll counts down", 2, -3, -3, 0, 3, 0, 2, 15, false, 1, 2, 1, -9},
        {"reading: the third error poll", 2, -3, -3, 1, 1, 0, -3, 15, true, 1, 0, 1, -9},
        {"reading: an error without a poll", 2, -3, 0, 1, 1, 0, 2, 15, false, 1, 1, 1, -9},
        {"ready: no answer goes accessing", 1, 3, 0, 0, 3, 0, 3, -1, true, 0, 3, 0, 1},
        {"ready: new card reads", 1, 2, 2, 0, 3, 0, 2, -1, true, 0, 3, 0, -9},
        {"ready: ready resets retries", 1, 1, 1, 1, 1, 0, 1, -1, false, 1, 3, 0, -9},
        {"ready: no card", 1, -1, -1, 0, 3, 0, -1, -1, true, 0, 3, 0, -9},
        {"no card: a card reads", -1, 1, 1, 1, 2, 0, 2, 3, false, 0, 3, 0, -9},
        {"no card: no answer stays", -1, 3, 0, 0, 3, 0, -1, 3, false, 0, 3, 0, -9},
        {"no card: unformatted", -1, -2, -2, 0, 3, 0, -2, 3, false, 0, 3, 0, -9},
        {"unformatted: no answer goes accessing", -2, 3, 0, 0, 3, 0, 3, -1, true, 0, 3, 0, -2},
        {"unformatted: a card reads", -2, 1, 1, 0, 3, 0, 2, -1, true, 0, 3, 0, -9},
        {"unformatted: stays and resets retries", -2, -2, -2, 1, 1, 0, -2, -1, false, 1, 3, 0, -9},
        {"error: a card becomes the page", -3, 1, 1, 1, 0, 0, 1, 16, false, 1, 3, 0, -9},
        {"error: no answer goes accessing", -3, 3, 0, 1, 0, 0, 3, 16, false, 1, 3, 0, -3},
        {"error: an error stays", -3, -3, -3, 1, 0, 0, -3, 16, false, 1, 0, 1, -9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryCardMenuState *state = menu(c.page);
        // Each page busy with an action that only counts down.
        state->actionPhase = kCardPhaseAction;
        state->actionStep = c.page == 1 ? 21 : c.page == 2 || c.page == -2 ? 3 : c.page == -1 ? 1 : 0;
        state->countdown = 10;
        state->actionResult = 1;
        state->choice = 1;
        state->busy = 1;
        state->message = 99;
        state->cardStatus = c.cardStatus;
        state->pollStatus = c.pollStatus;
        state->errorSeen = c.errorSeen;
        state->errorRetries = c.retries;
        state->previousPage = c.previous;
        const int32_t stepBefore = state->actionStep;
        RunMemoryCardPage(state, 0);
        EXPECT_EQ(state->page, c.nextPage);
        if (c.message >= 0) {
            EXPECT_EQ(state->message, c.message);
        }
        if (c.actionCleared) {
            EXPECT_EQ(state->actionStep, 0);
            EXPECT_EQ(state->actionResult, 0);
            EXPECT_EQ(state->choice, 0);
        } else if (c.page != -1 || c.nextPage == -1) {
            EXPECT_EQ(state->actionStep, stepBefore);
            EXPECT_EQ(state->actionResult, 1);
        }
        EXPECT_EQ(state->busy, c.busy);
        EXPECT_EQ(state->errorRetries, c.retriesAfter);
        EXPECT_EQ(state->errorSeen, c.errorSeenAfter);
        if (c.previousAfter != -9) {
            EXPECT_EQ(state->previousPage, c.previousAfter);
        }
        EXPECT_EQ(state->actionPhase, kCardPhaseAction) << "the phase survives a page change";
    }
}

// Frames of the whole update: the card's events decide the poll.
class MemoryCardFramesTest : public MemoryCardPagesTest {
protected:
    int32_t frame(MemoryCardMenuState *state)
    {
        UpdateMemoryCardMenu();
        return state->pollStatus;
    }
};

TEST_F(MemoryCardFramesTest, SevenSilentPollsMeanNoAnswer)
{
    MemoryCardMenuState *state = menu(kCardPageReady);
    UnDeliverEvent(kEventClassCard, kEventSpecIoEnd);
    for (int32_t i = 1; i <= 6; i++) {
        frame(state);
        EXPECT_EQ(state->noAnswerCount, i);
        EXPECT_EQ(state->cardStatus, kCardStatusReady);
    }
    frame(state);
    EXPECT_EQ(state->cardStatus, kCardStatusNoAnswer);
    EXPECT_EQ(state->page, kCardPageAccessing);
    EXPECT_EQ(state->previousPage, kCardPageReady);
}

// The accessing page waits for more than four error results; every other
// page gives up after three.
TEST_F(MemoryCardFramesTest, ErrorPollsLeadToTheErrorPage)
{
    struct Case {
        int32_t page, errorPolls;
    };
    for (const Case &c : {Case{kCardPageAccessing, 5}, Case{kCardPageReady, 3}, Case{kCardPageNoCard, 3},
                          Case{kCardPageUnformatted, 3}}) {
        SCOPED_TRACE(c.page);
        StartMemoryCardEvents();
        MemoryCardMenuState *state = menu(c.page);
        state->cardStatus = c.page == kCardPageAccessing ? kCardStatusNoAnswer : c.page;
        DeliverEvent(kEventClassCard, kEventSpecError);
        int32_t errorPolls = 0;
        for (int32_t i = 0; i < 60 && state->page != kCardPageError; i++) {
            errorPolls += frame(state) == kCardStatusError ? 1 : 0;
        }
        UnDeliverEvent(kEventClassCard, kEventSpecError);
        EXPECT_EQ(state->page, kCardPageError);
        EXPECT_EQ(errorPolls, c.errorPolls);
        // A card that answers again leaves the error page.
        for (int32_t i = 0; i < 10 && state->page == kCardPageError; i++) {
            frame(state);
        }
        EXPECT_NE(state->page, kCardPageError);
        EXPECT_EQ(state->errorRetries, kMemoryCardErrorRetries);
    }
}

// Back while the card is being read is ignored for 121 frames.
TEST_F(MemoryCardFramesTest, BackWaitsOutTheReadingCountdown)
{
    MemoryCardMenuState *state = menu(kCardPageReading);
    RunMemoryCardPage(state, 0);
    ASSERT_EQ(state->actionStep, 1);
    ASSERT_EQ(state->countdown, 121);
    g_PadPressed = kPadTriangle;
    state->pollStatus = kCardStatusRunning;
    int32_t frames = 0;
    while (state->fadeStep == 0 && frames < 200) {
        RunMemoryCardPage(state, 0);
        frames++;
    }
    EXPECT_EQ(frames, 122);
    EXPECT_EQ(SoundCueLogLast(), 3);
    EXPECT_EQ(state->fadeStep, 8);
}

// The exit fade runs to the front end and then no page reads the pad.
TEST_F(MemoryCardFramesTest, ExitFadeEndsInTheFrontEnd)
{
    MemoryCardMenuState *state = menu(kCardPageReady);
    state->menuRow = 2;
    g_SceneId = kMemoryCardMenuScene;
    g_PadPressed = kPadCross;
    frame(state);
    g_PadPressed = 0;
    EXPECT_EQ(state->fadeStep, 8);
    int32_t frames = 1;
    while (g_SceneId == kMemoryCardMenuScene && frames < 100) {
        frame(state);
        frames++;
    }
    EXPECT_EQ(g_SceneId, kSceneFrontendEntry);
    // 0, 8, ... 248: the 33rd step would pass 254.
    EXPECT_EQ(frames, 33);
    EXPECT_EQ(state->busy, 0);
}

// With every card event closed the format's wait gives up: the frame ends
// and the page shows the error.
TEST_F(MemoryCardFramesTest, FormatWithoutEventsEndsTheFrame)
{
    ASSERT_EQ(HostInitStorage(), 1) << "a card folder that formats";
    MemoryCardMenuState *state = menu(kCardPageUnformatted);
    state->cardStatus = kCardStatusUnformatted;
    state->actionPhase = kCardPhaseAction;
    state->actionStep = 5;
    state->busy = 1;
    StopMemoryCardEvents();
    frame(state);
    EXPECT_EQ(state->actionResult, kCardStatusError);
    EXPECT_EQ(state->actionStep, 10);
    frame(state);
    EXPECT_EQ(state->message, 16) << "Memory card error.";
    EXPECT_EQ(state->busy, 0);
}

// Scene 25 waits for the save-screen load; a failed one is said once and
// the front end comes back.
TEST_F(MemoryCardFramesTest, FailedSaveScreenLoadGoesBackToTheFrontEnd)
{
    ResetAssetLoader();
    g_AssetRequestType = kAssetRequestSaveScreen;
    g_AssetLoadFailed = 1;
    g_SceneId = kSceneMemoryCardLoad;
    zvtest::StderrCapture capture;
    EnterMemoryCardMenuFromLoad();
    const std::string errors = capture.take();
    EXPECT_EQ(g_SceneId, kSceneFrontendEntry);
    const std::string line = "zorv card menu: save-screen assets failed\n";
    EXPECT_EQ(errors.find(line), 0u);
    EXPECT_EQ(errors.find(line, 1), std::string::npos);
    ResetAssetLoader();
}

} // namespace
