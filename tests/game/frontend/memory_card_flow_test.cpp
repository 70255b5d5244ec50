// The memory-card menu through real main-loop passes on a builder disc,
// saving to and loading from the real save files in a temporary state
// folder: from the title's SAVE&LOAD and from course select's scene 24,
// with card events injected through the SDK's delivery.
#include "data/le_read.h"
#include "game/menu/frontend.h"
#include "game/menu/memory_card_menu.h"
#include "game/menu/pad_state.h"
#include "game/menu/team_logo.h"
#include "game/race/race_records.h"
#include "game/save/host_save_storage.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_state.h"
#include "tesk/src/tesk/libapi.h"
#include "tests/game/frontend/frontend_harness.h"
#include "tests/game/save_snapshot.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using zvtest::DecodedPrim;
using zvtest::FrontendHarness;
using zvtest::PadStep;
using zvtest::PrimKind;

constexpr int32_t kSaveFileBytes = 4864;

class MemoryCardFlowTest : public zvtest::HermeticTest {
protected:
    void SetUp() override
    {
        HermeticTest::SetUp();
        ASSERT_EQ(HostInitStorage(), 1);
    }
    void TearDown() override
    {
        DeliverEvent(kEventClassCard, kEventSpecIoEnd);
        StopMemoryCardEvents();
        Tesk_AdjustPathCB(nullptr);
        HermeticTest::TearDown();
    }
    std::string card() const { return stateHome() + "/zorv-vekan/bu00"; }
    std::string slotFile(int32_t slot) const { return card() + "/" + (g_SaveFilePath[slot] + 5); }
    static std::string Read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static MemoryCardMenuState *menu() { return SceneRuntimeMemoryCard(); }

    // The title's SAVE&LOAD: START, four DOWNs, CROSS; then the menu's
    // scene until the card has been read.
    void enterFromTitle(FrontendHarness &harness)
    {
        harness.Start(zvtest::FrontendDisc().cuePath);
        std::vector<PadStep> script = {{20, 0}, {1, kPadStart}, {70, 0}};
        for (int32_t i = 0; i < 4; i++) {
            script.push_back({1, kPadDown});
            script.push_back({1, 0});
        }
        script.push_back({1, kPadCross});
        harness.Run(script);
        harness.RunUntil([] { return g_SceneId == kMemoryCardMenuScene; }, 400);
        ASSERT_EQ(g_SceneId, kMemoryCardMenuScene);
        waitForPage(harness, kCardPageReady);
    }
    static void waitForPage(FrontendHarness &harness, int32_t page)
    {
        harness.RunUntil([page] { return menu()->page == page; }, 300);
        ASSERT_EQ(menu()->page, page);
    }
    // A press is seen by the scene in the pass after the one that held it,
    // and the page it leads to shows its message in the pass after that.
    static void press(FrontendHarness &harness, uint16_t buttons)
    {
        harness.Pass(buttons);
        harness.Pass(0);
        harness.Pass(0);
    }
    static void moveTo(FrontendHarness &harness, int32_t row)
    {
        while (menu()->menuRow != row) {
            const int32_t before = menu()->menuRow;
            press(harness, row < before ? kPadUp : kPadDown);
            ASSERT_NE(menu()->menuRow, before);
        }
    }
    // Passes until the message shows; how many frames show it.
    static int32_t messageFrames(FrontendHarness &harness, int32_t index)
    {
        harness.RunUntil([index] { return menu()->message == index + 1; }, 200);
        EXPECT_EQ(menu()->message, index + 1);
        return harness.RunUntil([index] { return menu()->message != index + 1; }, 200);
    }
    static bool Drawn(const FrontendHarness &harness, PrimKind kind, int32_t table, int32_t x, int32_t y,
                      int32_t w = -1, int32_t h = -1)
    {
        for (const DecodedPrim &p : harness.lastFrame()) {
            if (p.kind == kind && p.table == table && p.x == x && p.y == y && (w < 0 || p.w == w) &&
                (h < 0 || p.h == h)) {
                return true;
            }
        }
        return false;
    }
};

// The header copy at 4736 checked by hand: NOT of the sum of the 62
// little-endian 16-bit words before its checksum.
bool HeaderCopyValid(const std::string &file)
{
    if (file.size() != (size_t)kSaveFileBytes) {
        return false;
    }
    const uint8_t *row = (const uint8_t *)file.data() + 4736;
    uint32_t sum = 0;
    for (int32_t i = 0; i < 124; i += 2) {
        sum += (uint32_t)row[i] | (uint32_t)row[i + 1] << 8;
    }
    return LeRead32(row + 124) == ~sum;
}

