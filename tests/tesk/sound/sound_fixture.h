// A fresh sound processor and sound libraries for each test, with no audio
// device: the test flushes and renders frames itself.
#pragma once

#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libetc.h"
#include "tesk/src/tesk/libspu.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <vector>

namespace zvtest {

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tesk_AudioSetOfflineForTests(1);
        Tesk_CdResetForTests();
        Tesk_SpuResetForTests();
        Tesk_SpuLibResetForTests();
        Tesk_RcntResetForTests();
        Tesk_PcmMusicUnload();
        Tesk_ResetNoticesForTests();
        Tesk_SpuInit();
        SpuInit();
    }
    void TearDown() override
    {
        Tesk_SpuLibResetForTests();
        Tesk_CdResetForTests();
        Tesk_SpuResetForTests();
        Tesk_RcntResetForTests();
        Tesk_AudioSetOfflineForTests(0);
    }
};

inline uint16_t SpuReg(uint32_t offset)
{
    return (uint16_t)Tesk_SpuRead(offset);
}

inline uint16_t VoiceReg(int voice, uint32_t field)
{
    return (uint16_t)Tesk_SpuRead((uint32_t)voice * 16 + field);
}

inline std::vector<uint8_t> SpuRamBytes(uint32_t addr, uint32_t len)
{
    std::vector<uint8_t> out(len);
    Tesk_SpuMemRead(addr, out.data(), len);
    return out;
}

} // namespace zvtest
