// The low-level sound library: start-up, transfers, the sound-memory
// allocator, reverb presets and the common mix settings, against the
// console's rules worked by hand (working in the comments).
#include "tests/tesk/sound/sound_fixture.h"

#include <map>
#include <random>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

using zvtest::SoundTest;
using zvtest::SpuRamBytes;
using zvtest::SpuReg;
using zvtest::VoiceReg;

TEST_F(SoundTest, StartUpLeavesSilentBlockAndVoicesOnIt)
{
    // The silent looping block at 0x1000: sixteen bytes of 7 (shift 7,
    // filter 0, flags end + repeat + loop start, data 0x07).
    EXPECT_EQ(SpuRamBytes(0x1000, 16), std::vector<uint8_t>(16, 7));
    EXPECT_EQ(SpuReg(0x1AA), 0xC000); // enabled, unmuted
    EXPECT_EQ(SpuReg(0x1A2), 0xFFFE); // reverb work area of mode 0
    for (int v = 0; v < 24; v++) {
        EXPECT_EQ(VoiceReg(v, 0x6), 0x200) << v;
        EXPECT_EQ(VoiceReg(v, 0x4), 0x3FFF) << v;
        EXPECT_EQ(VoiceReg(v, 0x0), 0) << v;
    }
}

TEST_F(SoundTest, TransferStartAddress)
{
    struct Case {
        uint32_t address;
        uint32_t result;
        uint32_t startAfter; // byte address an upload then lands at
    } cases[] = {
        {0x1001, 0x1008, 0x1008}, {0x1000, 0x1000, 0x1000}, {0xFFF, 0, 0x1000},
        {0x7FFF8, 0x7FFF8, 0x7FFF8}, {0x7FFF9, 0, 0x7FFF8}, {0x80000, 0, 0x7FFF8},
    };
    SpuSetTransferStartAddr(0x1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(SpuSetTransferStartAddr(c.address), c.result);
        const uint8_t byte = 0x5A;
        Tesk_SpuMemWrite(c.startAfter, "\0", 1);
        SpuWrite(&byte, 1);
        EXPECT_EQ(SpuRamBytes(c.startAfter, 1)[0], 0x5A);
    }
}

TEST_F(SoundTest, UploadsClampAndNeverWrap)
{
    std::vector<uint8_t> data(600000);
    for (size_t i = 0; i < data.size(); i++) {
        data[i] = (uint8_t)(i * 7 + 1);
    }
    ASSERT_EQ(SpuSetTransferStartAddr(0x1010), 0x1010u);
    EXPECT_EQ(SpuWrite(data.data(), (uint32_t)data.size()), 0x7EFF0u);
    EXPECT_EQ(SpuRamBytes(0x1010, 0x7EFF0), std::vector<uint8_t>(data.begin(), data.begin() + 0x7EFF0));

    // 16 bytes from 0x7FFF8 would run past the end: refused, nothing written
    // at either end.
    std::vector<uint8_t> before = SpuRamBytes(0, 16);
    ASSERT_EQ(SpuSetTransferStartAddr(0x7FFF8), 0x7FFF8u);
    EXPECT_EQ(SpuWrite(data.data(), 16), 0u);
    EXPECT_EQ(SpuRamBytes(0, 16), before);
    EXPECT_EQ(SpuWrite(data.data(), 8), 8u);
}

TEST_F(SoundTest, FifoUploadPadsOddSize)
{
    std::vector<uint8_t> ff(72, 0xFF);
    Tesk_SpuMemWrite(0x2000, ff.data(), ff.size());
    uint8_t data[67];
    for (int i = 0; i < 67; i++) {
        data[i] = (uint8_t)(i + 1);
    }
    SpuSetTransferMode(kSpuTransferByIo);
    ASSERT_EQ(SpuSetTransferStartAddr(0x2000), 0x2000u);
    EXPECT_EQ(SpuWrite(data, sizeof(data)), 67u);
    std::vector<uint8_t> got = SpuRamBytes(0x2000, 70);
    for (int i = 0; i < 67; i++) {
        EXPECT_EQ(got[i], i + 1) << i;
    }
    EXPECT_EQ(got[67], 0);    // the padding byte of the last word
    EXPECT_EQ(got[68], 0xFF); // untouched after it
    EXPECT_EQ(SpuReg(0x1AA) & 0x30, 0); // transfer bits cleared again
}