TEST_F(MemoryCardFlowTest, SavesOverwritesAndLoadsFromTheTitle)
{
    FrontendHarness harness;
    g_TeamNameLength = 3;
    g_TeamNameChars[0] = 11; // A
    g_TeamNameChars[1] = 12; // B
    g_TeamNameChars[2] = 13; // C
    ASSERT_NO_FATAL_FAILURE(enterFromTitle(harness));
    EXPECT_EQ(menu()->loadOffered, 1);
    EXPECT_EQ(menu()->menuRow, 2) << "the cursor starts on EXIT";
    EXPECT_EQ(menu()->slotMask, 0u);
    harness.Pass(0);
    EXPECT_TRUE(Drawn(harness, PrimKind::Sprite, 0, 20, 56 + 32 * 2, 12, 24)) << "the cursor arrow on EXIT";
    for (int32_t slot = 0; slot < 3; slot++) {
        EXPECT_TRUE(Drawn(harness, PrimKind::Sprite, 1, 72, 216 + 48 * slot)) << "slot number " << slot;
    }

    // SAVE on the empty slot 0: NEW FILE, then the write.
    moveTo(harness, 0);
    press(harness, kPadCross);
    ASSERT_EQ(menu()->actionPhase, kCardPhaseAction);
    EXPECT_EQ(menu()->slotCursor, 0);
    EXPECT_TRUE(Drawn(harness, PrimKind::Sprite, 1, 144, 216)) << "NEW FILE";
    EXPECT_TRUE(Drawn(harness, PrimKind::Tile, 0, 60, 204, 200, 40)) << "the highlight on slot 0";
    press(harness, kPadCross);
    // The frame that shows it and the 60 frames of its countdown.
    EXPECT_EQ(messageFrames(harness, kCardMsgSaved), 61);
    EXPECT_EQ(menu()->actionPhase, kCardPhaseMenu);
    EXPECT_EQ(menu()->menuRow, 2) << "back on EXIT";
    const std::string file = Read(slotFile(0));
    EXPECT_EQ(file.size(), (size_t)kSaveFileBytes);
    EXPECT_TRUE(HeaderCopyValid(file));
    EXPECT_EQ((uint8_t)file[512], 3) << "the team name's length";
    EXPECT_EQ(menu()->slotMask & 7u, 1u);
    EXPECT_EQ(menu()->freeBlocks, 14);
    harness.Pass(0);
    EXPECT_TRUE(Drawn(harness, PrimKind::Sprite, 1, 104, 216)) << "the saved name";

    // Saving again asks first, with No chosen; Yes writes.
    g_GrandPrixSave.moneyOrDirection = 4321;
    moveTo(harness, 0);
    press(harness, kPadCross);
    press(harness, kPadCross);
    EXPECT_EQ(menu()->actionStep, 10);
    EXPECT_EQ(menu()->message, kCardMsgOverwrite + 1) << "Overwrite old file? with No";
    EXPECT_TRUE(Drawn(harness, PrimKind::Sprite, 0, 222, 96, 12, 24)) << "the cursor on No";
    press(harness, kPadLeft);
    EXPECT_EQ(menu()->message, kCardMsgOverwrite + 2);
    press(harness, kPadCross);
    EXPECT_EQ(messageFrames(harness, kCardMsgSaved), 61);

    // LOAD brings the saved money back.
    g_GrandPrixSave.moneyOrDirection = 1;
    moveTo(harness, 1);
    press(harness, kPadCross);
    EXPECT_EQ(menu()->message, kCardMsgSelectLoad + 1);
    EXPECT_TRUE(Drawn(harness, PrimKind::Sprite, 1, 104, 216)) << "a valid slot shows its name, not NO FILE";
    press(harness, kPadCross);
    EXPECT_EQ(messageFrames(harness, kCardMsgLoaded), 61);
    EXPECT_EQ(g_GrandPrixSave.moneyOrDirection, 4321);
    EXPECT_EQ(menu()->lastSlot, 0);

    // EXIT fades back to the front end, which picks up the loaded game.
    ASSERT_EQ(menu()->menuRow, 2);
    press(harness, kPadCross);
    const int32_t passes = harness.RunUntil([] { return g_SceneId == kSceneFrontendEntry; }, 100);
    EXPECT_EQ(g_SceneId, kSceneFrontendEntry);
    EXPECT_LT(passes, 40);
    harness.RunUntil([] { return g_SceneId == kSceneFrontend; }, 5);
    EXPECT_EQ(g_SceneId, kSceneFrontend);
    EXPECT_EQ(harness.errors().find("zorv card menu"), std::string::npos);
}

