// The track environment on the oval's data: the day-to-night script seen
// through the geometry unit's far colour and fog registers, zones and the
// car lighting they ask for, placed sounds and race cues as the sound
// runtime is asked for them. Expected values are worked by hand from the
// rules and the builder's listed data.
#include "data/le_read.h"
#include "data/track_pack.h"
#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/sound/effect_voices.h"
#include "game/sound/sound_state.h"
#include "game/sound/track_ambience.h"
#include "game/track/env_script.h"
#include "game/track/environment.h"
#include "game/track/track_events.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "game/track/track_world.h"
#include "tesk/src/tesk/libgte.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/track_environment_builder.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

class EnvironmentTest : public testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        oval_ = TrackOvalBuild(TrackOvalSpec{});
        palette_ = TrackOvalEnvPalette();
        ASSERT_EQ(SetEnvironmentScript(oval_.envScript.data(), oval_.envScript.size()), 1);
        ASSERT_EQ(InstallTrackPoints(oval_.road.data(), oval_.road.size()), 1);
        ASSERT_EQ(InstallTrackEventData(oval_.events.data(), oval_.events.size()), 1);
        g_EnvPaletteTable = palette_.data();
        g_GrandPrixClass = 1;
    }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        UninstallTrackData();
        g_EnvPaletteTable = nullptr;
        g_EnvironmentColors = EnvironmentColors{};
        g_EnvironmentMode = g_EnvironmentModePrev = g_EnvLerpFrame = g_EnvLerpDuration = 0;
        g_IsEnvironmentMode4 = 0;
        g_FogNear = 0;
        g_GrandPrixClass = 0;
        g_CourseIndex = 0;
        g_RaceSeries = 0;
        g_MirrorMode = 0;
        g_LapCount = 0;
        g_RaceCueFlags = 0;
        g_WrongWayTimer = 0;
        g_PlayerCar = CarState{};
        ResetAudioVoiceState();
    }
    TrackOvalBuilt oval_;
    std::vector<uint8_t> palette_;
};

struct Rgb {
    int32_t r, g, b;
};

Rgb Current(int32_t slot)
{
    const EnvColor &c = g_EnvironmentColors.slot[slot].current;
    return {c.r, c.g, c.b};
}

Rgb CueRgb(int32_t cue, int32_t slot)
{
    uint8_t c[4];
    OvalEnvCueColor(cue, slot, c);
    return {c[0], c[1], c[2]};
}

