// The 2D toolkit's builders and drawers at packet level: what each queues,
// read back through the ordering-table walker in drawing order, against GP0
// words written out from the packet layouts by hand.
#include "game/draw/draw_2d.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tests/game/frame_context_fixture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using zvtest::Colour;
using zvtest::DrawModeWords;
using zvtest::OtPacket;
using zvtest::UvClut;
using zvtest::Xy;

// Adds nothing to the frame-context fixture; the tests lean on its UseContext, Start and Packets
// helpers, where Packets() walks table 0 and Packets(1) walks table 1.
class Draw2dTest : public zvtest::FrameContextTest {};

// Bit 1 of the command byte in the first word: clearing it gives the opaque command, e.g. 0x66 to
// 0x64 for the first sprite row or 0x52 to 0x50 for the gradient line.
constexpr uint32_t kSemiBit = 0x02000000;

// A drawer called with its mode argument (flags or blend): the primitive's
// words when it is semi-transparent.
struct DrawerCase {
    const char *name;
    // Wraps one drawer with all its other arguments fixed, so the loop passes only the table entry
    // and the mode value.
    std::function<void(PacketTag *, int32_t)> draw;
    int32_t modeValue; // queues a draw-mode primitive with this page word
    int32_t noMode;    // queues the primitive alone, opaque
    // Expected words with the semi-transparency bit set; the opaque expectation is derived from
    // them by clearing kSemiBit in the first word.
    std::vector<uint32_t> semiWords;
};