TEST_F(MemoryCardFlowTest, DamagedFilesAreShownAndRefused)
{
    SaveHeaderRow row{};
    ASSERT_EQ(WriteMemoryCardSaveSlot(0, &row), 1);
    std::ofstream(slotFile(1), std::ios::binary) << std::string(kSaveFileBytes, '\x5A');
    FrontendHarness harness;
    ASSERT_NO_FATAL_FAILURE(enterFromTitle(harness));
    EXPECT_EQ(menu()->slotMask, 0x20001u);
    harness.Pass(0);
    EXPECT_TRUE(Drawn(harness, PrimKind::Sprite, 1, 136, 264)) << "FILE ERROR";
    moveTo(harness, 1);
    press(harness, kPadCross);
    press(harness, kPadDown);
    ASSERT_EQ(menu()->slotCursor, 1);
    press(harness, kPadCross);
    EXPECT_EQ(SoundCueLogLast(), 5);
    EXPECT_EQ(menu()->message, kCardMsgNoFile + 1);
    EXPECT_EQ(menu()->actionStep, 40);
    press(harness, kPadTriangle);
    EXPECT_EQ(menu()->actionPhase, kCardPhaseMenu);
    EXPECT_EQ(Read(slotFile(1)), std::string(kSaveFileBytes, '\x5A')) << "nothing touched the damaged file";
}

// The message box lies inside the 320-wide display: the white frame from
// x 92 to 319 (228 wide, 68 high at y 58), the black face one pixel in at
// the sides and two at the top and bottom (226 x 64 at (93, 60)); nothing
// flat on the screen reaches past x 319.
TEST_F(MemoryCardFlowTest, MessageBoxStaysInsideTheDisplay)
{
    FrontendHarness harness;
    ASSERT_NO_FATAL_FAILURE(enterFromTitle(harness));
    harness.Pass(0);
    EXPECT_TRUE(Drawn(harness, PrimKind::Tile, 0, 92, 58, 228, 68)) << "the white frame";
    EXPECT_TRUE(Drawn(harness, PrimKind::Tile, 0, 93, 60, 226, 64)) << "the black face";
    int32_t tiles = 0;
    for (const DecodedPrim &p : harness.lastFrame()) {
        if (p.kind == PrimKind::Tile) {
            tiles++;
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x + p.w, 320) << "a tile at x " << p.x << ", " << p.w << " wide";
        }
    }
    EXPECT_GE(tiles, 3) << "the box and the background";
}

// A first card whose folder cannot be made (a file in its place) is named
// at start, and the game plays on: the menu lists an empty card, and a
// save to it fails with "Memory card error." for 60 frames.
TEST_F(MemoryCardFlowTest, ASaveToACardThatCannotBeMadeShowsTheError)
{
    zvtest::RemoveTree(card());
    zvtest::WriteFile(card(), "x");
    {
        zvtest::StderrCapture capture;
        ASSERT_EQ(HostInitStorage(), 1);
        EXPECT_EQ(capture.take(), "zorv-port: saves cannot be written to " + card() + ": Not a directory\n");
    }
    FrontendHarness harness;
    ASSERT_NO_FATAL_FAILURE(enterFromTitle(harness));
    EXPECT_EQ(menu()->slotMask, 0u);
    moveTo(harness, 0);
    press(harness, kPadCross);
    ASSERT_EQ(menu()->actionPhase, kCardPhaseAction);
    press(harness, kPadCross);
    EXPECT_EQ(messageFrames(harness, kCardMsgError), 61);
    EXPECT_EQ(Read(card()), "x") << "the file in the card's place untouched";
}

// Course select's entry offers only SAVE and EXIT.
TEST_F(MemoryCardFlowTest, SceneTwentyFourOffersSaveAndExit)
{
    FrontendHarness harness;
    harness.Start(zvtest::FrontendDisc().cuePath);
    harness.Pass(0);
    g_SceneId = kMemoryCardSaveEntryScene;
    ASSERT_NO_FATAL_FAILURE(waitForPage(harness, kCardPageReady));
    EXPECT_EQ(menu()->loadOffered, 0);
    EXPECT_EQ(menu()->menuRow, 0);
    press(harness, kPadDown);
    press(harness, kPadDown);
    EXPECT_EQ(menu()->menuRow, 1) << "EXIT is the second row";
    EXPECT_TRUE(Drawn(harness, PrimKind::Sprite, 0, 36, 88, 28, 24)) << "EXIT under SAVE";
    EXPECT_FALSE(Drawn(harness, PrimKind::Sprite, 0, 36, 88, 36, 24)) << "no LOAD";
    press(harness, kPadCross);
    harness.RunUntil([] { return g_SceneId == kSceneFrontendEntry; }, 100);
    EXPECT_EQ(g_SceneId, kSceneFrontendEntry);
}

