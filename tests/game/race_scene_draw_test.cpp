// The race scene's own drawing: the pause menu at packet level, read back
// through the ordering-table walker, and the intro camera over the
// builder's script, both against values worked by hand.
#include "game/car/car_state.h"
#include "game/camera/game_camera.h"
#include "game/math/game_math.h"
#include "game/race/race_records.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/track/track_events.h"
#include "port/force_feedback.h"
#include "tesk/src/tesk/libgte.h"
#include "tests/game/frame_context_fixture.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string>
#include <vector>

namespace {

using zvtest::Colour;
using zvtest::OtPacket;
using zvtest::UvClut;
using zvtest::Xy;

enum {
    kSpriteRaw = 0x65,    // textured rectangle, unmodulated
    kSpriteShaded = 0x64, // modulated
    kGlyph = 0x75,        // 8 x 8 sprite, unmodulated
    kTile = 0x60,
    kTileTrans = 0x62,
    kQuadShaded = 0x2C,   // textured four-point polygon, modulated
    kMenuClut = 30867,
    kBrightClut = 30924,
};

class RaceOptionMenuFrame : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        m_progress.retriesLeft = 2;
        g_CourseProgress = &m_progress;
        g_SceneTimer = 0;
        ResetRaceOptionMenuAnimation();
    }
    void TearDown() override
    {
        g_CourseProgress = nullptr;
        g_GrandPrixMode = 0;
        FrameContextTest::TearDown();
    }

    // Draws the menu after frames animation steps.
    std::vector<OtPacket> Draw(int32_t grandPrix, int32_t cursor, int32_t frames = 0)
    {
        g_GrandPrixMode = (int16_t)grandPrix;
        for (int32_t i = 0; i < frames; i++) {
            AdvanceRaceOptionMarquee(0);
            AdvanceRaceOptionPulse();
        }
        UseContext(1);
        DrawRaceOptionMenu(cursor);
        return Packets();
    }

    static std::vector<OtPacket> WithCode(const std::vector<OtPacket> &packets, uint32_t code)
    {
        std::vector<OtPacket> out;
        for (const OtPacket &p : packets) {
            if (p.code == code) {
                out.push_back(p);
            }
        }
        return out;
    }
    static int32_t XOf(const OtPacket &p) { return (int16_t)(p.words[1] & 0xFFFF); }
    static int32_t YOf(const OtPacket &p) { return (int16_t)(p.words[1] >> 16); }
    // The x of each glyph on row y, in queuing order.
    static std::vector<int32_t> GlyphXs(const std::vector<OtPacket> &packets, int32_t y)
    {
        std::vector<int32_t> xs;
        for (auto it = packets.rbegin(); it != packets.rend(); ++it) {
            if (it->code == kGlyph && YOf(*it) == y) {
                xs.push_back(XOf(*it));
            }
        }
        return xs;
    }
    static bool HasSprite(const std::vector<OtPacket> &packets, uint32_t code, int32_t x, int32_t y, int32_t w,
                          int32_t h, int32_t u, int32_t v, int32_t clut)
    {
        for (const OtPacket &p : WithCode(packets, code)) {
            if (p.words[1] == Xy(x, y) && p.words[2] == UvClut(u, v, clut) &&
                p.words[3] == ((uint32_t)h << 16 | (uint32_t)w)) {
                return true;
            }
        }
        return false;
    }

    // The port's force-feedback label from x, a glyph for each character
    // but the spaces.
    static std::vector<int32_t> LabelXs(int32_t x)
    {
        char label[16];
        PortForceFeedbackLabel(label, sizeof label);
        std::vector<int32_t> xs;
        for (int32_t i = 0; label[i] != 0; i++) {
            if (label[i] != ' ') {
                xs.push_back(x + 8 * i);
            }
        }
        return xs;
    }

    CourseProgress m_progress{};
};