TEST_F(Draw2dTest, ADrawModeQueuedAfterItsPrimitiveIsDrawnFirstAndBit7OrMinusOneLeaveItOut)
{
    // Sprites and polygons take flags, where 128 or 0xFF (bit 7 set) means no draw mode; lines and
    // the solid rect take a blend, where -1 means none and 0 is still queued as page 0. The two
    // sprite rows differ in the two arguments after the colour: 580 then 0 gives clut 0x7F40 and
    // command 0x66, 0 then 1 gives clut 0x7800 and 0x67. The polyline ends with the GPU's
    // 0x55555555 terminator word, and the gradient line's second colour word has a zero command
    // byte.
    const DrawerCase cases[] = {
        {"DrawSprite",
         [](PacketTag *e, int32_t f) { DrawSprite(e, 10, 20, 16, 8, 32, 48, 0x11, 0x22, 0x33, 580, 0, 1, f); }, 5, 128,
         {Colour(0x66, 0x11, 0x22, 0x33), Xy(10, 20), UvClut(32, 48, 0x7F40), Xy(16, 8)}},
        {"DrawSprite unmodulated",
         [](PacketTag *e, int32_t f) { DrawSprite(e, -4, 7, 4, 4, 0, 255, 1, 2, 3, 0, 1, 1, f); }, 91, 0xFF,
         {Colour(0x67, 1, 2, 3), Xy(-4, 7), UvClut(0, 255, 0x7800), Xy(4, 4)}},
        {"DrawFlatTriangle",
         [](PacketTag *e, int32_t f) { DrawFlatTriangle(e, 1, 2, 3, 4, 5, 6, 0x11, 0x22, 0x33, 1, f); }, 5, 128,
         {Colour(0x22, 0x11, 0x22, 0x33), Xy(1, 2), Xy(3, 4), Xy(5, 6)}},
        {"DrawFlatQuad",
         [](PacketTag *e, int32_t f) { DrawFlatQuad(e, 1, 2, 3, 4, 5, 6, 7, 8, 0x11, 0x22, 0x33, 1, f); }, 5, 128,
         {Colour(0x2A, 0x11, 0x22, 0x33), Xy(1, 2), Xy(3, 4), Xy(5, 6), Xy(7, 8)}},
        {"DrawSolidRect",
         [](PacketTag *e, int32_t b) { DrawSolidRect(e, 10, 20, 30, 40, 0x11, 0x22, 0x33, b); }, 0, -1,
         {Colour(0x62, 0x11, 0x22, 0x33), Xy(10, 20), Xy(30, 40)}},
        {"DrawLine", [](PacketTag *e, int32_t b) { DrawLine(e, 0, 1, 300, 200, 0x11, 0x22, 0x33, b); }, 0, -1,
         {Colour(0x42, 0x11, 0x22, 0x33), Xy(0, 1), Xy(300, 200)}},
        {"DrawPolyLine3",
         [](PacketTag *e, int32_t b) { DrawPolyLine3(e, 0, 1, 2, 3, 4, 5, 0x11, 0x22, 0x33, b); }, 41, -1,
         {Colour(0x4A, 0x11, 0x22, 0x33), Xy(0, 1), Xy(2, 3), Xy(4, 5), 0x55555555}},
        {"DrawGradientLine",
         [](PacketTag *e, int32_t b) { DrawGradientLine(e, 0, 1, 2, 3, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, b); }, 73,
         -1, {Colour(0x52, 0x11, 0x22, 0x33), Xy(0, 1), Colour(0, 0x44, 0x55, 0x66), Xy(2, 3)}},
    };
    for (const DrawerCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each half starts on a new context-1 frame, so Packets sees only that call's primitives
        // and Start() marks where the call began writing.
        UseContext(1);
        // Entry 3 of the current table, so the entry checks show both primitives linked at the
        // entry the drawer was given.
        PacketTag *entry = &g_RenderState.currentOt[3];
        c.draw(entry, c.modeValue);
        std::vector<OtPacket> packets = Packets();
        ASSERT_EQ(packets.size(), 2u);
        // The mode primitive is queued after the drawer's own primitive but linked ahead of it at
        // the same entry, so the walker meets it first and its page applies to the primitive.
        EXPECT_EQ(packets[0].entry, 3);
        EXPECT_EQ(packets[0].words, DrawModeWords((uint32_t)c.modeValue));
        EXPECT_EQ(packets[1].entry, 3);
        EXPECT_EQ(packets[1].words, c.semiWords);

        UseContext(1);
        // With bit-7 flags or blend -1 no mode primitive is queued and the primitive keeps the
        // semi-transparency bit clear.
        c.draw(entry, c.noMode);
        packets = Packets();
        ASSERT_EQ(packets.size(), 1u);
        std::vector<uint32_t> opaque = c.semiWords;
        opaque[0] &= ~kSemiBit;
        EXPECT_EQ(packets[0].words, opaque);
        // Only the opaque call's space is measured: up to four words take 32 bytes of the packet
        // area, while the five-word flat quad and polyline take 40.
        EXPECT_EQ(g_RenderState.primWrite - Start(), (ptrdiff_t)(packets[0].words.size() <= 4 ? 32 : 40));
    }
}