// A card that times out shows the no-card page and refuses SAVE; once it
// answers again it is read and ready.
TEST_F(MemoryCardFlowTest, TimeOutShowsNoCardUntilTheCardAnswers)
{
    FrontendHarness harness;
    ASSERT_NO_FATAL_FAILURE(enterFromTitle(harness));
    DeliverEvent(kEventClassCard, kEventSpecTimeout);
    ASSERT_NO_FATAL_FAILURE(waitForPage(harness, kCardPageNoCard));
    harness.Run({{10, 0}});
    EXPECT_EQ(menu()->message, kCardMsgNoCard + 1);
    moveTo(harness, 0);
    const int32_t cues = g_SoundCueLog.count;
    press(harness, kPadCross);
    ASSERT_EQ(g_SoundCueLog.count - cues, 2);
    EXPECT_EQ(g_SoundCueLog.cues[cues % kSoundCueLogSize], 2);
    EXPECT_EQ(SoundCueLogLast(), 5);
    EXPECT_EQ(menu()->actionPhase, kCardPhaseMenu) << "SAVE refused";
    UnDeliverEvent(kEventClassCard, kEventSpecTimeout);
    ASSERT_NO_FATAL_FAILURE(waitForPage(harness, kCardPageReady));
}

// A new card reads as unformatted: SAVE offers formatting, Yes empties the
// card folder.
TEST_F(MemoryCardFlowTest, NewCardIsFormattedOnRequest)
{
    std::ofstream(card() + "/OTHER GAME") << "data";
    FrontendHarness harness;
    ASSERT_NO_FATAL_FAILURE(enterFromTitle(harness));
    DeliverEvent(kEventClassCard, kEventSpecNewCard);
    ASSERT_NO_FATAL_FAILURE(waitForPage(harness, kCardPageUnformatted));
    moveTo(harness, 0);
    press(harness, kPadCross);
    EXPECT_EQ(menu()->message, kCardMsgNewCard + 1);
    press(harness, kPadCross);
    EXPECT_EQ(menu()->message, kCardMsgFormatPrompt + 1) << "No chosen";
    press(harness, kPadLeft);
    EXPECT_EQ(menu()->message, kCardMsgFormatPrompt + 2);
    press(harness, kPadCross);
    harness.RunUntil([] { return menu()->message == kCardMsgFormatted + 1; }, 100);
    EXPECT_EQ(menu()->message, kCardMsgFormatted + 1) << "FORMAT DATA OK!";
    EXPECT_EQ(menu()->actionResult, 1);
    struct stat info;
    EXPECT_NE(stat((card() + "/OTHER GAME").c_str(), &info), 0) << "the card was formatted";
    EXPECT_EQ(stat(card().c_str(), &info), 0) << "the card folder stays";
    UnDeliverEvent(kEventClassCard, kEventSpecNewCard);
    ASSERT_NO_FATAL_FAILURE(waitForPage(harness, kCardPageReady));
    EXPECT_EQ(menu()->freeBlocks, 15);
}

// The slot cursor starts where the last load was made since the menu was
// entered: slot 0 until then, whatever was saved; after slot 2 loads, both
// SAVE and LOAD start on slot 2.
TEST_F(MemoryCardFlowTest, TheCursorStartsOnTheSlotLastLoaded)
{
    FrontendHarness harness;
    ASSERT_NO_FATAL_FAILURE(enterFromTitle(harness));
    // SAVE into slot 2.
    moveTo(harness, 0);
    press(harness, kPadCross);
    EXPECT_EQ(menu()->slotCursor, 0);
    press(harness, kPadDown);
    press(harness, kPadDown);
    ASSERT_EQ(menu()->slotCursor, 2);
    press(harness, kPadCross);
    EXPECT_EQ(messageFrames(harness, kCardMsgSaved), 61);
    moveTo(harness, 1);
    press(harness, kPadCross);
    EXPECT_EQ(menu()->slotCursor, 0) << "a save moves nothing";
    // LOAD slot 2.
    press(harness, kPadDown);
    press(harness, kPadDown);
    ASSERT_EQ(menu()->slotCursor, 2);
    press(harness, kPadCross);
    EXPECT_EQ(messageFrames(harness, kCardMsgLoaded), 61);
    EXPECT_EQ(menu()->lastSlot, 2);
    for (int32_t row : {1, 0}) {
        SCOPED_TRACE(row);
        moveTo(harness, row);
        press(harness, kPadCross);
        ASSERT_EQ(menu()->actionPhase, kCardPhaseAction);
        EXPECT_EQ(menu()->slotCursor, 2);
        harness.Pass(0);
        EXPECT_TRUE(Drawn(harness, PrimKind::Tile, 0, 60, 204 + 48 * 2, 200, 40)) << "the highlight on slot 2";
        press(harness, kPadTriangle);
        ASSERT_EQ(menu()->actionPhase, kCardPhaseMenu);
    }
}

