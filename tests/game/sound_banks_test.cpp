// The four bank slots over the real sound library: every refusal rule at its
// boundary leaves the loaded bank playing, slots reload without leaking bank
// ids, and finished loads pick the cue table.
#include "data/le_read.h"
#include "game/sound/audio_slots.h"
#include "game/sound/sound_cues.h"
#include "tests/game/sound_runtime_fixture.h"
#include "tesk/src/tesk/libsnd.h"
#include "tools/sound_builder/sound_builder.h"

#include <string>
#include <vector>

namespace {

using zvtest::SoundRuntimeTest;

class SoundBanks : public SoundRuntimeTest {};

constexpr uint64_t kSlot0Room = 126976;
constexpr uint64_t kSlot3Room = 90112;

// Where a header's waveform size table starts.
size_t SizeTable(const std::vector<uint8_t> &header, int entries)
{
    return 32 + (size_t)entries * 16 + (size_t)LeRead16(header.data() + 18) * 512;
}

// The bank with waveform 0 grown so the waveforms add up to total bytes,
// and a body that holds them (silence, then the bank's own body).
AssetSoundBank Grown(const AssetSoundBank &bank, uint64_t total)
{
    AssetSoundBank out = bank;
    const uint64_t extra = total - bank.body.size();
    LeWrite16(out.header.data() + SizeTable(out.header, 128), (uint16_t)(extra / 8));
    out.body.assign((size_t)extra, 0);
    out.body.insert(out.body.end(), bank.body.begin(), bank.body.end());
    return out;
}

AssetSoundBank Version4Bank(void)
{
    SoundBank bank;
    bank.version = 4;
    SoundProgram program;
    program.tones.push_back(SoundTone{});
    bank.programs.push_back(program);
    bank.samples.push_back(SoundEncodeSample(SoundSine(700, 100, 8000), true));
    return {SoundBuildVabHeader(bank), SoundBuildVabBody(bank)};
}

TEST_F(SoundBanks, RefusalsLeaveTheLoadedBankPlaying)
{
    LoadFrontEnd();
    const int16_t loaded = g_SoundScale.bankIds[0];
    ASSERT_GE(loaded, 0);

    struct Case {
        std::string name;
        int32_t slot;
        AssetSoundBank bank;
        int64_t headerSize = -1; // -1: the header's own size
        int64_t bodySize = -1;
        int64_t parameterSize = -1; // slot 3: -1 the whole table
    };
    std::vector<Case> cases;
    auto add = [&](const std::string &name, int32_t slot, AssetSoundBank bank) {
        cases.push_back(Case{name, slot, std::move(bank)});
        return &cases.back();
    };
    AssetSoundBank bank = m_effects;
    bank.header[0] = 'q';
    add("magic", 0, bank);
    bank = m_effects;
    LeWrite16(bank.header.data() + 22, 256);
    add("256 waveforms", 0, bank);
    bank = m_effects;
    LeWrite16(bank.header.data() + 18, 129);
    bank.header.resize(2592 + 512 * 129 + 64, 0);
    add("129 programs, version 5", 0, bank);
    bank = Version4Bank();
    LeWrite16(bank.header.data() + 18, 65);
    bank.header.resize(1568 + 512 * 65 + 64, 0);
    add("65 programs, version 4", 0, bank);
    add("header one byte short", 0, m_effects)->headerSize = (int64_t)m_effects.header.size() - 1;
    add("body one byte short", 0, m_effects)->bodySize = (int64_t)m_effects.body.size() - 1;
    add("room + 8 in slot 0", 0, Grown(m_effects, kSlot0Room + 8));
    add("room + 8 in slot 3", 3, Grown(m_engine, kSlot3Room + 8));
    add("parameter table of 891 bytes", 3, m_engine)->parameterSize = 891;
    add("slot 4", 4, m_effects);
    add("slot -1", -1, m_effects);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AudioSlotLoadRecord record = {
            c.bank.header.data(),
            c.headerSize >= 0 ? (uint64_t)c.headerSize : c.bank.header.size(),
            c.bank.body.data(),
            c.bodySize >= 0 ? (uint64_t)c.bodySize : c.bank.body.size(),
            c.slot == 3 ? m_parameters.data() : nullptr,
            c.slot == 3 ? (c.parameterSize >= 0 ? (uint64_t)c.parameterSize : m_parameters.size()) : 0};
        EXPECT_EQ(StartAudioSlotLoad(c.slot, &record), -1);
        EXPECT_EQ(g_SoundScale.bankIds[0], loaded);
        EXPECT_EQ(g_Audio.loadedSlots, 1);
    }
    // Slots 1 and 2 share one room: neither loads while the other holds a
    // bank.
    ASSERT_GE(LoadSlot(2, m_race), 0);
    EXPECT_EQ(LoadSlot(1, m_race), -1);
    CloseLoadedAudioSlots();
    ASSERT_GE(LoadSlot(1, m_race), 0);
    EXPECT_EQ(LoadSlot(2, m_race), -1);