TEST_F(Draw2dTest, TheBuildersQueueAtTheirAddressAndReturnThePlacePastIt)
{
    struct Case {
        const char *name;
        // Each builder is handed an explicit write address and returns the address just past what
        // it wrote.
        std::function<uint8_t *(PacketTag *, uint8_t *)> queue;
        std::vector<uint32_t> words;
        // Bytes the builder takes; 32 for every row here.
        ptrdiff_t bytes;
    };
    // Tile and sprite builders come in pairs differing only in the semi-transparency bit
    // (0x60/0x62, 0x65/0x67); the shaded sprite uses 0x64 with its last argument copied into all
    // three channels; QueueDrawModePrim writes page 0x1FF with bit 9 added, 0x3FF, then a zero E2
    // word. For the area, top-left is (5, 6 + 240) and bottom-right (5 + 100 - 1, 6 + 50 - 1 +
    // 240) = (104, 295), both inclusive.
    const Case cases[] = {
        {"AddTilePrim", [](PacketTag *e, uint8_t *at) { return AddTilePrim(e, at, 1, 2, 3, 4, 5, 6, 7); },
         {Colour(0x60, 5, 6, 7), Xy(1, 2), Xy(3, 4)}, 32},
        {"GameQueueTileTrans", [](PacketTag *e, uint8_t *at) { return GameQueueTileTrans(e, at, 1, 2, 3, 4, 5, 6, 7); },
         {Colour(0x62, 5, 6, 7), Xy(1, 2), Xy(3, 4)}, 32},
        {"GameQueueSprite",
         [](PacketTag *e, uint8_t *at) { return GameQueueSprite(e, at, 1, 2, 3, 4, 5, 6, 0x7F82); },
         {Colour(0x65, 0, 0, 0), Xy(1, 2), UvClut(5, 6, 0x7F82), Xy(3, 4)}, 32},
        {"GameQueueSpriteTrans",
         [](PacketTag *e, uint8_t *at) { return GameQueueSpriteTrans(e, at, 1, 2, 3, 4, 5, 6, 0x7F82); },
         {Colour(0x67, 0, 0, 0), Xy(1, 2), UvClut(5, 6, 0x7F82), Xy(3, 4)}, 32},
        {"GameQueueShadedSprite",
         [](PacketTag *e, uint8_t *at) { return GameQueueShadedSprite(e, at, 100, 236, 124, 24, 128, 0, 0x3F97, 77); },
         {Colour(0x64, 77, 77, 77), Xy(100, 236), UvClut(128, 0, 0x3F97), Xy(124, 24)}, 32},
        {"GameQueueLine", [](PacketTag *e, uint8_t *at) { return GameQueueLine(e, at, -1, -2, 3, 4, 5, 6, 7); },
         {Colour(0x40, 5, 6, 7), Xy(-1, -2), Xy(3, 4)}, 32},
        {"QueueDrawModePrim", [](PacketTag *e, uint8_t *at) { return QueueDrawModePrim(e, at, 0x1FF); },
         {0xE10003FF, 0xE2000000}, 32},
        // Context 1 draws into the lower half: 240 rows down.
        {"QueueDrawAreaPrim", [](PacketTag *e, uint8_t *at) { return QueueDrawAreaPrim(e, at, 5, 6, 100, 50); },
         {0xE3000000 | 246 << 10 | 5, 0xE4000000 | 295 << 10 | 104}, 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UseContext(1);
        // Sixty-four bytes past the start, so the returned and linked addresses can be told apart
        // from primWrite, which must stay at Start().
        uint8_t *at = Start() + 64;
        // Linked into table 1 at entry 2, which Packets(1) walks below.
        EXPECT_EQ(c.queue(&g_DrawBuffer->ot1[2], at), at + c.bytes);
        EXPECT_EQ(g_RenderState.primWrite, Start()); // the caller keeps the pointer
        const std::vector<OtPacket> packets = Packets(1);
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].address, at);
        EXPECT_EQ(packets[0].entry, 2);
        EXPECT_EQ(packets[0].words, c.words);
    }

    // The drawing area of context 0 stays where it is given.
    UseContext(0);
    QueueDrawAreaPrim(&g_DrawBuffer->ot0[0], Start(), 5, 6, 100, 50);
    const std::vector<OtPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 1u);
    // The same rectangle without the shift: bottom row 6 + 50 - 1 = 55, right column 5 + 100 - 1 =
    // 104.
    EXPECT_EQ(packets[0].words, (std::vector<uint32_t>{0xE3000000 | 6 << 10 | 5, 0xE4000000 | 55 << 10 | 104}));
}

TEST_F(Draw2dTest, TheShadowedTileIsABlackPanelOverAWhiteOne)
{
    uint8_t *at = Start();
    // Two 32-byte tiles of a fixed size: white 196 by 32 at the given corner, then black 194 by 28
    // inset one pixel across and two down, leaving a one-pixel white edge at the sides and
    // two-pixel edges at top and bottom.
    EXPECT_EQ(DrawShadowedTile(&g_DrawBuffer->ot0[0], at, 62, 100), at + 64);
    const std::vector<OtPacket> packets = Packets();
    // The white tile is walked first, so the black one is drawn over it.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].words, (std::vector<uint32_t>{Colour(0x60, 255, 255, 255), Xy(62, 100), Xy(196, 32)}));
    EXPECT_EQ(packets[1].words, (std::vector<uint32_t>{Colour(0x60, 0, 0, 0), Xy(63, 102), Xy(194, 28)}));
}