// Fifteen one-block files fill the card (0 blocks free) and none is a
// save: SAVE says "Memory card full." at once, and confirm plays cue 5 and
// gives the left menu back with nothing written.
TEST_F(MemoryCardFlowTest, AFullCardIsReportedAtOnce)
{
    for (int32_t i = 0; i < 15; i++) {
        std::ofstream(card() + "/F" + std::to_string(100 + i), std::ios::binary) << std::string(8192, 'x');
    }
    FrontendHarness harness;
    ASSERT_NO_FATAL_FAILURE(enterFromTitle(harness));
    EXPECT_EQ(menu()->freeBlocks, 0);
    EXPECT_EQ(menu()->slotMask, 0u);
    moveTo(harness, 0);
    press(harness, kPadCross);
    ASSERT_EQ(menu()->actionPhase, kCardPhaseAction);
    EXPECT_EQ(menu()->message, kCardMsgCardFull + 1);
    EXPECT_EQ(menu()->actionStep, 0);
    press(harness, kPadCross);
    EXPECT_EQ(SoundCueLogLast(), 5);
    EXPECT_EQ(menu()->actionPhase, kCardPhaseMenu);
    struct stat info;
    EXPECT_NE(stat(slotFile(0).c_str(), &info), 0) << "nothing written";
}

// A write that fails (a folder in the save's place, so the rename cannot
// land) and a load whose header verifies but whose state block is refused
// (one state byte flipped) show "Memory card error." for 60 frames and go
// back to the left menu; the failed load changes nothing.
TEST_F(MemoryCardFlowTest, AFailedWriteOrLoadShowsTheErrorForSixtyFrames)
{
    zvtest::MakeDirectories(slotFile(0) + "/inside");
    SaveHeaderRow row{};
    ASSERT_EQ(WriteMemoryCardSaveSlot(1, &row), 1);
    std::string bytes = Read(slotFile(1));
    bytes[640 + 100] ^= 0x10;
    std::ofstream(slotFile(1), std::ios::binary) << bytes;
    FrontendHarness harness;
    ASSERT_NO_FATAL_FAILURE(enterFromTitle(harness));
    EXPECT_EQ(menu()->slotMask, 0x2u) << "slot 1's header verifies";
    g_GrandPrixSave.moneyOrDirection = 1234;

    moveTo(harness, 0);
    press(harness, kPadCross);
    ASSERT_EQ(menu()->slotCursor, 0);
    press(harness, kPadCross);
    EXPECT_EQ(messageFrames(harness, kCardMsgError), 61);
    EXPECT_EQ(menu()->actionPhase, kCardPhaseMenu);
    EXPECT_EQ(menu()->menuRow, 2) << "back on EXIT";
    EXPECT_EQ(menu()->slotMask, 0x2u);

    // The play time runs on with the frames: the block's globals and the
    // name are compared.
    const zvtest::SavedGlobals before = zvtest::SavedGlobals::Capture(false);
    const uint8_t nameLength = g_TeamNameLength;
    moveTo(harness, 1);
    press(harness, kPadCross);
    press(harness, kPadDown);
    ASSERT_EQ(menu()->slotCursor, 1);
    press(harness, kPadCross);
    EXPECT_EQ(messageFrames(harness, kCardMsgError), 61);
    EXPECT_EQ(menu()->actionPhase, kCardPhaseMenu);
    EXPECT_TRUE(zvtest::SavedGlobals::Capture(false) == before) << "the failed load changed nothing";
    EXPECT_EQ(g_TeamNameLength, nameLength);
    EXPECT_EQ(g_GrandPrixSave.moneyOrDirection, 1234);
    EXPECT_EQ(menu()->lastSlot, 0);
}

} // namespace
