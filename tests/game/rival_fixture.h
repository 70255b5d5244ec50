// The builder's oval with the rivals' race data installed as a whole track
// pack, every rival and race global back at a clean start, and helpers that
// patch the installed event image in place (the pack's bytes are ours).
#pragma once

#include "data/le_read.h"
#include "data/track_pack.h"
#include "game/data/game_data.h"
#include "game/race/race_state.h"
#include "game/rival/rival_ai.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_state.h"
#include "tests/game/track_model_fixture.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <string.h>

class RivalTest : public TrackModelTest {
protected:
    void SetUp() override
    {
        TrackModelTest::SetUp();
        ResetRivalGlobals();
    }
    void TearDown() override
    {
        ResetRivalGlobals();
        TrackModelTest::TearDown();
    }
    static void ResetRivalGlobals()
    {
        for (CarState &car : g_Cars) {
            memset(&car, 0, sizeof car);
            car.route = -1;
        }
        memset(&g_PlayerCar, 0, sizeof g_PlayerCar);
        for (int32_t i = 0; i < kGridSlotCount; i++) {
            g_RaceGridSlots[i] = i < 11 ? i : -1;
            g_AttractGridSlots[i] = i < 11 ? i : -1;
        }
        for (CarState *&ranked : g_RankedCars) {
            ranked = nullptr;
        }
        g_ClosestRivalRank = 0;
        g_RivalCueFlags = 0;
        memset(g_RivalCueCooldowns, 0, sizeof g_RivalCueCooldowns);
        g_RivalCueEnabled = 1;
        g_SoundCueLog = SoundCueLog{};
        g_SceneId = kRivalRaceEntryScene;
        g_SceneTimer = 0;
        g_AnimTimer = 0;
        g_RacePhase = 2;
        g_GrandPrixSeries = 0;
        g_RaceSeries = 0;
        g_CourseIndex = 0;
        g_DuelEnabled = 0;
        g_DuelRivalCar = 0;
        g_DuelRaceActive = 0;
        g_CpuChaseMode = 0;
        g_CpuChaseRivalCar = 0;
        g_CpuChaseNearDistance = 8;
        g_CpuChaseFarDistance = 50;
        g_CpuChaseSpeedPercent = 115;
    }
    void InstallRivalOval(TrackOvalSpec spec = TrackOvalSpec{})
    {
        spec.rivalGrid = 1;
        m_spec = spec;
        m_built = TrackOvalBuild(spec);
        ASSERT_EQ(InstallTrackRuntimeAssetPack(m_built.pack.bytes.data(), m_built.pack.bytes.size(), 88, 1), 1);
        ASSERT_NE(g_TrackEventData, nullptr);
    }
    // The installed event image, writable: it lives in m_built.
    uint8_t *Events()
    {
        return const_cast<uint8_t *>(g_TrackEventData);
    }
    void Patch16(size_t at, int32_t value)
    {
        LeWrite16(Events() + at, (uint32_t)value);
    }
    // Speed key k of the forward table: key, slide and the four columns.
    void PutKey(int32_t k, int32_t key, int32_t slide, int32_t speed)
    {
        const size_t at = kOvalEventKeysForward + 12 * (size_t)k;
        Patch16(at, key);
        Patch16(at + 2, slide);
        for (size_t c = 0; c < 4; c++) {
            Patch16(at + 4 + 2 * c, speed);
        }
    }
    // Hint h of the forward table.
    void PutHint(int32_t h, int32_t start, int32_t end, int32_t minimum, int32_t maximum, int32_t shift)
    {
        const size_t at = kOvalEventHintsForward + 12 * (size_t)h;
        Patch16(at, start);
        Patch16(at + 2, end);
        Patch16(at + 4, minimum);
        Patch16(at + 6, maximum);
        Patch16(at + 8, shift);
    }
    // The cues played since the log was last cleared, oldest first.
    std::vector<int32_t> Cues() const
    {
        std::vector<int32_t> cues;
        for (int32_t n = 0; n < g_SoundCueLog.count && n < kSoundCueLogSize; n++) {
            cues.push_back(g_SoundCueLog.cues[n]);
        }
        return cues;
    }
    TrackOvalSpec m_spec;
    TrackOvalBuilt m_built;
};