bool operator==(const Rgb &a, const Rgb &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

void PrintTo(const Rgb &c, std::ostream *os)
{
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The far colour the geometry unit holds, back in 8 bits.
Rgb FarColorRegisters()
{
    return {Tesk_GteCtrlRead(kGteCtrlFarColor) / 16, Tesk_GteCtrlRead(kGteCtrlFarColor + 1) / 16,
            Tesk_GteCtrlRead(kGteCtrlFarColor + 2) / 16};
}

// The ambience channels (voices 8 and 9) after a stereo cue request of
// (cue, left, right): idle for silence, else the cue's programs at the
// volumes scaled by the cue's own volume.
void ExpectStereoCue(int32_t cue, int32_t left, int32_t right)
{
    const SoundEffectCue &row = g_SoundModes[cue];
    for (int32_t channel = 0; channel < 2; channel++) {
        const SoundVoiceRecord &c = g_MusicChannels[channel];
        if (left == 0 && right == 0) {
            EXPECT_EQ(c.program, -1) << "channel " << channel;
            continue;
        }
        EXPECT_EQ(c.program, channel == 0 ? row.program1 : row.program2) << "channel " << channel;
        EXPECT_EQ(c.volumeLeft, left * row.volume / 128) << "channel " << channel;
        EXPECT_EQ(c.volumeRight, right * row.volume / 128) << "channel " << channel;
    }
}

// The script: cue 0 at 0 (mode 0, blend 0 taken as 1), cue 1 at 200 (mode 2,
// blend -5 taken as 32767), cue 2 at 400 (mode 4, blend 50, far colour
// 128s); 600 frames.
TEST_F(EnvironmentTest, SeekBlendsFromTheCueBeforeTowardTheCueInEffect)
{
    struct Case {
        const char *name;
        int32_t frame;
        int32_t clockAfter; // the single update moves the clock on
        Rgb far;
        int32_t mode, lerp, fog, active;
    };
    // Frame 420: 20 frames into cue 2, one update makes 21; f = 21 x 4096 /
    // 50 = 1720; far colour from cue 1's (100, 90, 60) to 128s:
    // 100 + (28 x 1720 >> 12) = 111, 90 + (38 x 1720 >> 12) = 105,
    // 60 + (68 x 1720 >> 12) = 88.
    const Case cases[] = {
        {"inside the first cue: from the last cue's colours", 100, 101, {10, 20, 30}, 0, 1, 6000, 1},
        {"a cue's exact start", 200, 201, {10, 20, 30}, 2, 1, 32767, 1},
        {"part-way through a blend", 420, 421, {111, 105, 88}, 4, 21, 6000, 1},
        {"a blend that ended on the neutral far colour", 450, 451, {128, 128, 128}, 4, 50, 6000, 0},
        {"a negative frame", -100, 501, {128, 128, 128}, 4, 50, 6000, 0},
        {"the last frame wraps the clock", 599, 0, {128, 128, 128}, 4, 50, 6000, 0},
        {"frames beyond the length", 1300, 101, {10, 20, 30}, 0, 1, 6000, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SeekEnvironmentScript(c.frame);
        EXPECT_EQ(g_EnvScriptClock, c.clockAfter);
        EXPECT_EQ(Current(0), c.far);
        EXPECT_EQ(FarColorRegisters(), c.far);
        EXPECT_EQ(g_EnvironmentMode, c.mode);
        EXPECT_EQ(g_IsEnvironmentMode4, c.mode == 4 ? 1 : 0);
        EXPECT_EQ(g_EnvLerpFrame, c.lerp);
        EXPECT_EQ(g_FogNear, c.fog);
        EXPECT_EQ(Tesk_GteCtrlRead(kGteCtrlDQA), -c.fog);
        EXPECT_EQ(Tesk_GteCtrlRead(kGteCtrlDQB), 0x1400000);
        EXPECT_EQ(g_EnvironmentColors.active, c.active);
        EXPECT_EQ(g_EnvScriptEnabled, 1);
    }
}

TEST_F(EnvironmentTest, TheCourseChoosesWhichGroundBandBlends)
{
    // Seek 100: the slots start from cue 2's colours and blend fully to cue
    // 0's; the band the course does not use keeps cue 2's.
    for (int32_t course : {0, 2, 6, 8}) {
        SCOPED_TRACE(course);
        g_CourseIndex = course;
        SeekEnvironmentScript(100);
        const bool ownBand = course == 2 || course == 6;
        for (int32_t slot = 0; slot < kEnvColorSlots; slot++) {
            const bool blended = slot <= 4 || (ownBand ? slot == 5 || slot == 6 : slot == 7 || slot == 8);
            EXPECT_EQ(Current(slot), CueRgb(blended ? 0 : 2, slot)) << "slot " << slot;
            // The reserved byte is carried from the colour the seek started on.
            uint8_t before[4];
            OvalEnvCueColor(2, slot, before);
            EXPECT_EQ(g_EnvironmentColors.slot[slot].current.reserved, before[3]) << "slot " << slot;
        }
    }
}

TEST_F(EnvironmentTest, FogOpensInModeTwoAndClosesAgainStepByStep)
{
    SeekEnvironmentScript(0);
    ASSERT_EQ(g_EnvScriptClock, 1);
    for (int32_t i = 0; i < 199; i++) {
        UpdateEnvironment();
        ASSERT_EQ(g_FogNear, 6000);
    }
    ASSERT_EQ(g_EnvScriptClock, 200);
    // From cue 1 on, + 250 a frame: 32,500 after 106 steps, 32,750 after
    // 107, then clamped to 32,767.
    for (int32_t k = 1; k <= 200; k++) {
        UpdateEnvironment();
        const int32_t expected = k <= 107 ? 6000 + 250 * k : 32767;
        ASSERT_EQ(g_FogNear, expected) << "frame " << k << " of cue 1";
        ASSERT_EQ(Tesk_GteCtrlRead(kGteCtrlDQA), -expected);
    }
    EXPECT_EQ(g_EnvironmentMode, 2);
    // Cue 2 takes over at clock 400: 32,517, then - 250 a frame until its
    // 50-frame blend ends on the neutral far colour; from then on the script
    // is inactive and the fog holds at 32,767 - 250 x 50 = 20,267.
    UpdateEnvironment();
    EXPECT_EQ(g_EnvironmentMode, 4);
    EXPECT_EQ(g_FogNear, 32517);
    for (int32_t j = 2; j <= 200; j++) {
        UpdateEnvironment();
        const int32_t expected = j <= 50 ? 32767 - 250 * j : 20267;
        ASSERT_EQ(g_FogNear, expected) << "frame " << j << " of cue 2";
    }
    EXPECT_EQ(g_EnvironmentColors.active, 0);
    // Cue 0 at the wrap: - 250 a frame down to 6,267 after 56 steps, 6,017
    // after 57, then 6,000.
    for (int32_t m = 1; m <= 70; m++) {
        UpdateEnvironment();
        const int32_t expected = m <= 57 ? 20267 - 250 * m : 6000;
        ASSERT_EQ(g_FogNear, expected) << "frame " << m << " of cue 0";
        ASSERT_EQ(Tesk_GteCtrlRead(kGteCtrlDQA), -expected);
    }
}

TEST_F(EnvironmentTest, ANewCueStartsItsBlendFromWhereTheColoursAre)
{
    SeekEnvironmentScript(598); // cue 2, blend over
    ASSERT_EQ(g_EnvironmentColors.active, 0);
    UpdateEnvironment(); // clock 599 -> 0: inactive, nothing blends
    EXPECT_EQ(g_EnvScriptClock, 0);
    EXPECT_EQ(Current(0), (Rgb{128, 128, 128}));
    UpdateEnvironment(); // clock 0: cue 0 with its one-frame blend
    EXPECT_EQ(g_EnvScriptClock, 1);
    EXPECT_EQ(g_EnvironmentModePrev, 4);
    EXPECT_EQ(g_EnvironmentMode, 0);
    EXPECT_EQ(g_EnvLerpFrame, 1);
    EXPECT_EQ(g_EnvLerpDuration, 1);
    EXPECT_EQ(g_EnvironmentColors.active, 1);
    EXPECT_EQ(g_EnvironmentColors.slot[3].from.r, CueRgb(2, 3).r);
    EXPECT_EQ(Current(0), CueRgb(0, 0));
    EXPECT_EQ(FarColorRegisters(), CueRgb(0, 0));
}

TEST_F(EnvironmentTest, TheScriptStandsStillInTheTopClassesAndWithoutAScript)
{
    g_GrandPrixClass = 5;
    SeekEnvironmentScript(420);
    EXPECT_EQ(g_EnvScriptEnabled, 0);
    EXPECT_EQ(g_EnvScriptClock, 421);
    const Rgb held = Current(0);
    UpdateEnvironment();
    EXPECT_EQ(g_EnvScriptClock, 421);
    EXPECT_EQ(Current(0), held);

    g_GrandPrixClass = 1;
    const uint8_t broken[8] = {};
    ASSERT_EQ(SetEnvironmentScript(broken, sizeof(broken)), 0);
    g_EnvScriptClock = 77;
    SeekEnvironmentScript(300);
    EXPECT_EQ(g_EnvScriptClock, 0);
    EXPECT_EQ(g_EnvScriptEnabled, 0);
    UpdateEnvironment();
    EXPECT_EQ(g_EnvScriptClock, 0);
}

// Zones on the oval: [300, 500] kind 0 reverb 11, [1000, 1400] kind 2
// reverb 22, [2000, 3000] kind 0xFFFD reverb 33, [3500, 4500] kind 0x8002
// reverb 44, [5000, 6000] kind 5 reverb 55.
TEST_F(EnvironmentTest, ZonesRampInAndOutByKind)
{
    struct Case {
        int32_t position;
        TrackZoneEffect expected;
    };
    const Case cases[] = {
        {300, {0, 0, 0, 0}},       // the start itself is outside
        {301, {1, 0, 11, 3}},      // entering
        {450, {150, 0, 11, 3}},    // shorter than 256: only ramps up
        {499, {199, 0, 11, 3}},
        {500, {0, 0, 0, 0}},       // the end is outside
        {1200, {0, 1, 22, 0}},     // reverb only
        {2100, {100, 1, 33, 0}},
        {2500, {256, 1, 33, 0}},
        {2900, {256, 1, 33, 0}},   // held while leaving
        {3600, {256, 32766, 44, 0}},
        {5100, {100, 5, 55, 0}},
        {5950, {50, 5, 55, 0}},    // leaving
        {7000, {0, 0, 0, 0}},
    };
    for (int32_t series : {0, 1}) {
        g_RaceSeries = series;
        for (const Case &c : cases) {
            const int32_t position = series == 0 ? c.position : oval_.lapLength - c.position;
            SCOPED_TRACE(testing::Message() << "series " << series << " position " << c.position);
            const TrackZoneEffect e = GetTrackZoneEffect(position);
            EXPECT_EQ(e.weight, c.expected.weight);
            EXPECT_EQ(e.mode, c.expected.mode);
            EXPECT_EQ(e.reverb, c.expected.reverb);
            EXPECT_EQ(e.tachometerMode, c.expected.tachometerMode);
        }
    }
    g_RaceSeries = 0;
    std::vector<uint8_t> events = oval_.events;
    LeWrite16(events.data() + kTrackZoneTable + 3 * kTrackZoneSize + 8, 0x8000);
    ASSERT_EQ(InstallTrackEventData(events.data(), events.size()), 1);
    EXPECT_EQ(GetTrackZoneEffect(3600).mode, 32767) << "0x8000 negated does not fit";
    UninstallTrackData();
    const TrackZoneEffect none = GetTrackZoneEffect(2500);
    EXPECT_EQ(none.weight | none.mode | none.reverb | none.tachometerMode, 0);
}

// The colour matrix as the geometry unit holds it, row by row.
GteMatrix ColorRegisters()
{
    GteMatrix m = {};
    int16_t e[9];
    for (int32_t w = 0; w < 4; w++) {
        const uint32_t word = (uint32_t)Tesk_GteCtrlRead(kGteCtrlColor + w);
        e[2 * w] = (int16_t)(word & 0xFFFF);
        e[2 * w + 1] = (int16_t)(word >> 16);
    }
    e[8] = (int16_t)Tesk_GteCtrlRead(kGteCtrlColor + 4);
    for (int32_t i = 0; i < 9; i++) {
        m.m[i / 3][i % 3] = e[i];
    }
    return m;
}

void ExpectRows(const GteMatrix &m, const int16_t (&rows)[3][3])
{
    for (int32_t r = 0; r < 3; r++) {
        for (int32_t c = 0; c < 3; c++) {
            EXPECT_EQ(m.m[r][c], rows[r][c]) << "element " << r << ", " << c;
        }
    }
}

TEST_F(EnvironmentTest, ZoneLightingDarkensOrTintsFromTheSceneMatrices)
{
    InitTrackLighting();
    ExpectRows(ColorRegisters(), {{819, 0, 192}, {819, 0, 192}, {819, 0, 192}});
    EXPECT_EQ(Tesk_GteCtrlRead(kGteCtrlBackColor), 32 * 16);
    EXPECT_EQ(Tesk_GteCtrlRead(kGteCtrlFarColor + 1), 128 * 16);
    EXPECT_EQ(Tesk_GteCtrlRead(kGteCtrlDQA), -6000);
    EXPECT_EQ((int16_t)(Tesk_GteCtrlRead(kGteCtrlLight) >> 16), -6144);

    const GteMatrix light0 = {{{4096, 0, -4096}, {0, 0, 0}, {1000, -1000, 2000}}, {0, 0, 0}};
    // Darkening, weight 256: c = 256 - 192 = 64; 819 x 64 / 256 = 204.
    GteMatrix light = light0;
    ApplyZoneLighting(256, 1, &light);
    ExpectRows(ColorRegisters(), {{204, 0, 48}, {204, 0, 48}, {204, 0, 48}});
    ExpectRows(light, {{4096, 0, -4096}, {0, 0, 0}, {1000, -1000, 2000}});
    // Weights beyond the range are held to 0..256.
    ApplyZoneLighting(300, 1, &light);
    ExpectRows(ColorRegisters(), {{204, 0, 48}, {204, 0, 48}, {204, 0, 48}});
    ApplyZoneLighting(-5, 1, &light);
    ExpectRows(ColorRegisters(), {{819, 0, 192}, {819, 0, 192}, {819, 0, 192}});
    // Warm tint, weight 128: row 1 x 192 / 256, row 2 x (256 - 96) / 256;
    // light e x 128 / 256 + 128 x track / 256.
    ApplyZoneLighting(128, 0, &light);
    ExpectRows(ColorRegisters(), {{819, 0, 192}, {614, 0, 144}, {511, 0, 120}});
    ExpectRows(light, {{3584, -3072, 1024}, {3547, -3547, -3547}, {-3047, -4047, -2547}});
    RestoreColorMatrix();
    ExpectRows(ColorRegisters(), {{819, 0, 192}, {819, 0, 192}, {819, 0, 192}});
}

// Zone ambience on the oval: [500, 2500] fades in, [3000, 5000] fades out,
// [5500, 6200] both, [9200, 9800] neither.
TEST_F(EnvironmentTest, ZoneAmbienceFadesAtTheMarkedEnds)
{
    struct Case {
        int32_t classIndex, position, cue, volume;
    };
    const Case cases[] = {
        {1, 500, 0, 0},   {1, 600, 0, 12},  {1, 1500, 0, 96}, {1, 4500, 0, 60}, {1, 3100, 0, 96},
        {1, 5600, 0, 12}, {1, 6150, 0, 78}, {1, 9500, 0, 96}, {1, 7000, 0, 0},  {3, 1500, 1, 96},
        {0, 1500, 0, 0},  {5, 1500, 0, 0},  {8, 1500, 1, 96},
    };
    for (int32_t series : {0, 1}) {
        g_RaceSeries = series;
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "series " << series << " class " << c.classIndex << " at "
                                            << c.position);
            g_GrandPrixClass = c.classIndex;
            ResetAudioVoiceState();
            UpdateZoneAmbience(series == 0 ? c.position : oval_.lapLength - c.position);
            ExpectStereoCue(c.cue, c.volume, c.volume);
        }
    }
}

// Point sources: [6500, 7500] fades 200 in and 300 out, source (2000,
// -1500), kind 1 (cue 2); [8000, 9000] without fades at (-400, 1500), kind
// 7 (cue 3). A camera due +x of the source with yaw 0 hears it at
// rsin(2048 - 3072) = -4096: pan = -(f - D).
TEST_F(EnvironmentTest, PointAmbiencePansTowardTheSource)
{
    struct Case {
        const char *name;
        int32_t position, cameraX, cameraZ, mirror;
        int32_t cue, left, right;
    };
    const Case cases[] = {
        // f = 100 x 48 / 200 = 24, base 56, range 1536; D = sqrt(128^2) / 64 = 2.
        {"fading in, source to the west", 6600, 2128, -1500, 0, 2, 78, 34},
        {"the same, mirrored", 6600, 2128, -1500, 1, 2, 34, 78},
        {"source straight ahead", 6600, 2000, -1372, 0, 2, 56, 56},
        // f = 48, base 80, range 3072; D = 500 x 64 >> 11 = 15.
        {"full level", 7000, 3000, -1500, 0, 2, 113, 47},
        {"fading out, out of range", 7400, 4000, -1500, 0, 2, 48, 48},
        {"the start: level 0", 6500, 2000, -1500, 0, 3, 0, 0},
        {"second source, far away", 8500, 5000, 5000, 0, 3, 80, 80},
        {"between sources", 7700, 0, 0, 0, 3, 0, 0},
    };
    for (int32_t series : {0, 1}) {
        g_RaceSeries = series;
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", series " << series);
            g_MirrorMode = c.mirror;
            ResetAudioVoiceState();
            GameCamera camera = {};
            camera.x = c.cameraX;
            camera.z = c.cameraZ;
            UpdatePointAmbience(&camera, series == 0 ? c.position : oval_.lapLength - c.position);
            ExpectStereoCue(c.cue, c.left, c.right);
        }
    }
    // A first record starting at -1 ends the list: the second is not tried.
    g_RaceSeries = 0;
    g_MirrorMode = 0;
    std::vector<uint8_t> events = oval_.events;
    LeWrite32(events.data() + kTrackPointAmbience, 0xFFFFFFFFu);
    ASSERT_EQ(InstallTrackEventData(events.data(), events.size()), 1);
    SetStereoSoundCue(3, 50, 50);
    GameCamera camera = {};
    UpdatePointAmbience(&camera, 8500);
    ExpectStereoCue(3, 0, 0);
}

