// The sound runtime over the real sound libraries and the emulated sound
// processor, with no audio device: each test steps frames and renders the
// output itself. Banks come from the asset builder.
#pragma once

#include "game/sound/sound_state.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_builder/sound_bank_builder.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string>
#include <vector>

namespace zvtest {

class SoundRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the bank in a slot and waits for its transfer; the bank id.
    int32_t LoadSlot(int32_t slot, const AssetSoundBank &bank, const std::vector<uint8_t> *parameters = nullptr);
    void LoadFrontEnd(void);
    // The race voice in slot 2, the engine bank and its table in slot 3.
    void LoadRace(void);
    // One game frame's end: the runtime's tick (the damper step).
    void Frame(void);
    // Keys every voice off and lets them fall silent.
    void Silence(void);
    std::vector<int16_t> Render(int frames);
    // sox's rough frequency of channel 1 of frames rendered now.
    double RenderedFrequency(int frames = 11025);
    // Key-on lines (voice numbers) the processor saw while fn ran and
    // 64 frames were rendered.
    std::vector<int> KeyOnsDuring(void (*fn)(void *), void *context);

public:
    static uint16_t VoiceRegister(int voice, uint32_t field);
    static int Sounding(int voice);
    // 441 Hz x 2^((60 - centre) / 12) for a builder program.
    static double ProgramHz(int32_t program);

protected:

    TempDir m_temp;
    std::string m_dir;
    AssetSoundBank m_effects, m_race, m_engine;
    std::vector<uint8_t> m_parameters;
};

} // namespace zvtest