// Queued into entry 0 only; drawn in reverse: the closing draw mode (page 9)
// first, the emblem, the two dark tiles, ..., the title last (on top).
TEST_F(RaceOptionMenuFrame, LayersAreQueuedIntoEntryZeroTitleOnTop)
{
    const std::vector<OtPacket> packets = Draw(1, 0);
    ASSERT_GE(packets.size(), 4u);
    for (const OtPacket &p : packets) {
        EXPECT_EQ(p.entry, 0);
    }
    EXPECT_EQ(packets[0].words, zvtest::DrawModeWords(9));
    EXPECT_EQ(packets[1].code, (uint32_t)kQuadShaded);
    EXPECT_EQ(packets[2].code, (uint32_t)kTileTrans);
    EXPECT_EQ(packets[3].code, (uint32_t)kTileTrans);
    EXPECT_EQ(packets[2].words, (std::vector<uint32_t>{Colour(kTileTrans, 8, 8, 8), Xy(112, 80), Xy(96, 72)}));
    // The title: 40 x 8 from (216, 56), lit at the first frame (-240 has bit 4).
    EXPECT_EQ(packets.back().words,
              (std::vector<uint32_t>{Colour(kSpriteShaded, 128, 128, 128), Xy(140, 90), UvClut(216, 56, kMenuClut),
                                     8u << 16 | 40u}));
}

// The marquee starts at -240 and 240 quarter pixels: x 100 and 220, the
// spaces not drawn; 100 frames on the first text has run past -623 and
// come back to 240 (at frame 96), so it stands at 224 (x 216) and the
// second at 240 - 400 = -160 (x 120). The title is lit while bit 4 of the
// first position is set: -240 (0x...F10) yes, -244 and 224 (0xE0) no.
TEST_F(RaceOptionMenuFrame, MarqueeTextsRunLeftAndComeBack)
{
    const struct {
        int32_t frames;
        int32_t x0, x1;
        int32_t level;
    } cases[] = {{0, 100, 220, 128}, {1, 99, 219, 64}, {100, 216, 120, 64}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frames);
        ResetRaceOptionMenuAnimation();
        const std::vector<OtPacket> packets = Draw(0, 0, c.frames);
        // "  ZORV VEKAN GE" then "TS YOU GOING!  " at 8 pixels a character.
        std::vector<int32_t> expected;
        const std::string a = "  ZORV VEKAN GE", b = "TS YOU GOING!  ";
        for (size_t i = 0; i < a.size(); i++) {
            if (a[i] != ' ') {
                expected.push_back(c.x0 + 8 * (int32_t)i);
            }
        }
        for (size_t i = 0; i < b.size(); i++) {
            if (b[i] != ' ') {
                expected.push_back(c.x1 + 8 * (int32_t)i);
            }
        }
        EXPECT_EQ(GlyphXs(packets, 138), expected);
        EXPECT_EQ(packets.back().words[0], Colour(kSpriteShaded, c.level, c.level, c.level));
    }
}

TEST_F(RaceOptionMenuFrame, PairFollowsTheSceneFramesLowBits)
{
    const char *expected[4][2] = {{"  ZORV VEKAN GE", "TS YOU GOING!  "},
                                  {"  ZORV VEKAN GE", "TS YOU GOING!  "},
                                  {"   KICK BACK AN", "D CHILL OUT!   "},
                                  {"     SLASH THOS", "E RECORDS!     "}};
    for (int32_t frame = 4; frame < 8; frame++) {
        const RaceOptionMarquee m = AdvanceRaceOptionMarquee(frame);
        EXPECT_STREQ(m.text[0], expected[frame & 3][0]);
        EXPECT_STREQ(m.text[1], expected[frame & 3][1]);
    }
}