TEST_F(SoundTest, AllocatorCases)
{
    uint32_t list[5 * 2];
    EXPECT_EQ(SpuMalloc(64), -1); // no list yet
    EXPECT_EQ(SpuInitMalloc(0, list), 0);
    ASSERT_EQ(SpuInitMalloc(4, list), 4);
    EXPECT_EQ(SpuMalloc(7), -1); // fewer than 8 bytes
    int32_t a = SpuMalloc(100);  // 104 bytes
    int32_t b = SpuMalloc(100);
    EXPECT_EQ(a, 0x1010);
    EXPECT_EQ(b, 0x1078);
    SpuFree((uint32_t)a);
    EXPECT_EQ(SpuMalloc(50), 0x1010); // 56 bytes into the freed 104
    EXPECT_EQ(SpuMalloc(48), 0x1048); // exactly the remainder
    EXPECT_EQ(SpuMalloc(0x80000), -1);
    // Everything that is left: 0x80000 - 0x10E0.
    EXPECT_EQ(SpuMalloc(0x80000 - 0x10E0), 0x10E0);
    EXPECT_EQ(SpuMalloc(8), -1);
    SpuFree(0x1048);
    EXPECT_EQ(SpuMalloc(8), 0x1048);
}

TEST_F(SoundTest, AllocatorMatchesFirstFitModel)
{
    // The model: allocated ranges by address; a request takes the lowest
    // gap (from 0x1010 to the end of sound memory) that holds it.
    std::mt19937 random(20261212);
    std::vector<uint32_t> list(65 * 2);
    ASSERT_EQ(SpuInitMalloc(64, list.data()), 64);
    std::map<uint32_t, uint32_t> model; // address → rounded size
    for (int step = 0; step < 4000; step++) {
        bool doAlloc = model.size() < 3 || (model.size() < 20 && random() % 2 == 0);
        if (doAlloc) {
            uint32_t size = 8 + random() % 40000;
            uint32_t rounded = (size + 7) & ~7u;
            int32_t expected = -1;
            uint32_t at = 0x1010;
            for (const auto &[address, used] : model) {
                if (address - at >= rounded) {
                    break;
                }
                at = address + used;
            }
            if (0x80000 - at >= rounded) {
                expected = (int32_t)at;
            }
            int32_t got = SpuMalloc((int32_t)size);
            ASSERT_EQ(got, expected) << "step " << step << " size " << size;
            if (got >= 0) {
                model[(uint32_t)got] = rounded;
            }
        } else {
            auto it = model.begin();
            std::advance(it, random() % model.size());
            SpuFree(it->first);
            model.erase(it);
        }
    }
}

// Hexadecimal words separated by spaces.
std::vector<uint16_t> ReverbWords(const char *text)
{
    std::vector<uint16_t> words;
    for (const char *at = text; *at != 0;) {
        char *end = nullptr;
        words.push_back((uint16_t)strtoul(at, &end, 16));
        at = end;
    }
    return words;
}