TEST_F(Draw2dTest, TexturedRectanglesMirrorOnANegativeSize)
{
    struct Case {
        int32_t x, y, w, h, u, v;
        int32_t right, bottom;         // the far corner on screen
        // Texture coordinates at the quad's left and right columns and its top and bottom rows.
        int32_t uLeft, uRight, vTop, vBottom;
    };
    // A positive size puts the far corner at x + w, y + h, here (26, 28), with u running 100 to
    // 116. A negative height mirrors rows as width does columns: h = -8 gives bottom 27 and v from
    // 57 down to 50, and -1 by -1 collapses to one point.
    const Case cases[] = {
        {10, 20, 16, 8, 100, 50, 26, 28, 100, 116, 50, 58},
        // w = -16: 15 pixels, the texture from u + 15 down to u.
        {10, 20, -16, 8, 100, 50, 25, 28, 115, 100, 50, 58},
        {10, 20, 16, -8, 100, 50, 26, 27, 100, 116, 57, 50},
        {10, 20, -1, -1, 100, 50, 10, 20, 100, 100, 50, 50},
        // u + w wraps at 8 bits; w is read as 16 bits (0x1FFF0 is -16).
        {0, 0, 10, 4, 250, 0, 10, 4, 250, 4, 0, 4},
        {0, 0, 0x1FFF0, 4, 0, 0, 15, 4, 15, 0, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "w " << c.w << " h " << c.h);
        UseContext(1);
        // The page word 0x11D follows the clut 0x7F40, and 96 shades all three channels.
        GameQueueShadedTexturedRect(&g_DrawBuffer->ot0[0], Start(), c.x, c.y, c.w, c.h, c.u, c.v, 0x7F40, 0x11D,
                                    96);
        const std::vector<OtPacket> packets = Packets();
        ASSERT_EQ(packets.size(), 1u);
        // Command 0x2C; the first UV word carries the clut, the second the page, and the last two
        // have zero high halves.
        const std::vector<uint32_t> words = {
            Colour(0x2C, 96, 96, 96),
            Xy(c.x, c.y), UvClut(c.uLeft, c.vTop, 0x7F40),
            Xy(c.right, c.y), UvClut(c.uRight, c.vTop, 0x11D),
            Xy(c.x, c.bottom), UvClut(c.uLeft, c.vBottom, 0),
            Xy(c.right, c.bottom), UvClut(c.uRight, c.vBottom, 0),
        };
        EXPECT_EQ(packets[0].words, words);
    }
}

TEST_F(Draw2dTest, TheTexturedQuadCarriesItsPageAndNeverADrawMode)
{
    PacketTag *entry = &g_RenderState.currentOt[0];
    // After the colour come clut index, one argument that sets command bit 0, one that sets bit 1,
    // and the page: 18, 0, 1, 41 give 0x2E, clut 0x7812 and page 41.
    GameDrawTexturedQuad(entry, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 0x40, 0x50, 0x60, 18, 0, 1,
                         41);
    GameDrawTexturedQuad(entry, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 0x40, 0x50, 0x60, 21, 1, 0,
                         9);
    const std::vector<OtPacket> packets = Packets();
    // Only two packets: no draw-mode primitive is queued for the semi-transparent quad, whose page
    // travels in its second UV word instead.
    ASSERT_EQ(packets.size(), 2u);
    // Linked last, drawn first: the second quad, unmodulated and opaque.
    EXPECT_EQ(packets[0].words, (std::vector<uint32_t>{Colour(0x2D, 0x40, 0x50, 0x60), Xy(1, 2),
                                                       UvClut(10, 11, 0x7841), Xy(3, 4), UvClut(12, 13, 9), Xy(5, 6),
                                                       UvClut(14, 15, 0), Xy(7, 8), UvClut(16, 17, 0)}));
    EXPECT_EQ(packets[1].words[0], Colour(0x2E, 0x40, 0x50, 0x60));
    EXPECT_EQ(packets[1].words[2], UvClut(10, 11, 0x7812));
    EXPECT_EQ(packets[1].words[4], UvClut(12, 13, 41));
}