// The marquee's window clips it: drawn before the texts, a draw area of
// (114, 138) 92 x 12 in this frame's half (context 1: 240 lower); the
// whole screen again after them.
TEST_F(RaceOptionMenuFrame, MarqueeIsClippedToItsWindow)
{
    const std::vector<OtPacket> packets = Draw(0, 0);
    std::vector<uint32_t> areas;
    for (const OtPacket &p : packets) {
        if (p.code == 0xE3) {
            areas.push_back(p.words[0]);
            areas.push_back(p.words[1]);
        }
    }
    const uint32_t window[2] = {0xE3000000u | (378u << 10) | 114u, 0xE4000000u | (389u << 10) | 205u};
    const uint32_t screen[2] = {0xE3000000u | (240u << 10), 0xE4000000u | (479u << 10) | 319u};
    EXPECT_EQ(areas, (std::vector<uint32_t>{window[0], window[1], screen[0], screen[1]}));
}

// Grand prix: resume, quit or retire, the retries line with its digit
// (2 retries: u 16) and the force-feedback label on row 122; other modes:
// resume, restart, quit and the label on row 130.
TEST_F(RaceOptionMenuFrame, ItemsOfEachMode)
{
    const std::vector<OtPacket> gp = Draw(1, 0);
    EXPECT_TRUE(HasSprite(gp, kSpriteRaw, 136, 106, 48, 8, 208, 16, kMenuClut));
    EXPECT_TRUE(HasSprite(gp, kSpriteRaw, 136, 114, 48, 8, 160, 40, kMenuClut));
    EXPECT_TRUE(HasSprite(gp, kSpriteRaw, 132, 130, 48, 8, 208, 40, kMenuClut));
    EXPECT_TRUE(HasSprite(gp, kSpriteRaw, 184, 130, 8, 8, 16, 0, kBrightClut));
    EXPECT_TRUE(HasSprite(gp, kSpriteRaw, 120, 130, 8, 8, 216, 8, kBrightClut));
    EXPECT_TRUE(HasSprite(gp, kSpriteRaw, 192, 130, 8, 8, 232, 8, kBrightClut));
    EXPECT_EQ(GlyphXs(gp, 122), LabelXs(132));

    m_progress.retriesLeft = 9; // shown as 5
    const std::vector<OtPacket> many = Draw(1, 0);
    EXPECT_TRUE(HasSprite(many, kSpriteRaw, 184, 130, 8, 8, 40, 0, kBrightClut));

    const std::vector<OtPacket> other = Draw(0, 0);
    EXPECT_TRUE(HasSprite(other, kSpriteRaw, 136, 106, 48, 8, 208, 16, kMenuClut));
    EXPECT_TRUE(HasSprite(other, kSpriteRaw, 133, 114, 56, 8, 160, 64, kMenuClut));
    EXPECT_TRUE(HasSprite(other, kSpriteRaw, 144, 122, 40, 8, 216, 64, kMenuClut));
    EXPECT_FALSE(HasSprite(other, kSpriteRaw, 184, 130, 8, 8, 40, 0, kBrightClut));
    EXPECT_EQ(GlyphXs(other, 130), LabelXs(132));
}

// The cursor frame: four yellow tiles round row min(cursor, last); a
// negative cursor stands on row 0.
TEST_F(RaceOptionMenuFrame, CursorFrameFollowsTheRow)
{
    const struct {
        int32_t grandPrix, cursor, y;
    } cases[] = {{0, 0, 104}, {0, 3, 128}, {0, 9, 128}, {1, 3, 120}, {1, -4, 104}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cursor);
        const std::vector<OtPacket> tiles = WithCode(Draw(c.grandPrix, c.cursor), kTile);
        ASSERT_EQ(tiles.size(), 4u);
        const uint32_t yellow = Colour(kTile, 255, 255, 0);
        // Drawing order is the reverse of queuing: right, left, bottom, top.
        EXPECT_EQ(tiles[3].words, (std::vector<uint32_t>{yellow, Xy(128, c.y), Xy(64, 1)}));
        EXPECT_EQ(tiles[2].words, (std::vector<uint32_t>{yellow, Xy(128, c.y + 9), Xy(64, 1)}));
        EXPECT_EQ(tiles[1].words, (std::vector<uint32_t>{yellow, Xy(128, c.y), Xy(1, 9)}));
        EXPECT_EQ(tiles[0].words, (std::vector<uint32_t>{yellow, Xy(191, c.y), Xy(1, 9)}));
    }
}