// Sound ranges by section: 2..4 positive side, 8..10 negative, 14..16 both,
// 20..22 silent. The player drives point 0 (heading 0) at speed 2555, so h
// is a fifth of the lateral excess (toward zero); yaw 0 gives rcos(1024) =
// 0, yaw 3072 rcos(0). The runtime holds the panned voice's targets.
TEST_F(EnvironmentTest, TrackEventSoundFollowsTheCarOffTheCentreOfTheRoad)
{
    struct Case {
        int32_t section, lateral, yaw, mirror;
        int32_t left, right;
    };
    const Case cases[] = {
        {3, 512, 0, 0, 51, 51},   {3, 512, 3072, 0, 0, 102}, {3, 512, 3072, 1, 102, 0},
        {3, -600, 0, 0, 0, 0},    {9, -400, 0, 0, 28, 28},   {9, -400, 3072, 0, 56, 0},
        {9, 600, 0, 0, 0, 0},     {15, 300, 0, 0, 8, 8},     {15, 200, 0, 0, 0, 0},
        {21, 900, 0, 0, 0, 0},    {30, 900, 0, 0, 0, 0},
    };
    g_PlayerCar.trackPoint = 0;
    g_PlayerCar.speed = 2555;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "section " << c.section << " lateral " << c.lateral << " yaw " << c.yaw);
        g_MirrorMode = c.mirror;
        g_PlayerCar.lateralFraction = c.lateral;
        SetPanVoiceTargetVolume(77, 77);
        GameCamera camera = {};
        camera.yaw = c.yaw;
        UpdateTrackEventSound(&camera, c.section);
        EXPECT_EQ(g_Audio.panTargetLeft, c.left);
        EXPECT_EQ(g_Audio.panTargetRight, c.right);
    }
}

