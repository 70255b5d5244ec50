// A long, varied scene as a regression guard for the voice and mix code's
// speed work: 24 voices over blocks of every shift and filter, pitches from
// 0 to past 0x3FFF changed while playing, every kind of envelope, loops,
// ends, end markers, a voice that stops at its end, a block that wraps past
// the top of sound memory, a voice playing a capture buffer, volume signs
// and the sweep bit, reverb and CD input, key-ons and key-offs between
// renders of odd sizes, and sound memory rewritten under playing voices.
//
// The expected values are fingerprints of what the mixer produced for this
// scene before its inner loops were rewritten for speed; the rewrite must
// not change a single sample, envelope level, key status or memory byte.
// Each fingerprint covers one segment, so a failure names where the output
// first differs.
#include "tesk/src/tesk/tesk_spu.h"
#include "tests/tesk/spu/spu_fixture.h"
#include "tools/disc_builder/disc_sector.h"

#include <vector>

namespace {

using zvtest::SpuSetVoice;
using zvtest::SpuTest;

constexpr uint32_t kLoopRegion = 0x1000;   // 24 blocks, loop starts at blocks 0 and 12, end and repeat
constexpr uint32_t kEndRegion = 0x2000;    // 10 blocks, the last one ends without repeat
constexpr uint32_t kMarkerRegion = 0x3000; // 5 blocks, then an end marker
constexpr uint32_t kRepeatRegion = 0x4000; // 6 blocks, end and repeat to the voice's repeat address
constexpr uint32_t kWrapRegion = 0x7FFC8;  // 4 looping blocks, the last one wrapping to address 0
constexpr uint32_t kCapture1 = 0x800;      // voice 1's capture buffer

struct Fnv {
    uint64_t hash = 0xCBF29CE484222325ull;
    void Add(uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; i++) {
            hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
        }
    }
};