// The emblem turns 32 a frame: at p = 0, w = 44; at p = 1,056 (33 frames)
// rcos is about -201, w = -201 x 44 / 4096 = -2 toward zero, and the
// corners swap sides (the picture mirrors).
TEST_F(RaceOptionMenuFrame, EmblemCornersTurn)
{
    const struct {
        int32_t frames, w;
    } cases[] = {{0, 44}, {33, -2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frames);
        ResetRaceOptionMenuAnimation();
        const std::vector<OtPacket> quads = WithCode(Draw(0, 0, c.frames), kQuadShaded);
        ASSERT_EQ(quads.size(), 1u);
        const std::vector<uint32_t> &w = quads[0].words;
        EXPECT_EQ(w[0], Colour(kQuadShaded, 96, 96, 96));
        EXPECT_EQ(w[1], Xy(160 - c.w, 88));
        EXPECT_EQ(w[2], UvClut(168, 168, 30795));
        EXPECT_EQ(w[3], Xy(160 + c.w, 88));
        EXPECT_EQ(w[4] & 0xFFFF, 255u | 168u << 8);
        EXPECT_EQ(w[4] >> 16, 9u);
        EXPECT_EQ(w[5], Xy(160 - c.w, 144));
        EXPECT_EQ(w[7], Xy(160 + c.w, 144));
        EXPECT_EQ(w[8] & 0xFFFF, 255u | 224u << 8);
    }
    EXPECT_EQ(RaceOptionEmblemHalfWidth(2048), -44);
    EXPECT_EQ(RaceOptionEmblemHalfWidth(1024), 0);
}

// ---- Intro camera ----

class RaceIntroCameraTest : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        m_oval = TrackOvalBuild(TrackOvalRivalRaceSpec());
        ASSERT_TRUE(InstallTrackEventData(m_oval.events.data(), m_oval.events.size()));
        g_RaceSeries = 0;
        m_car = CarState{};
        m_car.x = 1500;
        m_car.y = 0;
        m_car.z = -2048;
        m_car.heading = 1024;
        m_car.pitch = 5;
        m_car.roll = -7;
        UseContext(1);
    }
    void TearDown() override
    {
        InstallTrackEventData(nullptr, 0);
        FrameContextTest::TearDown();
    }

    // Where the camera should stand: key k eased toward key k + 1 with the
    // counter at c of the key's duration.
    void ExpectEased(int32_t k, int32_t counter)
    {
        const OvalIntroKey &key = m_oval.introKeys[k], &next = m_oval.introKeys[k + 1];
        const int32_t h = counter * 1024 / key.duration;
        const int32_t c = rcos(h);
        EXPECT_EQ(m_camera.x, key.x + (int32_t)((int64_t)(next.x - key.x) * c / 4096));
        EXPECT_EQ(m_camera.y, key.y + (int32_t)((int64_t)(next.y - key.y) * c / 4096));
        EXPECT_EQ(m_camera.z, key.z + (int32_t)((int64_t)(next.z - key.z) * c / 4096));
        // It looks 4096 / 128 = 32 ahead of the car along heading 1024 (+x).
        const int32_t dx = m_car.x + 32 - m_camera.x, dz = m_car.z - m_camera.z;
        EXPECT_EQ(m_camera.yaw, 1024 - Atan2(dx, dz));
        EXPECT_EQ(m_camera.pitch, 1024 - Atan2(m_car.y - 28 - m_camera.y, CameraHorizontalDistance12(dx, dz)));
        EXPECT_EQ(m_camera.roll, 0);
    }

    TrackOvalBuilt m_oval;
    CarState m_car{};
    GameCamera m_camera{};
};

