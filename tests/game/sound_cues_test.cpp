// Numbered cues on the real sound library and processor: every authored row
// sounds at its program's pitch, pairs take the free voices of 18..23, the
// announcer waits for voice 22, shared cues start once, a cue's voice ends
// with its sample and is free for the next cue while held tones ring on.
#include "game/data/game_data.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_runtime.h"
#include "game/sound/sound_state.h"
#include "tesk/src/tesk/libsnd.h"
#include "tests/game/sound_runtime_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using zvtest::SoundRuntimeTest;

class SoundCues : public SoundRuntimeTest {};

int Count(const std::vector<int> &voices, int voice)
{
    return (int)std::count(voices.begin(), voices.end(), voice);
}

// Measured within the shortest cue: 11,200 samples at pitch 8192 (centre
// 48) last 5,600 frames, of which the measurement takes 1,024 + 4,096.
TEST_F(SoundCues, EveryAuthoredRowSoundsAtItsProgramsPitch)
{
    enum { kWithinShortestCue = 4096 };
    LoadFrontEnd();
    for (int32_t cue = 0; cue < kSoundCueFrontEndRows; cue++) {
        SCOPED_TRACE("front-end row " + std::to_string(cue));
        Silence();
        g_Audio.lastSharedRow = -1;
        g_Audio.sharedCueRow = -1;
        PlaySoundCue(cue);
        Frame();
        const double hz = ProgramHz(g_SoundCueParams[cue].program);
        EXPECT_NEAR(RenderedFrequency(kWithinShortestCue), hz, hz * 0.03);
    }
    LoadRace();
    ASSERT_EQ(g_Audio.cueTable, kSoundCueTableRace);
    for (int32_t cue = 0; cue < kSoundCueRaceRows; cue++) {
        if (cue >= kSoundCueSharedFirst && cue <= kSoundCueSharedLast) {
            continue; // always the front end's rows
        }
        SCOPED_TRACE("race row " + std::to_string(cue));
        Silence();
        PlaySoundCue(cue);
        Frame();
        const double hz = ProgramHz(g_SoundCueParams2[cue].program);
        EXPECT_NEAR(RenderedFrequency(kWithinShortestCue), hz, hz * 0.03);
    }
}

TEST_F(SoundCues, PairsTakeTheFirstFreeVoicesOf18To23)
{
    LoadFrontEnd();
    const std::vector<int> keyed = KeyOnsDuring(
        [](void *) {
            PlaySoundCue(1);
            PlaySoundCue(2); // the same frame: the first pair has not reached the processor yet
            TickSequenceAudio();
        },
        nullptr);
    EXPECT_EQ(keyed, (std::vector<int>{18, 19, 20, 21}));
    const uint16_t first = VoiceRegister(18, 4);
    const uint16_t second = VoiceRegister(20, 4);
    EXPECT_EQ(VoiceRegister(19, 4), first) << "both tones of a row at its program's pitch";
    EXPECT_NEAR((double)second / first, ProgramHz(g_SoundCueParams[2].program) / ProgramHz(g_SoundCueParams[1].program),
                0.01);
    // One pair left; then no free voice.
    PlaySoundCue(3);
    Frame();
    testing::internal::CaptureStdout();
    PlaySoundCue(4);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Too many voice\n");
    for (int voice = 18; voice <= 23; voice++) {
        EXPECT_TRUE(Sounding(voice)) << voice;
    }
}

TEST_F(SoundCues, AnnouncerWaitsForVoice22Except43And61)
{
    LoadFrontEnd();
    LoadRace();
    struct Step {
        int32_t cue;
        bool keyed;
    } steps[] = {{25, true}, {26, false}, {43, true}, {60, false}, {61, true}, {69, false}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.cue);
        int32_t cue = step.cue;
        const std::vector<int> keyed = KeyOnsDuring(
            [](void *c) {
                PlaySoundCue(*(int32_t *)c);
                TickSequenceAudio();
            },
            &cue);
        EXPECT_EQ(Count(keyed, 22), step.keyed ? 1 : 0);
        EXPECT_EQ(Count(keyed, 23), step.keyed ? 1 : 0);
        EXPECT_TRUE(Sounding(22));
    }
    // Voice 22 keyed in this frame counts as sounding before the processor
    // has seen it: a second announcer cue in the same frame is dropped.
    Silence();
    const std::vector<int> keyed = KeyOnsDuring(
        [](void *) {
            PlaySoundCue(30);
            PlaySoundCue(31);
            TickSequenceAudio();
        },
        nullptr);
    EXPECT_EQ(Count(keyed, 22), 1);
    const uint16_t pitch = VoiceRegister(22, 4);
    EXPECT_NEAR(pitch, 4096.0 * ProgramHz(g_SoundCueParams2[30].program) / 441.0, 8.0);
}

