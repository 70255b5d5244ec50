// The whole program on a builder disc in its window, driven by key presses
// on the X server (XTest) from the title into a new grand prix, past its
// prologue, through car select and customise into design mode and its team
// name screen: the default name is deleted, two letters are typed and the
// screen ends; then the window is closed. The transfer trace shows the
// name's texture cleared and the two glyphs loaded, centred. The keys
// follow the program's own frames and the menu's log line for each screen
// it enters, so a slow machine only takes longer.
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/window/window_test_kit.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

const char kPrologueMarker[] = "kind=load scene=32 "; // the prologue's first load

// START on the title, START on GRAND PRIX, over and over until the
// prologue has begun: a START that only skipped a movie costs one more
// round.
bool StartGrandPrix(zvwin::FrameKeys &keys)
{
    while (!keys.stopped()) {
        if (!keys.Tap(XK_Return, kPrologueMarker) || !keys.WaitFrames(90, kPrologueMarker) ||
            !keys.Tap(XK_Return, kPrologueMarker) || !keys.WaitFrames(60, kPrologueMarker)) {
            break;
        }
    }
    return keys.log().Has(kPrologueMarker);
}

const char kMenuModeMarker[] = "zorv menu: screen 1\n";

// START skips the prologue from its 121st frame; pressed well past that
// (one too early is ignored, and the prologue then ends by itself).
void SkipPrologue(zvwin::FrameKeys &keys)
{
    if (keys.WaitFrames(240, kMenuModeMarker)) {
        keys.Tap(XK_Return, kMenuModeMarker);
    }
}

// The hash the transfer line at reports, "" none.
std::string TransferHash(const std::string &trace, size_t at)
{
    const size_t hash = trace.find("hash=", at);
    const size_t end = trace.find('\n', at);
    return hash == std::string::npos || hash > end ? std::string() : trace.substr(hash + 5, end - hash - 5);
}

// A name glyph's 8 x 8 cell, '#' the ink (colour 1).
const char *const kLetterA[8] = {"..###...", ".#...#..", ".#...#..", ".#####..",
                                 ".#...#..", ".#...#..", ".#...#..", "........"};
const char *const kLetterB[8] = {".####...", ".#...#..", ".#...#..", ".####...",
                                 ".#...#..", ".#...#..", ".####...", "........"};

// The transfer trace's hash of a cell at 4 bits a texel, the left texel in
// the low half of each byte: FNV-1a over the bytes.
std::string GlyphHash(const char *const rows[8])
{
    uint32_t hash = 2166136261u;
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x += 2) {
            const uint32_t byte = (rows[y][x] == '#' ? 1u : 0u) | (rows[y][x + 1] == '#' ? 0x10u : 0u);
            hash = (hash ^ byte) * 16777619u;
        }
    }
    char text[9];
    snprintf(text, sizeof text, "%08x", hash);
    return text;
}

// Course select goes on (CROSS is X); car select's row 1 (customise), its
// row 2 (design mode), the hub's row 1 (team name); there five deletes
// (TRIANGLE is S), DOWN to A and CROSS, RIGHT to B and CROSS, then DOWN,
// DOWN, LEFT, LEFT to the end key and CROSS; done once design mode is back.
bool TypeTeamName(zvwin::FrameKeys &keys)
{
    return keys.TapAfter(kMenuModeMarker, {XK_x}) &&
           keys.TapAfter("zorv menu: screen 4\n", {XK_Down, XK_x}) &&
           keys.TapAfter("zorv menu: screen 5\n", {XK_Down, XK_Down, XK_x}) &&
           keys.TapAfter("zorv menu: screen 6\n", {XK_Down, XK_x}) &&
           keys.TapAfter("zorv menu: screen 9\n", {XK_s, XK_s, XK_s, XK_s, XK_s, XK_Down, XK_x, XK_Right, XK_x,
                                                    XK_Down, XK_Down, XK_Left, XK_Left, XK_x}) &&
           keys.WaitForNext("zorv menu: screen 6\n", 600);
}

TEST(DesignModeProgramTest, TeamNameTypedInTheProgramReachesVideoMemory)
{
    const char *x = getenv("DISPLAY");
    ASSERT_TRUE(x != nullptr && x[0] != '\0') << "needs an X display (scripts/test starts one)";
    zvtest::TempDir dir;
    std::string error;
    const std::string cue = zvwin::BuildProgramDisc(dir.path(), &error);
    ASSERT_FALSE(cue.empty()) << error;
    std::vector<std::string> environment = zvwin::ProgramEnvironment(dir.path(), x);
    zvwin::SkipLeakCheck(&environment);
    environment.push_back("ZORV_GPU_DIGEST=1");
    environment.push_back("ZORV_GPU_VRAM_TRANSFER_TRACE=1");

    bool reached = false;
    // The transfer trace is the subject, not the picture: the classic
    // presentation.
    const zvtest::ChildResult result = zvwin::RunProgramWithKeys(
        dir.path(), cue, environment, {"video.renderer=classic"},
        [](zvwin::FrameKeys &keys) {
            if (!StartGrandPrix(keys)) {
                return false;
            }
            SkipPrologue(keys);
            return TypeTeamName(keys);
        },
        true, &reached);
    // Standard error goes to the diagnostic log once it is open.
    const std::string trace = result.err + zvtest::ReadFile(zvwin::ProgramLogPath(dir.path()));
    const std::string tail = trace.substr(trace.size() > 4000 ? trace.size() - 4000 : 0);
    ASSERT_EQ(result.status, 0) << tail;
    ASSERT_TRUE(reached) << "the keys never got through the team name\n" << tail;
    EXPECT_EQ(trace.find("zorv menu: race with car"), std::string::npos) << "no race was started";
    // The name is loaded when the screen ends: after the screen's line, the
    // area cleared, then A and B centred in it.
    const size_t named = trace.find("zorv menu: screen 9\n");
    ASSERT_NE(named, std::string::npos);
    const size_t cleared = trace.find("rect=642,55,12,8", named);
    ASSERT_NE(cleared, std::string::npos) << "the name area cleared\n" << tail;
    const size_t first = trace.find("rect=646,55,2,8", cleared);
    const size_t second = trace.find("rect=648,55,2,8", cleared);
    ASSERT_NE(first, std::string::npos) << tail;
    ASSERT_NE(second, std::string::npos) << tail;
    EXPECT_EQ(TransferHash(trace, first), GlyphHash(kLetterA)) << "A on the left";
    EXPECT_EQ(TransferHash(trace, second), GlyphHash(kLetterB)) << "B on the right";
    for (const char *other : {"rect=644,55,2,8", "rect=647,55,2,8", "rect=650,55,2,8"}) {
        EXPECT_EQ(trace.find(other, cleared), std::string::npos) << other << ": two letters, centred";
    }
}

} // namespace