// The builder's keys: (x -/+ 800, z -/+ 800) round the line's point, moves
// of 30, 30 and 20 frames taken at frames 30, 60 and 80, a last key of 10.
TEST_F(RaceIntroCameraTest, KeysEaseTowardTheNextAndTheLastSitsInTheCar)
{
    RunRaceIntroCamera(&m_camera, &m_car, 1);
    ExpectEased(0, 29); // taken with 30, one frame spent
    RunRaceIntroCamera(&m_camera, &m_car, 2);
    ExpectEased(0, 28);
    for (int32_t frame = 3; frame <= 29; frame++) {
        RunRaceIntroCamera(&m_camera, &m_car, frame);
    }
    ExpectEased(0, 1); // frame f leaves 30 - f
    RunRaceIntroCamera(&m_camera, &m_car, 30); // key 1 taken
    ExpectEased(1, 29);
    for (int32_t frame = 31; frame <= 79; frame++) {
        RunRaceIntroCamera(&m_camera, &m_car, frame);
    }
    ExpectEased(2, 0); // key 2 taken at 60 with 20: spent at 79, at the last key's place
    // Frame 80: the last key, counter 10 - 1 = 9: fade 26 x 9 = 234, the
    // camera in the car 28 above it with its rotation.
    UseContext(1);
    RunRaceIntroCamera(&m_camera, &m_car, 80);
    EXPECT_EQ(m_camera.x, 1500);
    EXPECT_EQ(m_camera.y, -28);
    EXPECT_EQ(m_camera.z, -2048);
    EXPECT_EQ(m_camera.yaw, 1024);
    EXPECT_EQ(m_camera.pitch, 5);
    EXPECT_EQ(m_camera.roll, -7);
    std::vector<OtPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1].words[0], Colour(0x62, 234, 234, 234));
    for (int32_t frame = 81; frame <= 89; frame++) {
        UseContext(1);
        RunRaceIntroCamera(&m_camera, &m_car, frame);
    }
    packets = Packets();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1].words[0], Colour(0x62, 0, 0, 0)) << "the counter has run out at frame 89";
}

// Keys 40,000 apart on x: the move is kept whole, so the camera eases from
// 0 toward 40,000 and never the other way. At frame 15 the counter is 15 of
// 30: h = 512, rcos 2,896, x = 40,000 x 2,896 / 4,096 = 28,281. At frame 29
// (counter 1, h 34, rcos above 4,089) x is above 39,900.
TEST_F(RaceIntroCameraTest, KeysFortyThousandApartMoveTheWholeWay)
{
    uint8_t *script = m_oval.events.data() + (g_RaceIntroCameraScript - m_oval.events.data());
    const int32_t xs[2] = {0, 40000};
    for (int32_t k = 0; k < 2; k++) {
        uint8_t *x = script + 4 + 20 * k;
        for (int32_t i = 0; i < 4; i++) {
            x[i] = (uint8_t)((uint32_t)xs[k] >> (8 * i));
        }
    }
    int32_t before = 0;
    for (int32_t frame = 1; frame <= 29; frame++) {
        RunRaceIntroCamera(&m_camera, &m_car, frame);
        EXPECT_GE(m_camera.x, before) << frame;
        EXPECT_LE(m_camera.x, 40000) << frame;
        before = m_camera.x;
        if (frame == 15) {
            EXPECT_EQ(m_camera.x, 28281);
        }
    }
    EXPECT_GT(m_camera.x, 39900);
}

// Without a script, and from frame 90 on, the normal camera of view 0: in
// the car.
TEST_F(RaceIntroCameraTest, WithoutAScriptTheNormalCameraRuns)
{
    for (int32_t frame : {90, 1}) {
        SCOPED_TRACE(frame);
        if (frame == 1) {
            InstallTrackEventData(nullptr, 0);
        }
        GameCamera normal{};
        UpdateCamera(&normal, 0, &m_car);
        m_camera = GameCamera{};
        RunRaceIntroCamera(&m_camera, &m_car, frame);
        EXPECT_EQ(m_camera.x, normal.x);
        EXPECT_EQ(m_camera.y, normal.y);
        EXPECT_EQ(m_camera.z, normal.z);
        EXPECT_EQ(m_camera.yaw, normal.yaw);
    }
}

} // namespace