TEST_F(Draw2dTest, ClutIndicesCountTwentyToAVideoMemoryRowFrom480)
{
    const struct {
        int32_t index;
        uint16_t word;
    } cases[] = {{0, 0x7800}, {19, 0x7813}, {20, 0x7840}, {21, 0x7841}, {580, 0x7F40}, {602, 0x7F82}, {639, 0x7FD3}};
    for (const auto &c : cases) {
        EXPECT_EQ(Draw2dClutWord(c.index), c.word) << c.index;
    }
}

// The outline (10, 20, 30, 12): right column 39, bottom row 31.
const std::vector<std::vector<uint32_t>> kOutlineLinesDrawn = {
    // Queued top, top + 1, left, right, bottom, bottom - 1: drawn in reverse.
    {Xy(10, 30), Xy(39, 30)}, {Xy(10, 31), Xy(39, 31)}, {Xy(39, 22), Xy(39, 29)},
    {Xy(10, 22), Xy(10, 29)}, {Xy(10, 21), Xy(39, 21)}, {Xy(10, 20), Xy(39, 20)},
};

TEST_F(Draw2dTest, TheOutlineIsSixLinesEachBlendedOnItsOwn)
{
    PacketTag *entry = &g_RenderState.currentOt[0];
    // Blend -1 gives six opaque 0x40 lines and no mode primitives; the sides run from row 22 to 29
    // so they do not overlap the doubled top and bottom rows.
    DrawRectOutline(entry, 10, 20, 30, 12, 0, 200, 0, -1);
    std::vector<OtPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 6u);
    for (size_t i = 0; i < 6; i++) {
        const std::vector<uint32_t> words = {Colour(0x40, 0, 200, 0), kOutlineLinesDrawn[i][0],
                                             kOutlineLinesDrawn[i][1]};
        EXPECT_EQ(packets[i].words, words) << i;
    }

    UseContext(1);
    // With blend 41 each line gets its own mode primitive, queued after it and so walked just
    // before it: twelve packets alternating mode and 0x42 line.
    DrawRectOutline(entry, 10, 20, 30, 12, 0, 200, 0, 41);
    packets = Packets();
    ASSERT_EQ(packets.size(), 12u);
    for (size_t i = 0; i < 6; i++) {
        EXPECT_EQ(packets[2 * i].words, DrawModeWords(41)) << i;
        const std::vector<uint32_t> words = {Colour(0x42, 0, 200, 0), kOutlineLinesDrawn[i][0],
                                             kOutlineLinesDrawn[i][1]};
        EXPECT_EQ(packets[2 * i + 1].words, words) << i;
    }
}

TEST_F(Draw2dTest, TheClipRectangleIsCutTo320By480OrLeftOut)
{
    // The inclusive edges are x, y clamped up to 0 and x + w - 1, y + h - 1 clamped down to 319
    // and 479; nothing is queued when no width or height is left or the rectangle lies wholly off
    // the 320 by 480 area.
    const struct {
        int32_t x, y, w, h;
        bool queued;
        int32_t left, top, right, bottom; // inclusive
    } cases[] = {
        {-10, -10, 20, 20, true, 0, 0, 9, 9},
        {320, 0, 10, 10, false, 0, 0, 0, 0},
        {0, 480, 10, 10, false, 0, 0, 0, 0},
        {0, 0, 0, 10, false, 0, 0, 0, 0},
        {0, 0, 10, -1, false, 0, 0, 0, 0},
        {-20, 0, 20, 10, false, 0, 0, 0, 0}, // ends at x 0
        {0, -5, 10, 5, false, 0, 0, 0, 0},
        {310, 470, 50, 50, true, 310, 470, 319, 479},
        {319, 479, 1, 1, true, 319, 479, 319, 479},
        {0, 0, 320, 480, true, 0, 0, 319, 479},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.w << ", " << c.h);
        UseContext(1); // no 240-row shift: the clip serves the 480-line display
        SetDrawClipRect(&g_RenderState, &g_RenderState.currentOt[1], c.x, c.y, c.w, c.h);
        const std::vector<OtPacket> packets = Packets();
        if (!c.queued) {
            EXPECT_TRUE(packets.empty());
            // A rejected rectangle also leaves the packet write pointer where it was.
            EXPECT_EQ(g_RenderState.primWrite, Start());
            continue;
        }
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].entry, 1);
        EXPECT_EQ(packets[0].words, (std::vector<uint32_t>{0xE3000000u | (uint32_t)c.top << 10 | (uint32_t)c.left,
                                                           0xE4000000u | (uint32_t)c.bottom << 10 |
                                                               (uint32_t)c.right}));
        // A kept rectangle takes 32 bytes, like the other area primitives.
        EXPECT_EQ(g_RenderState.primWrite, Start() + 32);
    }
}

