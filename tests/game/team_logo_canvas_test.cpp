// The logo editor's canvas: the pixel layout, the eight whole-canvas
// transforms over seeded random canvases, and the editor's input step
// driven by tables of pad frames (held, pressed, pressed with repeat).
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/menu/team_logo.h"
#include "game/sound/sound_state.h"

#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <vector>

namespace {

using Canvas = std::vector<uint32_t>;

// Copies the global canvas into a vector, so whole canvases can be compared with == and printed on
// failure.
Canvas CurrentCanvas(void)
{
    return Canvas(g_TeamLogoCanvas, g_TeamLogoCanvas + kTeamLogoWordCount);
}

void SetCanvas(const Canvas &canvas)
{
    // Copies the full size of the global array, so the canvas passed must hold at least
    // kTeamLogoWordCount words.
    memcpy(g_TeamLogoCanvas, canvas.data(), sizeof g_TeamLogoCanvas);
}

Canvas RandomCanvas(uint32_t seed)
{
    // A seeded mt19937 yields the same canvas for a seed on every run, so a failure names a
    // repeatable seed. Each 32-bit draw fills one word, which is eight 4-bit pixels.
    std::mt19937 random(seed);
    Canvas canvas(kTeamLogoWordCount);
    for (uint32_t &word : canvas) {
        word = random();
    }
    return canvas;
}

class TeamLogoCanvasTest : public ::testing::Test {
protected:
    // The canvas and palette are saved and the canvas and pad state cleared, so each test starts
    // blank. TearDown restores both, so later tests see the globals as they were.
    void SetUp() override
    {
        memcpy(m_canvas, g_TeamLogoCanvas, sizeof m_canvas);
        memcpy(m_clut, g_TeamLogoClut, sizeof m_clut);
        memset(g_TeamLogoCanvas, 0, sizeof g_TeamLogoCanvas);
        g_PadHeld = g_PadPressed = g_PadPressedRepeat = 0;
    }
    void TearDown() override
    {
        memcpy(g_TeamLogoCanvas, m_canvas, sizeof m_canvas);
        memcpy(g_TeamLogoClut, m_clut, sizeof m_clut);
        g_PadHeld = g_PadPressed = g_PadPressedRepeat = 0;
    }
    uint32_t m_canvas[kTeamLogoWordCount];
    uint16_t m_clut[kTeamLogoColourCount];
};

TEST_F(TeamLogoCanvasTest, EvenColumnsSitInTheLowNibble)
{
    Canvas canvas(kTeamLogoWordCount);
    // Reading nibbles from the low end gives 1, 2, ..., 8, so x = 0 reads 1 and x = 7 reads 8. A
    // row is 8 words, which makes word 9 row 1, x 8..15.
    canvas[0] = 0x87654321u; // row 0, x 0..7
    canvas[9] = 0x0000000Fu; // row 1, x 8
    // The last word's top nibble is x = 63 of row 63, so it reads 0xA = 10.
    canvas[kTeamLogoWordCount - 1] = 0xA0000000u; // row 63, x 63
    for (int32_t x = 0; x < 8; x++) {
        EXPECT_EQ(TeamLogoPixel(canvas.data(), x, 0), x + 1) << x;
    }
    EXPECT_EQ(TeamLogoPixel(canvas.data(), 8, 1), 15);
    EXPECT_EQ(TeamLogoPixel(canvas.data(), 63, 63), 10);
    Canvas blank(kTeamLogoWordCount);
    SetTeamLogoPixel(blank.data(), 2, 0, 0xA);
    SetTeamLogoPixel(blank.data(), 3, 0, 0x5);
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(blank.data());
    // On a little-endian host, byte 1 of word 0 holds pixels 2 and 3, with the even pixel low: 0xA
    // | 0x5 << 4 = 0x5A.
    EXPECT_EQ(bytes[1], 0x5A) << "pixel 2 low, pixel 3 high";
}

TEST_F(TeamLogoCanvasTest, TransformsUndoEachOther)
{
    // Each list of steps must bring the canvas back. The last case holds because two clockwise
    // turns equal a vertical flip plus a horizontal flip, so the two flips undo the turns.
    const struct {
        const char *what;
        std::vector<void (*)(void)> steps;
    } cases[] = {
        {"four clockwise turns", {RotateTeamLogoCw, RotateTeamLogoCw, RotateTeamLogoCw, RotateTeamLogoCw}},
        {"four counter-clockwise turns",
         {RotateTeamLogoCcw, RotateTeamLogoCcw, RotateTeamLogoCcw, RotateTeamLogoCcw}},
        {"clockwise then counter-clockwise", {RotateTeamLogoCw, RotateTeamLogoCcw}},
        {"two vertical flips", {FlipTeamLogoVertical, FlipTeamLogoVertical}},
        {"two horizontal flips", {FlipTeamLogoHorizontal, FlipTeamLogoHorizontal}},
        {"up then down", {ScrollTeamLogoUp, ScrollTeamLogoDown}},
        {"left then right", {ScrollTeamLogoLeft, ScrollTeamLogoRight}},
        {"two turns are both flips", {RotateTeamLogoCw, RotateTeamLogoCw, FlipTeamLogoVertical,
                                      FlipTeamLogoHorizontal}},
    };
    for (uint32_t seed : {1u, 58u, 4096u}) {
        const Canvas start = RandomCanvas(seed);
        for (const auto &c : cases) {
            SetCanvas(start);
            for (auto step : c.steps) {
                step();
            }
            EXPECT_EQ(CurrentCanvas(), start) << c.what << ", seed " << seed;
        }
        SetCanvas(start);
        RotateTeamLogoCw();
        // If a turn left the canvas unchanged, every undo case above would pass trivially, so the
        // start canvas must actually change.
        EXPECT_NE(CurrentCanvas(), start) << "a random canvas is not symmetric";
    }
}

TEST_F(TeamLogoCanvasTest, ClockwiseTurnMovesAPixelToTheMirroredRow)
{
    const struct {
        int32_t x, y, toX, toY;
    } cases[] = {{0, 0, 63, 0}, {5, 9, 54, 5}, {63, 0, 63, 63}, {63, 63, 0, 63}, {10, 40, 23, 10}};
    for (const auto &c : cases) {
        memset(g_TeamLogoCanvas, 0, sizeof g_TeamLogoCanvas);
        SetTeamLogoPixel(g_TeamLogoCanvas, c.x, c.y, 9);
        RotateTeamLogoCw();
        Canvas expected(kTeamLogoWordCount);
        SetTeamLogoPixel(expected.data(), c.toX, c.toY, 9);
        // The whole canvas is compared, so any stray pixel the turn writes also fails the case.
        EXPECT_EQ(CurrentCanvas(), expected) << c.x << "," << c.y;
    }
}

TEST_F(TeamLogoCanvasTest, ScrollsMoveOneLineAndWrap)
{
    const struct {
        void (*scroll)(void);
        bool column; // marks a column, else a row
        int32_t from, to;
    } cases[] = {
        {ScrollTeamLogoUp, false, 0, 63},   {ScrollTeamLogoUp, false, 20, 19},
        {ScrollTeamLogoDown, false, 63, 0}, {ScrollTeamLogoDown, false, 20, 21},
        {ScrollTeamLogoLeft, true, 0, 63},  {ScrollTeamLogoLeft, true, 33, 32},
        {ScrollTeamLogoRight, true, 63, 0}, {ScrollTeamLogoRight, true, 33, 34},
    };
    for (const auto &c : cases) {
        memset(g_TeamLogoCanvas, 0, sizeof g_TeamLogoCanvas);
        for (int32_t i = 0; i < kTeamLogoSize; i++) {
            // The line gets colours 1 + i % 15, so no pixel is 0 and neighbouring pixels differ;
            // for example, i = 15 gives 1 again and i = 14 gives 15.
            SetTeamLogoPixel(g_TeamLogoCanvas, c.column ? c.from : i, c.column ? i : c.from, 1 + i % 15);
        }
        c.scroll();
        for (int32_t i = 0; i < kTeamLogoSize; i++) {
            const int32_t x = c.column ? c.to : i, y = c.column ? i : c.to;
            ASSERT_EQ(TeamLogoPixel(g_TeamLogoCanvas, x, y), 1 + i % 15) << c.from << "->" << c.to << " at " << i;
            const int32_t ox = c.column ? c.from : i, oy = c.column ? i : c.from;
            // The rest of the canvas is 0, so whatever wraps into the old line must be empty.
            ASSERT_EQ(TeamLogoPixel(g_TeamLogoCanvas, ox, oy), 0) << "the old line is empty";
        }
        EXPECT_EQ(SoundCueLogLast(), 1) << "a scroll plays cue 1";
    }
}

// ---- The editor's input ----

struct PadFrame {
    // These mirror the three pad globals for one update: buttons down, newly pressed, and pressed
    // counting auto-repeat steps.
    uint16_t held, pressed, repeat;
    int32_t count; // frames with these buttons
};

struct EditorSnapshot {
    // Ten int32_t fields with no padding, which lets operator== compare snapshots with memcmp.
    int32_t cursorX, cursorY, scrollX, scrollY, penSize, colour, channel, cursorStyle, colourEdit, paletteOpen;
};

EditorSnapshot Snap(const TeamLogoEditorState &e)
{
    return {e.cursorX, e.cursorY, e.scrollX, e.scrollY, e.penSize, e.colour, e.channel, e.cursorStyle,
            e.colourEdit, e.paletteOpen};
}

bool operator==(const EditorSnapshot &a, const EditorSnapshot &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

std::ostream &operator<<(std::ostream &out, const EditorSnapshot &s)
{
    return out << "cursor (" << s.cursorX << "," << s.cursorY << ") scroll (" << s.scrollX << "," << s.scrollY
               << ") pen " << s.penSize << " colour " << s.colour << " channel " << s.channel << " style "
               << s.cursorStyle << " edit " << s.colourEdit << " palette " << s.paletteOpen;
}

// Runs the frames; the cues they played.
std::vector<int32_t> RunEditor(TeamLogoEditorState *e, const std::vector<PadFrame> &frames)
{
    std::vector<int32_t> cues;
    for (const PadFrame &f : frames) {
        for (int32_t i = 0; i < f.count; i++) {
            g_PadHeld = f.held;
            g_PadPressed = f.pressed;
            g_PadPressedRepeat = f.repeat;
            // The cue log is a ring indexed by its running count, so the entries one update adds
            // are read modulo kSoundCueLogSize, in order.
            const int32_t before = g_SoundCueLog.count;
            UpdateTeamLogoCanvas(e);
            for (int32_t k = before; k < g_SoundCueLog.count; k++) {
                cues.push_back(g_SoundCueLog.cues[k % kSoundCueLogSize]);
            }
        }
    }
    return cues;
}

TeamLogoEditorState Editor(EditorSnapshot s)
{
    // Reset first, so every field the snapshot does not set keeps its reset value.
    // savedCursorStyle 2 and an armed paint button are the same for every case.
    TeamLogoEditorState e{};
    ResetTeamLogoEditor(&e);
    e.cursorX = s.cursorX, e.cursorY = s.cursorY, e.scrollX = s.scrollX, e.scrollY = s.scrollY;
    e.penSize = s.penSize, e.colour = s.colour, e.channel = s.channel, e.cursorStyle = s.cursorStyle;
    e.savedCursorStyle = 2;
    e.colourEdit = s.colourEdit, e.paletteOpen = s.paletteOpen;
    e.paintingArmed = 1;
    return e;
}

constexpr uint16_t kDown = kPadDown, kUp = kPadUp, kRight = kPadRight, kLeft = kPadLeft;

TEST_F(TeamLogoCanvasTest, EditorMovesTheCursorThenTheView)
{
    // Snapshot order is cursor x and y, scroll x and y, pen, colour, channel, cursor style, colour
    // edit, palette open. The clamp case shows the ranges: cursor 40 becomes 31, scroll 50 becomes
    // 32, pen 3 becomes 1, colour 0 becomes 1 and channel 7 becomes 2. The view is therefore 32
    // pixels and scroll + 32 never passes 64.
    const struct {
        const char *what;
        EditorSnapshot start;
        std::vector<PadFrame> frames;
        EditorSnapshot end;
        std::vector<int32_t> cues;
    } cases[] = {
        {"pen 4 at 28 scrolls down to 32 and stops",
         {0, 28, 0, 0, 4, 1, 0, 1, 0, 0},
         {{kDown | kPadL1, 0, 0, 40}},
         {0, 28, 0, 32, 4, 1, 0, 1, 0, 0},
         {}},
        {"pen 4 at 28 scrolls right to 32",
         {28, 0, 30, 0, 4, 1, 0, 1, 0, 0},
         {{kRight | kPadL2, 0, 0, 5}},
         {28, 0, 32, 0, 4, 1, 0, 1, 0, 0},
         {}},
        {"up at the cursor's first row scrolls up to 0",
         {3, 0, 0, 2, 1, 1, 0, 1, 0, 0},
         {{kUp | kPadL1, 0, 0, 5}},
         {3, 0, 0, 0, 1, 1, 0, 1, 0, 0},
         {}},
        {"a plain hold moves on its second and twenty-first frame only",
         {0, 0, 0, 0, 1, 1, 0, 1, 0, 0},
         {{kDown, kDown, kDown, 1}, {kDown, 0, 0, 29}},
         {0, 2, 0, 0, 1, 1, 0, 1, 0, 0},
         {}},
        {"a one-frame tap does not move",
         {5, 5, 0, 0, 1, 1, 0, 1, 0, 0},
         {{kRight, kRight, kRight, 1}, {0, 0, 0, 1}},
         {5, 5, 0, 0, 1, 1, 0, 1, 0, 0},
         {}},
        {"with L1 held every frame moves",
         {0, 0, 0, 0, 1, 1, 0, 1, 0, 0},
         {{kRight | kPadL1, 0, 0, 12}},
         {12, 0, 0, 0, 1, 1, 0, 1, 0, 0},
         {}},
        {"moving while painting plays cue 4 a move",
         {0, 0, 0, 0, 1, 1, 0, 1, 0, 0},
         {{kRight | kPadL1 | kPadSquare, 0, 0, 2}},
         {2, 0, 0, 0, 1, 1, 0, 1, 0, 0},
         {4, 4}},
        {"triangle pulls the cursor back for the bigger pen",
         {30, 30, 0, 0, 2, 1, 0, 1, 0, 0},
         {{kPadTriangle, kPadTriangle, 0, 1}},
         {28, 28, 0, 0, 4, 1, 0, 1, 0, 0},
         {2}},
        {"triangle from pen 4 goes back to pen 1",
         {28, 28, 0, 0, 4, 1, 0, 1, 0, 0},
         {{kPadTriangle, kPadTriangle, 0, 1}},
         {28, 28, 0, 0, 1, 1, 0, 1, 0, 0},
         {2}},
        {"out-of-range values are clamped first",
         {40, -3, 50, -1, 3, 0, 7, 1, 0, 0},
         {{0, 0, 0, 1}},
         {31, 0, 32, 0, 1, 1, 2, 1, 0, 0},
         {}},
    };
    // Each case starts from a fresh editor, and its cues must match in order as well as in number.
    for (const auto &c : cases) {
        TeamLogoEditorState e = Editor(c.start);
        EXPECT_EQ(RunEditor(&e, c.frames), c.cues) << c.what;
        EXPECT_EQ(Snap(e), c.end) << c.what;
    }
}

TEST_F(TeamLogoCanvasTest, PaintAndClearWriteExactlyThePenSquare)
{
    const struct {
        const char *what;
        int32_t penSize, cursorX, cursorY, scrollX, scrollY, armed, fill;
        std::vector<PadFrame> frames;
        int32_t colour; // the square's colour afterwards
        int32_t changed;
        std::vector<int32_t> cues;
    } cases[] = {
        {"circle paints the pen square", 2, 3, 4, 10, 20, 1, 0, {{kPadCircle, kPadCircle, 0, 1}}, 9, 4, {4}},
        {"square clears it", 4, 0, 0, 32, 32, 1, 6, {{kPadSquare, kPadSquare, 0, 1}}, 0, 16, {4}},
        {"a disarmed circle paints nothing", 1, 7, 7, 0, 0, 0, 0, {{kPadCircle, kPadCircle, 0, 3}}, 0, 0, {}},
        {"releasing circle arms it", 1, 7, 7, 0, 0, 0, 0,
         {{kPadCircle, kPadCircle, 0, 1}, {0, 0, 0, 1}, {kPadCircle, kPadCircle, 0, 1}}, 9, 1, {4}},
        {"pen 1 at the far corner", 1, 31, 31, 32, 32, 1, 0, {{kPadCircle, kPadCircle, 0, 1}}, 9, 1, {4}},
    };
    for (const auto &c : cases) {
        for (uint32_t &word : g_TeamLogoCanvas) {
            // Multiplying 0x11111111 by fill puts fill in every nibble; for example, fill 6 gives
            // 0x66666666, every pixel colour 6.
            word = 0x11111111u * (uint32_t)c.fill;
        }
        const Canvas before = CurrentCanvas();
        TeamLogoEditorState e = Editor({c.cursorX, c.cursorY, c.scrollX, c.scrollY, c.penSize, 9, 0, 1, 0, 0});
        e.paintingArmed = c.armed;
        EXPECT_EQ(RunEditor(&e, c.frames), c.cues) << c.what;
        int32_t changed = 0;
        for (int32_t y = 0; y < kTeamLogoSize; y++) {
            for (int32_t x = 0; x < kTeamLogoSize; x++) {
                // The pen square starts at scroll + cursor on each axis; for example, the first
                // case covers x 13..14 and y 24..25.
                const int inSquare = x >= c.scrollX + c.cursorX && x < c.scrollX + c.cursorX + c.penSize &&
                                     y >= c.scrollY + c.cursorY && y < c.scrollY + c.cursorY + c.penSize;
                const int32_t now = TeamLogoPixel(g_TeamLogoCanvas, x, y);
                // Counting changed pixels over the whole canvas catches writes outside the square:
                // pen 2 must change 4 pixels, pen 4 must change 16 and a disarmed press 0.
                changed += now != TeamLogoPixel(before.data(), x, y);
                // The colour is only checked where a change is expected, since the disarmed cases
                // leave the square as it was.
                if (inSquare && c.changed > 0) {
                    EXPECT_EQ(now, c.colour) << c.what << " at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(changed, c.changed) << c.what;
    }
}

TEST_F(TeamLogoCanvasTest, ColourEditChannelsPickAndTheHiddenSwitch)
{
    constexpr uint16_t kAllShoulders = kPadL1 | kPadL2 | kPadR1 | kPadR2;
    const struct {
        const char *what;
        EditorSnapshot start;
        uint16_t colourBefore;
        int32_t pixelUnderCursor;
        std::vector<PadFrame> frames;
        EditorSnapshot end;
        uint16_t colourAfter; // of the start's colour entry
        std::vector<int32_t> cues;
    } cases[] = {
        {"R1 with UP lowers red from 0 to 31 and marks it", {0, 0, 0, 0, 1, 2, 0, 1, 1, 1}, 0x0000, 0,
         {{kPadR1 | kUp, kUp, kUp, 1}}, {0, 0, 0, 0, 1, 2, 0, 1, 1, 1}, 0x801F, {4}},
        {"R2 with DOWN raises blue from 31 to 0", {0, 0, 0, 0, 1, 2, 2, 1, 1, 1}, 0x7C00, 0,
         {{kPadR2 | kDown, kDown, kDown, 1}}, {0, 0, 0, 0, 1, 2, 2, 1, 1, 1}, 0x8000, {4}},
        {"UP alone chooses the channel, wrapping", {0, 0, 0, 0, 1, 2, 0, 1, 1, 1}, 0x1234, 0,
         {{kUp, kUp, kUp, 1}}, {0, 0, 0, 0, 1, 2, 2, 1, 1, 1}, 0x1234, {1}},
        {"without colour edit UP does nothing in the palette", {0, 0, 0, 0, 1, 2, 0, 1, 0, 1}, 0x1234, 0,
         {{kUp, kUp, kUp, 1}}, {0, 0, 0, 0, 1, 2, 0, 1, 0, 1}, 0x1234, {}},
        {"LEFT held steps the colour and wraps to 15", {0, 0, 0, 0, 1, 1, 0, 1, 0, 1}, 0, 0,
         {{kLeft, kLeft, kLeft, 2}}, {0, 0, 0, 0, 1, 15, 0, 1, 0, 1}, 0, {1}},
        {"cross closes the palette", {0, 0, 0, 0, 1, 4, 0, 1, 0, 1}, 0, 0, {{kPadCross, kPadCross, 0, 1}},
         {0, 0, 0, 0, 1, 4, 0, 1, 0, 0}, 0, {2}},
        {"the hidden switch turns colour edit on", {0, 0, 0, 0, 1, 4, 0, 1, 0, 1}, 0, 0,
         {{kAllShoulders | kPadSelect, kPadSelect, 0, 1}}, {0, 0, 0, 0, 1, 4, 0, 2, 1, 1}, 0, {}},
        {"three shoulders are not enough", {0, 0, 0, 0, 1, 4, 0, 1, 0, 1}, 0, 0,
         {{kPadL1 | kPadL2 | kPadR1 | kPadSelect, kPadSelect, 0, 1}}, {0, 0, 0, 0, 1, 4, 0, 1, 0, 1}, 0, {}},
        {"with the palette closed the switch is not read; SELECT cycles the style",
         {0, 0, 0, 0, 1, 4, 0, 1, 1, 0}, 0, 0, {{kAllShoulders | kPadSelect, kPadSelect, 0, 1}},
         {0, 0, 0, 0, 1, 4, 0, 2, 1, 0}, 0, {}},
        {"R2 over colour 0 keeps the colour", {5, 5, 0, 0, 1, 3, 0, 1, 1, 0}, 0, 0,
         {{kPadR2, kPadR2, 0, 1}}, {5, 5, 0, 0, 1, 3, 0, 1, 1, 0}, 0, {4}},
        {"R2 over colour 11 picks it", {5, 5, 0, 0, 1, 3, 0, 1, 1, 0}, 0, 11, {{kPadR2, kPadR2, 0, 1}},
         {5, 5, 0, 0, 1, 11, 0, 1, 1, 0}, 0, {4}},
    };
    for (const auto &c : cases) {
        memset(g_TeamLogoCanvas, 0, sizeof g_TeamLogoCanvas);
        // The pixel under the cursor sits at scroll + cursor. R2 picks its colour unless that
        // colour is 0.
        SetTeamLogoPixel(g_TeamLogoCanvas, c.start.scrollX + c.start.cursorX, c.start.scrollY + c.start.cursorY,
                         c.pixelUnderCursor);
        // Only the start colour's entry is set and checked, so a step applied to the wrong entry
        // shows as colourAfter staying unchanged.
        g_TeamLogoClut[c.start.colour] = c.colourBefore;
        TeamLogoEditorState e = Editor(c.start);
        EXPECT_EQ(RunEditor(&e, c.frames), c.cues) << c.what;
        EXPECT_EQ(Snap(e), c.end) << c.what;
        EXPECT_EQ(g_TeamLogoClut[c.start.colour], c.colourAfter) << c.what;
    }
}

TEST_F(TeamLogoCanvasTest, ColourEditWithR1TransformsTheCanvas)
{
    const Canvas start = RandomCanvas(7);
    const struct {
        const char *what;
        PadFrame frame;
        void (*same)(void);
    } cases[] = {
        {"L1 and UP turn clockwise", {kPadR1 | kPadL1 | kUp, kUp, 0, 1}, RotateTeamLogoCw},
        {"L1 and DOWN flip vertically", {kPadR1 | kPadL1 | kDown, kDown, 0, 1}, FlipTeamLogoVertical},
        {"L1 and LEFT turn counter-clockwise", {kPadR1 | kPadL1 | kLeft, kLeft, 0, 1}, RotateTeamLogoCcw},
        {"L1 and RIGHT flip horizontally", {kPadR1 | kPadL1 | kRight, kRight, 0, 1}, FlipTeamLogoHorizontal},
    };
    for (const auto &c : cases) {
        SetCanvas(start);
        // The expected canvas comes from calling the transform directly on the same start, so the
        // editor's result must equal exactly that one transform and play cue 8.
        c.same();
        const Canvas expected = CurrentCanvas();
        SetCanvas(start);
        TeamLogoEditorState e = Editor({4, 4, 0, 0, 1, 1, 0, 1, 1, 0});
        EXPECT_EQ(RunEditor(&e, {c.frame}), std::vector<int32_t>{8}) << c.what;
        EXPECT_EQ(CurrentCanvas(), expected) << c.what;
        EXPECT_EQ(e.cursorX, 4) << c.what << ": the cursor stays";
    }
    // Without L1 a held direction scrolls the whole canvas on repeat steps.
    SetCanvas(start);
    ScrollTeamLogoDown();
    const Canvas once = CurrentCanvas();
    SetCanvas(start);
    // The cursor must stay at row 4, which shows the held direction moves the canvas and not the
    // cursor.
    TeamLogoEditorState f = Editor({4, 4, 0, 0, 1, 1, 0, 1, 1, 0});
    RunEditor(&f, {{kPadR1 | kDown, kDown, kDown, 2}});
    EXPECT_EQ(CurrentCanvas(), once) << "two frames held: one scroll";
    EXPECT_EQ(f.cursorY, 4);
}

} // namespace
