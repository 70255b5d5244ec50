// The engine sound: curve interpolation worked by hand, the engine position
// from the car's full-scale speed, and a speed sweep on the real sound
// library whose voice registers follow the builder's straight-line curves.
#include "data/le_read.h"
#include "game/car/car_tables.h"
#include "game/race/race_state.h"
#include "game/sound/audio_slots.h"
#include "game/sound/effect_voices.h"
#include "game/sound/engine_sound.h"
#include "game/sound/sound_runtime.h"
#include "tests/game/sound_runtime_fixture.h"

#include <math.h>
#include <stdint.h>
#include <string>
#include <vector>

namespace {

using zvtest::SoundRuntimeTest;

class SoundEngine : public SoundRuntimeTest {};

void SetCurve(int variant, int curve, const std::vector<int32_t> &x, const std::vector<int32_t> &y)
{
    for (int i = 0; i < 9; i++) {
        g_EngineSoundCurves[variant][curve][i] = x[(size_t)i];
        g_EngineSoundCurves[variant][curve][9 + i] = y[(size_t)i];
    }
}

TEST_F(SoundEngine, InterpolationWorkedByHand)
{
    SetCurve(0, 0, {100, 200, 300, 400, 500, 600, 700, 800, 900}, {10, 20, 40, 40, 30, 60, 90, 120, 300});
    // The first two points out of order: below x[1] the value is y[1].
    SetCurve(1, 3, {500, 100, 600, 700, 800, 900, 1000, 1100, 1200}, {70, 33, 50, 50, 50, 50, 50, 50, 50});
    // A fall of 127 over the first segment, far below x[0]: the product
    // needs more than 32 bits.
    SetCurve(0, 11, {0, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767}, {127, 0, 0, 0, 0, 0, 0, 0, 0});
    struct Case {
        const char *name;
        int32_t curve, x, variant, expected;
    } cases[] = {
        {"inside the first segment", 0, 150, 0, 15},      // 10 + 10 x 50 / 100
        {"below x[0], first segment extended", 0, 50, 0, 5}, // 10 + 10 x -50 / 100
        {"far below, limited to 0", 0, -500, 0, 0},       // 10 - 60
        {"on a point", 0, 200, 0, 20},
        {"between points", 0, 250, 0, 30},                // 20 + 20 x 50 / 100
        {"falling segment", 0, 450, 0, 35},               // 40 - 10 x 50 / 100
        {"last segment", 0, 801, 0, 121},                 // 120 + 180 x 1 / 100
        {"last segment above 127", 0, 850, 0, 127},       // 120 + 90
        {"on x[8]: y[8] limited", 0, 900, 0, 127},
        {"past x[8]", 0, 2000000000, 0, 127},
        {"x1 <= x0: y1", 3, 50, 1, 33},
        {"64-bit product", 11, -1000000000, 0, 127},      // 127 + 127 x 10^9 / 32767
        {"variant 2", 0, 150, 2, 0},
        {"variant -1", 0, 150, -1, 0},
        {"curve 12", 12, 150, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(InterpolateAudioParameter(c.curve, c.x, c.variant), c.expected) << c.name;
    }
}

TEST_F(SoundEngine, PositionFromTheFullScaleSpeed)
{
    struct Case {
        const char *name;
        uint16_t tableSpeed;
        int32_t speed;
        int32_t position;
    } cases[] = {
        {"table 0 maps over 10,240", 0, 5120, 5120},
        {"table 10,240", 10240, 5120, 5120},
        {"table above 10,240", 20000, 7000, 7000},
        {"table 2,560", 2560, 5120, 20480},           // 5120 x 10240 / 2560
        {"table 3,000", 3000, 1000, 3413},            // 10,240,000 / 3000
        {"speed 0", 2560, 0, 0},
        {"negative speed", 2560, -40, 0},
        {"saturated", 1, 1 << 30, INT32_MAX},         // 2^30 x 10240
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> table = m_parameters;
        LeWrite16(table.data() + 890, c.tableSpeed);
        ASSERT_EQ(LoadAudioParameterTable(table.data(), table.size()), 1);
        UpdateLoadedAudioVoices(c.speed, 0);
        EXPECT_EQ(g_EngineSoundState.position, c.position) << c.name;
    }
    EXPECT_EQ(LoadAudioParameterTable(m_parameters.data(), 891), 0);
}

TEST_F(SoundEngine, SpeedSweepMovesVoice14AsTheCurvesSay)
{
    LoadFrontEnd();
    LoadRace();
    InitEffectVoiceRuntime();
    SetLoadedTableVolumeScale(128);
    // Program 1's centre note is 71: note 60 is 11 semitones below the
    // sample's own rate (4096).
    const double unbent = 4096.0 * pow(2.0, -11.0 / 12.0);
    uint16_t previous = 0;
    for (int32_t speed = 0; speed <= 12800; speed += 640) {
        SCOPED_TRACE(speed);
        UpdateLoadedAudioVoices(speed, 0);
        Frame();
        Render(64);
        // Pitch curve y = speed / 80 (127 from 10,240), bend 64 = none,
        // bends of two semitones each way.
        const int32_t y = speed >= 10240 ? 127 : speed / 80;
        const uint16_t pitch = VoiceRegister(14, 4);
        EXPECT_GE(pitch, previous);
        previous = pitch;
        if (y == 64) {
            EXPECT_NEAR(pitch, unbent, unbent * 0.003);
        } else if (y == 0) {
            EXPECT_NEAR(pitch / unbent, pow(2.0, -2.0 / 12.0), 0.01);
        } else if (y == 127) {
            EXPECT_NEAR(pitch / unbent, pow(2.0, 2.0 / 12.0), 0.005);
        }
        // Volume curve 40 + speed / 128 (120 from 10,240), the library's
        // volume times 129.
        const int32_t volume = speed >= 10240 ? 120 : 40 + speed / 128;
        EXPECT_EQ(VoiceRegister(14, 0), volume * 129);
        EXPECT_EQ(VoiceRegister(14, 2), volume * 129);
        // The envelope level: the processor reports voices 14..17 ended once
        // they pass the end of a sample without a repeat address, though
        // they go on looping.
        for (int voice = 14; voice <= 18; voice++) {
            EXPECT_GT(VoiceRegister(voice, 0xC), 0) << voice;
        }
        EXPECT_EQ(VoiceRegister(19, 0xC), 0) << "slot 5 stays off";
    }
}

// A race's engine volume scale comes from the owned car's model asset:
// base index + tune-up stage, cars 9..12 their base even without a car
// table, car 8 at most stage 2, nothing past the car's variants (scale 20).
TEST_F(SoundEngine, RaceVolumeScaleByTheOwnedCarsModel)
{
    struct Case {
        const char *name;
        bool table;
        int32_t car;
        uint8_t stage;
        int32_t scale;
    } cases[] = {
        {"no table, car 9: asset 28", false, 9, 0, 30},
        {"no table, car 12: asset 31", false, 12, 0, 80},
        {"no table, car 3", false, 3, 0, 20},
        {"car 8, stage 1: asset 27", true, 8, 1, 31},
        {"car 8, stage 5: asset 26 + 2", true, 8, 5, 30},
        {"car 0, stage 3: asset 3", true, 0, 3, 23},
        {"car 0, stage 4: past its 4 variants", true, 0, 4, 20},
        {"car 4, stage 2: asset 16", true, 4, 2, 54},
        {"car 13", true, 13, 0, 20},
        {"car -1", true, -1, 0, 20},
    };
    LoadFrontEnd();
    LoadRace();
    CarSlotTable *const savedTable = g_CarTable;
    const int32_t savedCar = g_PlayerCarIndex;
    CarSlotTable table = {};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.car >= 0 && c.car < kCarModelCount) {
            table.cars[c.car].tuneUpStage = c.stage;
        }
        g_CarTable = c.table ? &table : nullptr;
        g_PlayerCarIndex = c.car;
        g_EngineSoundState.volumeScale = 128;
        InitEffectVoiceRuntime();
        EXPECT_EQ(g_EngineSoundState.volumeScale, c.scale);
    }
    g_CarTable = savedTable;
    g_PlayerCarIndex = savedCar;
}