    PlayMainSoundCue(0);
    Frame();
    EXPECT_TRUE(Sounding(18));
    EXPECT_NEAR(RenderedFrequency(), ProgramHz(27), ProgramHz(27) * 0.03) << "the loaded bank still plays";
}

TEST_F(SoundBanks, BoundariesThatStillLoad)
{
    // The waveforms filling slot 0's room exactly: the bank plays from the
    // far end of its body.
    ASSERT_GE(LoadSlot(0, Grown(m_effects, kSlot0Room)), 0);
    Silence();
    PlayMainSoundCue(1);
    Frame();
    EXPECT_NEAR(RenderedFrequency(), ProgramHz(28), ProgramHz(28) * 0.03);
    // A parameter table of exactly 892 bytes; the engine bank filling slot
    // 3's room up to the end of sound memory. (That end is also the reverb's
    // work area, so nothing is rendered from it here.)
    ASSERT_GE(LoadSlot(3, Grown(m_engine, kSlot3Room), &m_parameters), 0);
    EXPECT_EQ(g_Audio.loadedSlots, 1 | 8);
}

TEST_F(SoundBanks, ReloadingASlotKeepsTheBankCount)
{
    // The library has 16 bank ids: a slot that leaked its old bank would run
    // out long before 40 loads.
    const int32_t first = LoadSlot(0, m_effects);
    ASSERT_GE(first, 0);
    for (int i = 0; i < 40; i++) {
        ASSERT_EQ(LoadSlot(0, m_effects), first) << i;
        ASSERT_GE(LoadSlot(2, m_race), 0) << i;
        ASSERT_GE(LoadSlot(3, m_engine, &m_parameters), 0) << i;
        if (i % 2 == 0) {
            CloseLoadedAudioSlots();
        }
    }
}

TEST_F(SoundBanks, FinishedLoadsPickTheCueTable)
{
    EXPECT_EQ(g_Audio.cueTable, kSoundCueTableNone);
    LoadFrontEnd();
    EXPECT_EQ(g_Audio.cueTable, kSoundCueTableFrontEnd);
    ASSERT_GE(LoadSlot(2, m_race), 0);
    EXPECT_EQ(g_Audio.cueTable, kSoundCueTableRace);
    CloseLoadedAudioSlots();
    EXPECT_EQ(g_Audio.cueTable, kSoundCueTableFrontEnd);
    EXPECT_EQ(g_SoundScale.bankIds[2], -1);
    ASSERT_GE(LoadSlot(3, m_engine, &m_parameters), 0);
    EXPECT_EQ(g_Audio.cueTable, kSoundCueTableRace);
    CloseLoadedAudioSlots();
    EXPECT_EQ(g_Audio.cueTable, kSoundCueTableFrontEnd);
    EXPECT_EQ(g_Audio.loadedSlots, 1);
    // The voice manager still allocates: closing restored the reserved
    // voices that its reset took away.
    const int16_t voice = SsUtKeyOn(g_SoundScale.bankIds[0], 27, 0, 60, 0, 100, 100);
    EXPECT_GE(voice, 0);
    EXPECT_LT(voice, 18);
}

} // namespace