struct Lcg {
    uint32_t state;
    uint32_t Next(void)
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

int ReadPattern(int32_t sector, uint8_t *buffer, void *user)
{
    (void)user;
    DiscSectorAudio(buffer, sector);
    return kDiscSectorBytes;
}

// Blocks of every shift (0..15) and filter (0..7) in turn, the data bytes
// random; flags given per block.
void WriteBlocks(Lcg &rng, uint32_t addr, int count, const uint8_t *flags)
{
    for (int b = 0; b < count; b++) {
        uint8_t block[16];
        uint32_t kind = rng.Next();
        block[0] = (uint8_t)((kind & 0x0F) | ((kind >> 4) & 0x07) << 4);
        block[1] = flags[b];
        for (int i = 2; i < 16; i++) {
            block[i] = (uint8_t)rng.Next();
        }
        // Byte by byte: a block may wrap past the top of sound memory.
        for (int i = 0; i < 16; i++) {
            Tesk_SpuMemWrite((addr + (uint32_t)b * 16 + (uint32_t)i) & (kSpuRamBytes - 1), &block[i], 1);
        }
    }
}

void WriteScene(void)
{
    Lcg rng = {12345};
    uint8_t flags[24] = {};
    flags[0] = 0x04;
    flags[12] = 0x04;
    flags[23] = 0x03;
    WriteBlocks(rng, kLoopRegion, 24, flags);
    uint8_t endFlags[10] = {};
    endFlags[9] = 0x01;
    WriteBlocks(rng, kEndRegion, 10, endFlags);
    const uint8_t plain[6] = {};
    WriteBlocks(rng, kMarkerRegion, 5, plain);
    uint8_t marker[16] = {0x00, 0x07};
    for (int i = 2; i < 16; i++) {
        marker[i] = 0x77;
    }
    Tesk_SpuMemWrite(kMarkerRegion + 5 * 16, marker, sizeof(marker));
    uint8_t repeatFlags[6] = {};
    repeatFlags[5] = 0x03;
    WriteBlocks(rng, kRepeatRegion, 6, repeatFlags);
    const uint8_t wrapFlags[4] = {0x04, 0x00, 0x00, 0x03};
    WriteBlocks(rng, kWrapRegion, 4, wrapFlags);
}

struct SceneVoice {
    uint16_t pitch;
    uint32_t start;
    uint32_t repeat;
    uint16_t adsr1;
    uint16_t adsr2;
    uint16_t left;
    uint16_t right;
};

// Envelopes: linear and exponential attacks, fast and gated; decays to
// several sustain levels; sustains rising and falling, linear and
// exponential; releases of every kind.
const SceneVoice kVoices[kSpuVoiceCount] = {
    {0x1000, kLoopRegion, 0, 0x000F, 0x0000, 0x3FFF, 0x3FFF},
    {0x3FFF, kLoopRegion, 0, 0x800F, 0x0000, 0x2000, 0x1000},
    {0x0800, kEndRegion, 0, 0x2C4A, 0x4A0A, 0x1800, 0x7000},
    {0x2345, kMarkerRegion, 0, 0x300F, 0xC020, 0x6000, 0x0800},
    {0x0001, kLoopRegion, 0, 0x000F, 0x0000, 0x3FFF, 0x0000},
    {0x0000, kLoopRegion, 0, 0x000F, 0x0000, 0x0000, 0x3FFF},
    {0x4000, kLoopRegion, 0, 0x000F, 0x0000, 0x3FFF, 0x3FFF},
    {0xFFFF, kRepeatRegion, kLoopRegion + 5 * 16, 0x1F3C, 0x8A45, 0x4800, 0x3000},
    {0x1234, kRepeatRegion, kLoopRegion + 5 * 16, 0x7F00, 0x1FDF, 0x3FFF, 0x7FFF},
    {0x3000, kWrapRegion, 0, 0x004E, 0x4A00, 0x3FFF, 0x3FFF},
    {0x0123, kLoopRegion + 3 * 16, 0, 0x8A47, 0x57C7, 0x8000, 0x3FFF},
    {0x2000, kCapture1, 0, 0x000F, 0x0000, 0x1000, 0x1000},
    {0x1800, kEndRegion, kLoopRegion, 0x5F2F, 0xDA1B, 0x7FFF, 0x4000},
    {0x0FFF, kMarkerRegion, kLoopRegion, 0x000F, 0x0000, 0x2000, 0x2000},
    {0x1000, kEndRegion, 0, 0x000F, 0x0000, 0x3FFF, 0x3FFF},      // 14..17 stop at an end
    {0x3FFF, kLoopRegion, 0, 0x000F, 0x0000, 0x3FFF, 0x3FFF},     // when their repeat is 0
    {0x2800, kRepeatRegion, 0, 0x000F, 0x0000, 0x3FFF, 0x3FFF},
    {0x0400, kEndRegion, kLoopRegion, 0x000F, 0x0000, 0x3FFF, 0x3FFF},
    {0x3ABC, kLoopRegion, 0, 0x0A0F, 0x0000, 0x5555, 0x2AAA},
    {0x0C00, kRepeatRegion, kEndRegion, 0x440F, 0x6500, 0x3FFF, 0x3FFF},
    {0x1001, kLoopRegion + 12 * 16, 0, 0xFFFF, 0xFFFF, 0x3FFF, 0x3FFF},
    {0x3FFF, kEndRegion, kWrapRegion, 0x000F, 0x0000, 0x7000, 0x9000},
    {0x2FFF, kMarkerRegion, 0, 0x000F, 0x0000, 0x3FFF, 0x3FFF},
    {0x3FFF, kLoopRegion, 0, 0x000F, 0x0000, 0x3FFF, 0x3FFF},
};

void SetUpReverbAndCd(void)
{
    for (uint32_t reg = 0x1C0; reg <= 0x1FE; reg += 2) {
        bool volume = (reg >= 0x1C4 && reg <= 0x1D2) || reg >= 0x1FC;
        Tesk_SpuWrite(reg, volume ? (uint16_t)(0x3000 + (reg & 0x3F) * 0x80) : (uint16_t)(40 + (reg & 0x3F) * 23));
    }
    Tesk_SpuWrite(0x1A2, 0xF000); // 32 KB at the top of sound memory
    Tesk_SpuWrite(0x184, 0x3000);
    Tesk_SpuWrite(0x186, 0xD000);
    Tesk_SpuWrite(0x180, 0x0A00); // low enough that the sum of the voices rarely clips
    Tesk_SpuWrite(0x182, 0xF700);
    Tesk_SpuWrite(0x1B0, 0x3FFF);
    Tesk_SpuWrite(0x1B2, 0x2000);
    Tesk_SpuWrite(0x198, 0x5A5F);
    Tesk_SpuWrite(0x19A, 0x00C3);
    Tesk_SpuWrite(0x1AA, 0xC005); // unmuted, CD in the mix and the reverb, reverb not writing yet
    zvtest::SpuPlayCdDa(100000, ReadPattern);
}

void SetVoice(int i, const SceneVoice &s)
{
    SpuSetVoice(i, s.pitch, s.start, s.repeat, s.adsr1, s.adsr2, s.left, s.right);
}

void KeyBits(uint32_t offsetLow, uint32_t bits)
{
    Tesk_SpuWrite(offsetLow, (uint16_t)bits);
    Tesk_SpuWrite(offsetLow + 2, (uint16_t)(bits >> 16));
}

// Renders frames in chunks of the sizes given in turn and folds the output,
// then every voice's level and key status, into the fingerprint.
void Render(Fnv &fnv, int frames, std::initializer_list<int> chunks)
{
    std::vector<int16_t> out;
    int done = 0;
    while (done < frames) {
        for (int chunk : chunks) {
            int n = chunk < frames - done ? chunk : frames - done;
            if (n <= 0) {
                break;
            }
            out.assign((size_t)n * 2, 0);
            Tesk_SpuPullSamples(out.data(), n);
            for (int16_t s : out) {
                fnv.Add((uint16_t)s, 2);
            }
            done += n;
        }
    }
    for (int v = 0; v < kSpuVoiceCount; v++) {
        fnv.Add((uint16_t)Tesk_SpuRead((uint32_t)v * 16 + 0xC), 2);
        fnv.Add((uint32_t)Tesk_SpuVoiceKeyStatus(v), 1);
    }
}

void AddMemory(Fnv &fnv)
{
    std::vector<uint8_t> ram(kSpuRamBytes);
    Tesk_SpuMemRead(0, ram.data(), ram.size());
    for (uint8_t b : ram) {
        fnv.Add(b, 1);
    }
}

// What the mixer produced for this scene before the speed work.
const uint64_t kExpected[] = {
    0x373d704b29060f4bull, 0x6a32ed5c62158880ull, 0xb80d4f4a0776737dull,
    0x0cdac2acdbd540a4ull, 0x2f49ec6093c6d8ffull, 0xcaf74f9b7350d40bull,
};

TEST_F(SpuTest, LongVariedSceneIsUnchanged)
{
    WriteScene();
    SetUpReverbAndCd();
    for (int i = 0; i < kSpuVoiceCount; i++) {
        SetVoice(i, kVoices[i]);
    }
    std::vector<uint64_t> got;
    auto segment = [&](Fnv &fnv) { got.push_back(fnv.hash); };

    { // The first half of the voices, then the rest a few frames later.
        Fnv fnv;
        KeyBits(0x188, 0x000FFF);
        Render(fnv, 1, {1});
        Render(fnv, 7, {3, 4});
        KeyBits(0x188, 0xFFF000);
        Render(fnv, 3000, {1, 7, 100, 333, 1024});
        segment(fnv);
    }
    { // Pitches changed while playing, key-offs, a retrigger of a playing voice.
        Fnv fnv;
        Tesk_SpuWrite(0 * 16 + 0x4, 0x3FFF);
        Tesk_SpuWrite(1 * 16 + 0x4, 0x0200);
        Tesk_SpuWrite(9 * 16 + 0x4, 0x1FFF);
        KeyBits(0x18C, (1u << 2) | (1u << 8) | (1u << 12) | (1u << 20));
        KeyBits(0x188, 1u << 23);
        Render(fnv, 5000, {2048, 17, 999});
        segment(fnv);
    }
    { // Volumes: negative, the sweep bit, muted; reverb starts writing.
        Fnv fnv;
        Tesk_SpuWrite(3 * 16 + 0x0, 0xC000);
        Tesk_SpuWrite(4 * 16 + 0x2, 0x8123);
        Tesk_SpuWrite(18 * 16 + 0x0, 0x7FFF);
        Tesk_SpuWrite(0x1AA, 0xC085);
        Render(fnv, 8000, {4096, 13});
        segment(fnv);
    }
    { // New envelopes and starts, keyed on again.
        Fnv fnv;
        for (int i = 0; i < kSpuVoiceCount; i++) {
            SceneVoice s = kVoices[(i + 7) % kSpuVoiceCount];
            s.pitch = (uint16_t)(s.pitch ^ (0x0155 * (uint32_t)i));
            SetVoice(i, s);
        }
        KeyBits(0x188, 0xFFFFFF);
        Render(fnv, 6000, {500, 1, 64});
        KeyBits(0x18C, 0x0F0F0F);
        Render(fnv, 6000, {777});
        segment(fnv);
    }
    { // Sound memory rewritten under the playing voices, a mute, send bits.
        Fnv fnv;
        Lcg rng = {777};
        const uint8_t flags[24] = {0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03};
        WriteBlocks(rng, kLoopRegion, 24, flags);
        Tesk_SpuWrite(0x198, 0xFFFF);
        Tesk_SpuWrite(0x19A, 0x00FF);
        Render(fnv, 3000, {300});
        Tesk_SpuWrite(0x1AA, 0x8085);
        Render(fnv, 1000, {1000});
        Tesk_SpuWrite(0x1AA, 0xC081);
        KeyBits(0x188, 0xAAAAAA);
        Render(fnv, 9000, {2048});
        segment(fnv);
    }
    { // Everything keyed off and released, a long tail of reverb and CD.
        Fnv fnv;
        KeyBits(0x18C, 0xFFFFFF);
        Render(fnv, 20000, {2048});
        AddMemory(fnv);
        segment(fnv);
    }

    ASSERT_EQ(got.size(), sizeof(kExpected) / sizeof(kExpected[0]));
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i], kExpected[i]) << "segment " << i << " now 0x" << std::hex << got[i];
    }
}

} // namespace