TEST_F(SoundTest, ReverbPresetsAndWorkAreas)
{
    // Registers 0x1C0..0x1FE as the console's library loads modes 0..4, word
    // for word; modes 5..9 are this library's own and only their work areas
    // are the console's.
    struct Case {
        int mode;
        uint16_t start;
        const char *words;
    } cases[] = {
        {0, 0xFFFE, "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 "
                    "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"},
        {1, 0xFB28, "007D 005B 6D80 54B8 BED0 0000 0000 BA80 5800 5300 04D6 0333 03F0 0227 0374 01EF "
                    "0334 01B5 0000 0000 0000 0000 0000 0000 0000 0000 01B4 0136 00B8 005C 8000 8000"},
        {2, 0xFC18, "0033 0025 70F0 4FA8 BCE0 4410 C0F0 9C00 5280 4EC0 03E4 031B 03A4 02AF 0372 0266 "
                    "031C 025D 025C 018E 022F 0135 01D2 00B7 018F 00B5 00B4 0080 004C 0026 8000 8000"},
        {3, 0xF6F8, "00B1 007F 70F0 4FA8 BCE0 4510 BEF0 B4C0 5280 4EC0 0904 076B 0824 065F 07A2 0616 "
                    "076C 05ED 05EC 042E 050F 0305 0462 02B7 042F 0265 0264 01B2 0100 0080 8000 8000"},
        {4, 0xF204, "00E3 00A9 6F60 4FA8 BCE0 4510 BEF0 A680 5680 52C0 0DFB 0B58 0D09 0A3C 0BD9 0973 "
                    "0B59 08DA 08D9 05E9 07EC 04B0 06EF 03D2 05EA 031D 031C 0238 0154 00AA 8000 8000"},
        {5, 0xEA44, nullptr}, {6, 0xE128, nullptr}, {7, 0xCFF8, nullptr}, {8, 0xCFF8, nullptr},
        {9, 0xF880, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // Each load over registers a different mode left behind.
        SpuReverbSettings other = {kSpuReverbMaskMode, c.mode == 4 ? 3 : 4, 0, 0};
        ASSERT_EQ(SpuSetReverbModeParam(&other), 0);
        SpuReverbSettings settings = {kSpuReverbMaskMode | kSpuReverbMaskDepthLeft, c.mode, 0x1234, 0x5678};
        ASSERT_EQ(SpuSetReverbModeParam(&settings), 0);
        EXPECT_EQ(SpuReg(0x1A2), c.start);
        EXPECT_EQ(SpuReg(0x184), 0x1234);
        EXPECT_EQ(SpuReg(0x186), 0); // not named by the mask
        if (c.words != nullptr) {
            const std::vector<uint16_t> words = ReverbWords(c.words);
            ASSERT_EQ(words.size(), 32u);
            for (uint32_t i = 0; i < 32; i++) {
                EXPECT_EQ(SpuReg(0x1C0 + 2 * i), words[i]) << std::hex << "register " << 0x1C0 + 2 * i;
            }
        }
        // Every delay and address word stays inside the work area, which
        // runs from the start to the end of sound memory.
        uint32_t area = 0x10000 - c.start;
        for (uint32_t offset : {0x1C0u, 0x1C2u}) {
            EXPECT_LT(SpuReg(offset), area);
        }
        for (uint32_t offset = 0x1D4; offset <= 0x1FA; offset += 2) {
            EXPECT_LT(SpuReg(offset), area) << std::hex << offset;
        }
    }
    SpuReverbSettings bad = {kSpuReverbMaskMode, 10, 0, 0};
    EXPECT_EQ(SpuSetReverbModeParam(&bad), -1);
    bad.mode = 9 | kSpuReverbModeClear;
    EXPECT_EQ(SpuSetReverbModeParam(&bad), 0);
    EXPECT_EQ(SpuSetReverbModeParam(nullptr), -1);
    // Depth only: the preset stays.
    SpuReverbSettings depth = {kSpuReverbMaskDepthRight, 0, 0, 0x0777};
    ASSERT_EQ(SpuSetReverbModeParam(&depth), 0);
    EXPECT_EQ(SpuReg(0x186), 0x0777);
    EXPECT_EQ(SpuReg(0x1A2), 0xF880);
}

TEST_F(SoundTest, ReverbRefusedOverAllocatedMemory)
{
    uint32_t list[9 * 2];
    SpuInitMalloc(8, list);
    EXPECT_EQ(SpuSetReverb(1), 1);
    EXPECT_EQ(SpuReg(0x1AA) & 0x80, 0x80);
    EXPECT_EQ(SpuSetReverb(5), 1); // other values only ask
    // A block reaching the work area of mode 0 (the last 16 bytes).
    ASSERT_EQ(SpuMalloc(0x80000 - 0x1010), 0x1010);
    EXPECT_EQ(SpuSetReverb(1), 0);
    EXPECT_EQ(SpuReg(0x1AA) & 0x80, 0);
    SpuReserveReverbWorkArea(1);
    EXPECT_EQ(SpuSetReverb(1), 1);
    EXPECT_EQ(SpuSetReverb(0), 0);
    EXPECT_EQ(SpuReg(0x1AA) & 0x80, 0);
    // With the reserve the tail keeps the work area free.
    SpuFree(0x1010);
    EXPECT_EQ(SpuMalloc(0x80000 - 0x1010), -1);
    EXPECT_EQ(SpuMalloc(0x80000 - 0x1010 - 16), 0x1010);
}

TEST_F(SoundTest, CommonAttributes)
{
    struct Case {
        uint64_t mask;
        int16_t value;
        int16_t mode;
        uint16_t left; // register 0x180 afterwards
    } cases[] = {
        {kSpuMixMainLeft, 0x3FFF, 3, 0x3FFF},                          // no mode bit: value & 0x7FFF
        {kSpuMixMainLeft, -1, 0, 0x7FFF},
        {kSpuMixMainLeft | kSpuMixMainModeLeft, 0x1234, 0, 0x1234},      // mode 0: plain
        {kSpuMixMainLeft | kSpuMixMainModeLeft, 100, 1, 0x8000 + 100},   // sweep forms
        {kSpuMixMainLeft | kSpuMixMainModeLeft, 300, 7, 0xE000 + 127},
        {kSpuMixMainLeft | kSpuMixMainModeLeft, -5, 4, 0xB000},
        {kSpuMixMainLeft | kSpuMixMainModeLeft, 0x0555, 8, 0x0555},      // above 7: plain
        {0, 20, 2, 0x9000 + 20},                                         // zero mask: everything
    };
    for (const Case &c : cases) {
        SpuMixAttributes a = {};
        a.mask = c.mask;
        a.mainLeft = c.value;
        a.mainModeLeft = c.mode;
        SpuSetCommonAttr(&a);
        EXPECT_EQ(SpuReg(0x180), c.left) << c.mask << " " << c.value << " " << c.mode;
    }
    SpuMixAttributes a = {};
    a.mask = kSpuMixCdLeft | kSpuMixCdRight | kSpuMixCdMix | kSpuMixCdReverb | kSpuMixExtLeft;
    a.cdLeft = 0x7FFF;
    a.cdRight = 0x1111;
    a.cdMix = 1;
    a.cdReverb = 1;
    a.extLeft = 0x2222;
    SpuSetCommonAttr(&a);
    EXPECT_EQ(SpuReg(0x1B0), 0x7FFF);
    EXPECT_EQ(SpuReg(0x1B2), 0x1111);
    EXPECT_EQ(SpuReg(0x1B4), 0x2222);
    EXPECT_EQ(SpuReg(0x1AA) & 0x0F, 0x05);
    a.mask = kSpuMixCdReverb | kSpuMixExtMix;
    a.cdReverb = 0;
    a.extMix = 7;
    SpuSetCommonAttr(&a);
    EXPECT_EQ(SpuReg(0x1AA) & 0x0F, 0x03);
}

TEST_F(SoundTest, KeyStatusOfLowestVoice)
{
    // Voice 4 keyed on the silent block: sounding (status 3 while its level
    // is still 0 during the key-on delay).
    Tesk_SpuWrite(4 * 16 + 0x8, 0x000F);
    Tesk_SpuWrite(0x188, 1u << 4);
    EXPECT_EQ(SpuGetKeyStatus(0x30), Tesk_SpuVoiceKeyStatus(4));
    EXPECT_EQ(SpuGetKeyStatus(0x30), 3);
    EXPECT_EQ(SpuGetKeyStatus(0x20), 0);
    EXPECT_EQ(SpuGetKeyStatus(0x1000000), -1);
    EXPECT_EQ(SpuGetKeyStatus(0), -1);
}

} // namespace