TEST_F(SoundCues, SharedCueRequestedEveryFrameStartsOnce)
{
    LoadFrontEnd();
    const std::vector<int> keyed = KeyOnsDuring(
        [](void *) {
            for (int frame = 0; frame < 30; frame++) {
                PlaySoundCue(17);
                TickSequenceAudio();
            }
        },
        nullptr);
    EXPECT_EQ(keyed, std::vector<int>{19});
    // Another shared row takes voice 19 over; the main cue call starts a row
    // even under the race table.
    LoadRace();
    const std::vector<int> again = KeyOnsDuring(
        [](void *) {
            PlayMainSoundCue(16);
            PlayMainSoundCue(16);
            PlaySoundCue(16);
            TickSequenceAudio();
        },
        nullptr);
    EXPECT_EQ(again, std::vector<int>{19});
    const double hz = ProgramHz(g_SoundCueParams[16].program);
    EXPECT_NEAR(RenderedFrequency(), hz, hz * 0.03);
}

// The builder's cue samples play once: 400 blocks of 28 (11,200 samples)
// for a cue, 1,575 blocks (44,100) for an announcer line. A voice keyed at
// pitch 4096 (its program's centre note 60, note 60) takes one sample a
// frame; the processor starts each voice on its first sample and ends it on
// the frame that asks for the one after the last: sounding through frame
// 11,200 and silent from frame 11,201. At pitch 2048 (centre 72, an
// octave up) the same end comes at 22,400, a line's at 88,200. The tones
// the game holds (the ambience, the panned voice, the engine, the prize
// screen's count cue) still sound after all of these have ended.
TEST_F(SoundCues, CueVoicesEndWithTheirSampleHeldTonesRingOn)
{
    LoadFrontEnd();
    LoadRace();
    struct Case {
        const char *name;
        int32_t slot, program, tone, voice;
        int32_t endFrame; // 0: held
    };
    const Case k_Cases[] = {
        {"front-end cue row 10, program 37 (centre 60)", 0, 37, 1, 18, 11200},
        {"front-end cue row 23, program 50 (centre 72)", 0, 50, 0, 23, 22400},
        {"race cue row 12, program 12 (centre 60)", 2, 12, 0, 3, 11200},
        {"announcer row 25, program 25 (centre 72)", 2, 25, 1, 22, 88200},
        {"ambience, program 18", 0, 18, 1, 8, 0},
        {"panned voice, program 15", 0, 15, 0, 21, 0},
        {"engine, program 1", 3, 1, 0, 18, 0},
        {"prize count cue row 15, program 42", 0, 42, 0, 19, 0},
    };
    for (const Case &c : k_Cases) {
        SCOPED_TRACE(c.name);
        Silence();
        ASSERT_GE(SoundKeyOnVoice(c.voice, c.slot, c.program, c.tone, kSoundNoteCentre, 0, 100, 100), 0);
        Frame();
        if (c.endFrame > 0) {
            Render(c.endFrame);
            EXPECT_TRUE(Sounding(c.voice)) << "through its last sample";
            Render(1);
            EXPECT_FALSE(Sounding(c.voice)) << "ended with its sample";
            const std::vector<int16_t> after = Render(1024);
            EXPECT_EQ(std::count(after.begin(), after.end(), (int16_t)0), (long)after.size()) << "silent after its end";
            continue;
        }
        Render(100000);
        int32_t peak = 0;
        for (int16_t sample : Render(1024)) {
            peak = std::max(peak, (int32_t)abs(sample));
        }
        EXPECT_GT(peak, 1000) << "still sounding after every cue has ended";
    }
    // A voice ended by its sample is free: the next pair takes 18 and 19
    // again (front-end pairs under the race table too).
    Silence();
    PlayMainSoundCue(10);
    Frame();
    Render(11201);
    const std::vector<int> keyed = KeyOnsDuring(
        [](void *) {
            PlayMainSoundCue(1);
            TickSequenceAudio();
        },
        nullptr);
    EXPECT_EQ(keyed, (std::vector<int>{18, 19}));
}

TEST_F(SoundCues, NothingWithoutATableOrABank)
{
    // No table before a bank has loaded.
    const std::vector<int> keyed = KeyOnsDuring(
        [](void *) {
            for (int32_t cue = 0; cue < 30; cue++) {
                PlaySoundCue(cue);
            }
            PlayMainSoundCue(2);
            TickSequenceAudio();
        },
        nullptr);
    EXPECT_TRUE(keyed.empty());
}

} // namespace