// Final-lap sections: 20 forward, 13 reverse. Speed gates forward {5, 90},
// {12, 95}, {25, 100}; reverse {6, 80}, then -1.
TEST_F(EnvironmentTest, RaceCuesAnnounceTheFinalLapOnceAndEachSpeedGateOnce)
{
    g_LapCount = 3;
    g_PlayerCar.player.topSpeed = 10000;
    auto frame = [](int32_t section, int32_t lap, int32_t speed, int16_t kick, int16_t wrongWay) {
        g_PlayerCar.trackSection = (int16_t)section;
        g_PlayerCar.lap = (int16_t)lap;
        g_PlayerCar.speed = speed;
        g_PlayerCar.kickKind = kick;
        g_WrongWayTimer = wrongWay;
        const int32_t before = g_SoundCueLog.count;
        TriggerRaceCues();
        return g_SoundCueLog.count > before ? SoundCueLogLast() : -1;
    };
    EXPECT_EQ(frame(20, 2, 0, 0, 0), -1) << "not the last lap yet";
    EXPECT_EQ(g_RaceCueFlags, 0);
    EXPECT_EQ(frame(20, 3, 0, 0, 0), kSoundCueFinalLap);
    EXPECT_EQ(g_RaceCueFlags, kRaceCueFinalLap);
    EXPECT_EQ(frame(20, 3, 0, 0, 0), -1) << "once";
    g_RaceCueFlags = 0;
    EXPECT_EQ(frame(20, 3, 0, 0, 10), -1) << "driving the wrong way";
    EXPECT_EQ(g_RaceCueFlags, kRaceCueFinalLap);
    g_RaceCueFlags = 0;
    EXPECT_EQ(frame(20, 3, 0, 0, 9), kSoundCueFinalLap);

    g_RaceCueFlags = 0;
    EXPECT_EQ(frame(5, 1, 9000, 0, 0), -1) << "10000 x 90 / 100 is not below 9000";
    EXPECT_EQ(frame(5, 1, 9500, 1, 0), -1) << "a kick runs";
    EXPECT_EQ(frame(5, 1, 9500, 0, 1), -1) << "wrong way";
    EXPECT_EQ(g_RaceCueFlags, 0);
    EXPECT_EQ(frame(5, 1, 9001, 0, 0), kSoundCueSpeedGate);
    EXPECT_EQ(g_RaceCueFlags, 0x10);
    EXPECT_EQ(frame(5, 1, 9900, 0, 0), -1);
    EXPECT_EQ(frame(12, 1, 9501, 0, 0), kSoundCueSpeedGate);
    EXPECT_EQ(frame(25, 1, 10000, 0, 0), -1);
    EXPECT_EQ(frame(25, 1, 10001, 0, 0), kSoundCueSpeedGate);
    EXPECT_EQ(g_RaceCueFlags, 0x70);

    g_RaceSeries = 1;
    g_RaceCueFlags = 0;
    EXPECT_EQ(frame(30, 1, 9999, 0, 0), -1) << "gate 1 ends the list before gate 2";
    g_RaceCueFlags = 0x20;
    EXPECT_EQ(frame(30, 1, 9999, 0, 0), kSoundCueSpeedGate) << "a set gate is skipped, not an end";
    EXPECT_EQ(frame(13, 3, 0, 0, 0), kSoundCueFinalLap);
    g_RaceSeries = 2;
    g_RaceCueFlags = 0;
    EXPECT_EQ(frame(5, 1, 9999, 0, 0), -1);
}

