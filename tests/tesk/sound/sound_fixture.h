// A fresh sound processor and sound libraries for each test, with no audio
// device: the test flushes and renders frames itself.
#pragma once

#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libetc.h"
#include "tesk/src/tesk/libsnd.h"
#include "tesk/src/tesk/libspu.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"
#include "tests/support/sound_test_state.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <vector>

namespace zvtest {

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SoundStartOffline();
        SpuInit();
    }
    void TearDown() override { SoundStopOffline(); }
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

#include "tools/sound_builder/sound_builder.h"

namespace zvtest {

// A bank opened and uploaded, with the header kept alive for the library.
struct OpenBank {
    std::vector<uint8_t> header;
    std::vector<uint8_t> body;
    int16_t id = -1;
};

// samples of the given byte sizes (multiples of 16), each a looping block
// chain of silence; programs with one tone each on sample 1.
inline SoundBank PlainBank(int version, int programs, std::vector<size_t> sampleBytes = {32})
{
    SoundBank bank;
    bank.version = version;
    for (size_t bytes : sampleBytes) {
        std::vector<uint8_t> sample(bytes, 0);
        sample[1] = 0x04;
        sample[bytes - 15] = 0x03;
        bank.samples.push_back(sample);
    }
    for (int p = 0; p < programs; p++) {
        SoundProgram program;
        program.tones.push_back(SoundTone{});
        bank.programs.push_back(program);
    }
    return bank;
}

// Opens at a fixed address (or the allocator's with address 0) and uploads.
inline int16_t OpenAndUpload(const SoundBank &bank, OpenBank *out, uint32_t address = 0x1010)
{
    out->header = SoundBuildVabHeader(bank);
    out->body = SoundBuildVabBody(bank);
    out->id = address != 0 ? Tesk_SsVabOpenHeadStickySized(out->header.data(), out->header.size(), -1, address)
                           : Tesk_SsVabOpenHeadSized(out->header.data(), out->header.size(), -1);
    if (out->id < 0) {
        return -1;
    }
    const uint8_t none = 0;
    const uint8_t *body = out->body.empty() ? &none : out->body.data();
    return Tesk_SsVabTransBodySized(body, out->body.size(), out->id);
}

} // namespace zvtest