TEST_F(SoundEngine, VariantSwitchRekeysOnlySlotsWhoseProgramsDiffer)
{
    LoadFrontEnd();
    LoadRace();
    InitEffectVoiceRuntime();
    UpdateLoadedAudioVoices(3000, 0);
    Frame();
    struct Step {
        int32_t variant;
        std::vector<int> keyed;
    } steps[] = {
        {1, {17, 18}}, // slots 3 (5 / 4) and 4 (7 / 6)
        {1, {}},
        {0, {17, 18}},
        {7, {17, 18}}, // limited to 1
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.variant);
        int32_t variant = step.variant;
        const std::vector<int> keyed = KeyOnsDuring(
            [](void *v) {
                UpdateLoadedAudioVoices(3000, *(int32_t *)v);
                TickSequenceAudio();
            },
            &variant);
        EXPECT_EQ(keyed, step.keyed);
    }
    // Variant 1's program of slot 3 is 4 (centre 68): its voice now plays
    // at 4's pitch, bent by the curve's value at 3000 (37).
    const double unbent = 4096.0 * pow(2.0, (60.0 - 68.0) / 12.0);
    EXPECT_LT(VoiceRegister(17, 4), unbent);
    EXPECT_GT(VoiceRegister(17, 4), unbent * pow(2.0, -2.0 / 12.0));
}

} // namespace