// The disc's courses, what a player sees first: over two turns of the
// script from the race's seek, no colour the sky and the ground are drawn
// in moves more than a step from one frame to the next (the tiles' palette
// by one 5-bit step, the bands, ground and far colour by 4 of 255): a sky
// may blend, never flip.
TEST_F(EnvironmentTest, TheDiscCoursesSkyNeverFlipsFromOneFrameToTheNext)
{
    struct Colours {
        uint16_t clut[kEnvClutEntries];
        EnvColor slot[kEnvColorSlots];
    };
    const auto take = [] {
        Colours c;
        memcpy(c.clut, g_EnvironmentClut, sizeof c.clut);
        for (int32_t s = 0; s < kEnvColorSlots; s++) {
            c.slot[s] = g_EnvironmentColors.slot[s].current;
        }
        return c;
    };
    for (int32_t course : {0, 1}) {
        SCOPED_TRACE(course);
        const TrackOvalBuilt &oval = AssetCourseOval(course);
        ASSERT_EQ(InstallTrackRuntimeAssetPack(oval.pack.bytes.data(), oval.pack.bytes.size(), 88, 1), 1);
        g_CourseIndex = course;
        SeekEnvironmentScript(kOvalEnvSeekFrame);
        Colours before = take();
        for (int32_t frame = 1; frame <= 2 * kOvalEnvLength; frame++) {
            UpdateEnvironment();
            const Colours now = take();
            int32_t clutStep = 0, slotStep = 0;
            for (int32_t i = 0; i < kEnvClutEntries; i++) {
                for (int32_t shift : {0, 5, 10}) {
                    const int32_t d = abs((now.clut[i] >> shift & 31) - (before.clut[i] >> shift & 31));
                    clutStep = d > clutStep ? d : clutStep;
                }
            }
            for (int32_t s = 0; s < kEnvColorSlots; s++) {
                const int32_t d[3] = {abs(now.slot[s].r - before.slot[s].r), abs(now.slot[s].g - before.slot[s].g),
                                      abs(now.slot[s].b - before.slot[s].b)};
                for (int32_t v : d) {
                    slotStep = v > slotStep ? v : slotStep;
                }
            }
            ASSERT_LE(clutStep, 1) << "frame " << frame << ", script clock " << g_EnvScriptClock;
            ASSERT_LE(slotStep, 4) << "frame " << frame << ", script clock " << g_EnvScriptClock;
            before = now;
        }
    }
}

} // namespace
