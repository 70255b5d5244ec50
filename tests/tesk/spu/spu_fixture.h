// A fresh sound processor for each test, with no audio device: the test
// renders frames itself. Helpers write ADPCM blocks and set voices up.
#pragma once

#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"
#include "tesk/src/tesk/tesk_spu_local.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <vector>

namespace zvtest {

class SpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tesk_AudioSetOfflineForTests(1);
        Tesk_CdResetForTests();
        Tesk_SpuResetForTests();
        Tesk_PcmMusicUnload();
        Tesk_ResetNoticesForTests();
        Tesk_SpuInit();
    }
    void TearDown() override
    {
        Tesk_CdResetForTests();
        Tesk_SpuResetForTests();
        Tesk_AudioSetOfflineForTests(0);
    }
};

// A 16-byte block: header (shift | filter << 4), flags, and every data byte
// set to fill (two nibbles, low first).
inline void SpuWriteBlock(uint32_t addr, uint8_t header, uint8_t flags, uint8_t fill)
{
    uint8_t block[16];
    block[0] = header;
    block[1] = flags;
    for (int i = 2; i < 16; i++) {
        block[i] = fill;
    }
    Tesk_SpuMemWrite(addr, block, sizeof(block));
}

inline void SpuSetVoice(int voice, uint16_t pitch, uint32_t start, uint32_t repeat, uint16_t adsr1, uint16_t adsr2,
                        uint16_t left = 0x3FFF, uint16_t right = 0x3FFF)
{
    uint32_t base = (uint32_t)voice * 16;
    Tesk_SpuWrite(base + 0x0, left);
    Tesk_SpuWrite(base + 0x2, right);
    Tesk_SpuWrite(base + 0x4, pitch);
    Tesk_SpuWrite(base + 0x6, (uint16_t)(start / 8));
    Tesk_SpuWrite(base + 0x8, adsr1);
    Tesk_SpuWrite(base + 0xA, adsr2);
    Tesk_SpuWrite(base + 0xE, (uint16_t)(repeat / 8));
}

inline void SpuKeyOn(int voice)
{
    if (voice < 16) {
        Tesk_SpuWrite(0x188, (uint16_t)(1u << voice));
    } else {
        Tesk_SpuWrite(0x18A, (uint16_t)(1u << (voice - 16)));
    }
}

inline void SpuKeyOff(int voice)
{
    if (voice < 16) {
        Tesk_SpuWrite(0x18C, (uint16_t)(1u << voice));
    } else {
        Tesk_SpuWrite(0x18E, (uint16_t)(1u << (voice - 16)));
    }
}

// Renders frames and returns them interleaved.
inline std::vector<int16_t> SpuRender(int frames)
{
    std::vector<int16_t> out((size_t)frames * 2);
    Tesk_SpuPullSamples(out.data(), frames);
    return out;
}

// Plays CD-DA from sector 0 of a virtual disc of one audio track whose
// sectors read makes.
inline void SpuPlayCdDa(int32_t sectors, CdSectorReadCallback read)
{
    const CdSectorBackendTrack track = {0, sectors, 1, 0};
    ASSERT_EQ(Tesk_CdSetSectorBackend(&track, 1, sectors, read, nullptr), 0);
    uint8_t mode = CdlModeDA;
    ASSERT_EQ(CdControl(CdlSetmode, &mode, nullptr), 1);
    CdPos pos = {};
    CdIntToPos(0, &pos);
    ASSERT_EQ(CdControl(CdlPlay, &pos.minute, nullptr), 1);
}

inline int16_t SpuRamWord(uint32_t addr)
{
    int16_t value = 0;
    Tesk_SpuMemRead(addr, &value, 2);
    return value;
}

} // namespace zvtest