TEST_F(Draw2dTest, FadesClampTheirLevelAndAlwaysGoOnTopOfTable0)
{
    // Levels clamp to 0..255 and fill all three channels of a semi-transparent 0x62 tile from (0,
    // 0), 320 by 240 or, for the 480 variant, 320 by 480; the page argument goes into a mode
    // primitive walked before it.
    const struct {
        int32_t level, page;
        bool tall;
        uint32_t colour, size;
    } cases[] = {
        {-5, 73, false, Colour(0x62, 0, 0, 0), Xy(320, 240)},
        {300, 41, false, Colour(0x62, 255, 255, 255), Xy(320, 240)},
        {128, 41, true, Colour(0x62, 128, 128, 128), Xy(320, 480)},
        {255, 73, true, Colour(0x62, 255, 255, 255), Xy(320, 480)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        UseContext(1);
        g_RenderState.currentOt = g_DrawBuffer->ot1; // as in the mirror pass: fades still go to table 0
        if (c.tall) {
            DrawFullscreenFadeTile480(c.level, c.page);
        } else {
            DrawFullscreenFadeTile(c.level, c.page);
        }
        // Table 1, which currentOt points at, stays empty.
        EXPECT_TRUE(Packets(1).empty());
        const std::vector<OtPacket> packets = Packets();
        ASSERT_EQ(packets.size(), 2u);
        // Both the mode and the tile land at entry 0 of table 0.
        EXPECT_EQ(packets[0].entry, 0);
        EXPECT_EQ(packets[0].words, DrawModeWords((uint32_t)c.page));
        EXPECT_EQ(packets[1].words, (std::vector<uint32_t>{c.colour, Xy(0, 0), c.size}));
    }
}

TEST_F(Draw2dTest, ASpriteFromAHudDescriptorIsFilledButNotLinked)
{
    // The descriptors differ in their ninth field, which sets the semi-transparency bit: 0 gives
    // 0x65 and 1 gives 0x67.
    const HudSpriteDesc descs[2] = {
        {240, 56, 8, 8, 88, 64, 30924, 0, 0, 0},
        {244, 12, 72, 16, 0, 24, 30729, 0, 1, 0},
    };
    const uint32_t codes[2] = {0x65, 0x67};
    for (int i = 0; i < 2; i++) {
        SpritePacket sprite;
        // Filled with 0xEE so every checked word must come from the builder, and next set to a
        // known value to show the link is left alone.
        memset(&sprite, 0xEE, sizeof sprite);
        sprite.tag.next = 0x1234560;
        BuildSpriteFromDesc(&sprite, &descs[i]);
        EXPECT_EQ(sprite.tag.next, 0x1234560u);
        // Only the low byte of count is checked: four words follow the tag.
        EXPECT_EQ(sprite.tag.count & 0xFF, 4u);
        uint32_t words[4];
        memcpy(words, (const uint8_t *)&sprite + sizeof(PacketTag), sizeof words);
        EXPECT_EQ(words[0] >> 24, codes[i]);
        EXPECT_EQ(words[1], Xy(descs[i].x, descs[i].y));
        // The descriptor's clut goes into the word as it stands, not through Draw2dClutWord.
        EXPECT_EQ(words[2], UvClut((uint32_t)descs[i].u, (uint32_t)descs[i].v, descs[i].clut));
        EXPECT_EQ(words[3], Xy(descs[i].w, descs[i].h));
    }
    // Nothing is linked into table 0 and the packet area is untouched.
    EXPECT_TRUE(Packets().empty());
    EXPECT_EQ(g_RenderState.primWrite, Start());
}

// Digits of GameDrawNumber as the walker shows them: position and cell.
struct Digit {
    // x is the digit's screen column and u the texture column of its cell.
    int32_t x, u;
};

TEST_F(Draw2dTest, NumbersDrawTheirSignificantDigits)
{
    // Without flags, cells are 6 by 12 at v 0. Flag 1 gives 8 by 16 cells at v 24 and flag 4 gives
    // 8 by 16 cells at v 220, winning over flag 1. Flag 2 right-aligns in a ten-digit field and
    // flag 8 moves everything to entry 1. The cell column is digit × width: 907 large gives 72, 0,
    // 56, and a right-aligned large 5 sits at 100 + 9 × 8 = 172. Zero still draws one digit.
    const struct {
        const char *name;
        int32_t flags;
        uint32_t value;
        int32_t w, h, v, entry;
        std::vector<Digit> digits; // in queuing order
    } cases[] = {
        {"zero", 0, 0, 6, 12, 0, 0, {{100, 0}}},
        {"all ten", 0, 4294967295u, 6, 12, 0, 0,
         {{100, 24}, {106, 12}, {112, 54}, {118, 24}, {124, 54}, {130, 36}, {136, 42}, {142, 12}, {148, 54},
          {154, 30}}},
        // Right-aligned 42: where the last two of ten digits go.
        {"42 right-aligned", 2, 42, 6, 12, 0, 0, {{148, 24}, {154, 12}}},
        {"large", 1, 907, 8, 16, 24, 0, {{100, 72}, {108, 0}, {116, 56}}},
        {"second large", 4, 31, 8, 16, 220, 0, {{100, 24}, {108, 8}}},
        {"second large wins", 5, 31, 8, 16, 220, 0, {{100, 24}, {108, 8}}},
        {"large right-aligned in entry 1", 1 | 2 | 8, 5, 8, 16, 24, 1, {{172, 40}}},
        {"a billion", 8, 1000000000u, 6, 12, 0, 1,
         {{100, 6}, {106, 0}, {112, 0}, {118, 0}, {124, 0}, {130, 0}, {136, 0}, {142, 0}, {148, 0}, {154, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UseContext(1);
        // Returns the digit count; 0x80, 0x70, 0x60 modulates every digit and clut index 580 gives
        // 0x7F40.
        EXPECT_EQ(GameDrawNumber(100, 50, c.flags, c.value, 0x80, 0x70, 0x60, 580, 32), (int32_t)c.digits.size());
        const std::vector<OtPacket> packets = Packets();
        ASSERT_EQ(packets.size(), c.digits.size() + 1);
        EXPECT_EQ(packets[0].entry, c.entry);
        // One mode primitive with page 59 serves the whole number and is walked first at the same
        // entry.
        EXPECT_EQ(packets[0].words, DrawModeWords(59));
        for (size_t i = 0; i < c.digits.size(); i++) {
            const Digit &d = c.digits[c.digits.size() - 1 - i]; // drawn in reverse
            const std::vector<uint32_t> words = {Colour(0x66, 0x80, 0x70, 0x60), Xy(d.x, 50),
                                                 UvClut((uint32_t)d.u, (uint32_t)c.v, 0x7F40), Xy(c.w, c.h)};
            EXPECT_EQ(packets[i + 1].entry, c.entry);
            EXPECT_EQ(packets[i + 1].words, words) << i;
        }
    }
}

} // namespace
