// VAB sound banks: where their samples land in sound memory, which headers
// and bodies are refused, and closing.
#include "tests/tesk/sound/sound_fixture.h"

#include <functional>
#include <string>

namespace {

using zvtest::OpenAndUpload;
using zvtest::OpenBank;
using zvtest::PlainBank;
using zvtest::SoundTest;
using zvtest::SpuRamBytes;
using zvtest::VoiceReg;

class VabTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        _SsInit();
    }
};

TEST_F(VabTest, SamplesPlacedAfterEachOther)
{
    // Sizes 0 (the gap before sample 1), 10 and 20 units of 8 bytes from
    // 0x1010: samples 1, 2, 3 at 0x1010, 0x1060 and 0x1100.
    SoundBank bank = PlainBank(5, 3, {80, 160, 16});
    for (int p = 0; p < 3; p++) {
        bank.programs[(size_t)p].tones[0].sample = (uint16_t)(p + 1);
    }
    OpenBank open;
    ASSERT_EQ(OpenAndUpload(bank, &open), 0);
    // Slots in program entries 0 and 1, bytes 12..15: 0x202, 0x20C, 0x220.
    EXPECT_EQ(open.header[32 + 12] | open.header[32 + 13] << 8, 0x202);
    EXPECT_EQ(open.header[32 + 14] | open.header[32 + 15] << 8, 0x20C);
    EXPECT_EQ(open.header[48 + 12] | open.header[48 + 13] << 8, 0x220);
    const uint32_t starts[3] = {0x1010, 0x1060, 0x1100};
    for (int p = 0; p < 3; p++) {
        ASSERT_EQ(SsUtKeyOnV((int16_t)p, open.id, (int16_t)p, 0, 60, 0, 127, 127), p);
    }
    _SsVmFlush();
    for (int p = 0; p < 3; p++) {
        EXPECT_EQ(VoiceReg(p, 0x6), starts[p] / 8) << p;
    }
    ASSERT_EQ(open.body.size(), 256u);
    EXPECT_EQ(SpuRamBytes(0x1060, 160), std::vector<uint8_t>(open.body.begin() + 80, open.body.begin() + 240));
}

TEST_F(VabTest, ProgramEntriesFollowVersion)
{
    OpenBank v4;
    SoundBank bank4 = PlainBank(4, 64);
    EXPECT_EQ(OpenAndUpload(bank4, &v4), 0);
    SoundBank bank4over = PlainBank(4, 64);
    bank4over.programCountOverride = 65;
    OpenBank refused;
    EXPECT_EQ(OpenAndUpload(bank4over, &refused, 0x20000), -1);
    // A version-5 bank of 128 programs: program 127 of the version-4 bank
    // is still outside that bank's own table.
    OpenBank v5;
    EXPECT_EQ(OpenAndUpload(PlainBank(5, 128), &v5, 0x30000), 1);
    EXPECT_EQ(SsUtKeyOnV(0, v5.id, 127, 0, 60, 0, 127, 127), 0);
    EXPECT_EQ(SsUtKeyOnV(1, v4.id, 127, 0, 60, 0, 127, 127), -1);
    EXPECT_EQ(SsUtKeyOnV(1, v4.id, 63, 0, 60, 0, 127, 127), 1);
}

TEST_F(VabTest, MalformedHeadersAndBodiesAreRefused)
{
    struct Case {
        std::string name;
        std::function<void(SoundBank *)> bank;
        std::function<void(std::vector<uint8_t> *header, std::vector<uint8_t> *body)> bytes;
        uint32_t address;
        int openResult;  // 0 = opens as slot 0
        int uploadResult;
    };
    auto none = [](SoundBank *) {};
    auto same = [](std::vector<uint8_t> *, std::vector<uint8_t> *) {};
    const Case cases[] = {
        {"plain", none, same, 0x1010, 0, 0},
        {"header cut short", none, [](std::vector<uint8_t> *h, std::vector<uint8_t> *) { h->pop_back(); }, 0x1010, -1, -1},
        {"header of 31 bytes", none, [](std::vector<uint8_t> *h, std::vector<uint8_t> *) { h->resize(31); }, 0x1010, -1, -1},
        {"bad magic", none, [](std::vector<uint8_t> *h, std::vector<uint8_t> *) { (*h)[2] = 'X'; }, 0x1010, -1, -1},
        {"more programs than entries", [](SoundBank *b) { b->programCountOverride = 129; }, same, 0x1010, -1, -1},
        {"version 4 with 128 samples", [](SoundBank *b) { b->version = 4; b->sampleCountOverride = 128; }, same, 0x1010, -1, -1},
        {"version 4 with 127 samples", [](SoundBank *b) { b->version = 4; b->sampleCountOverride = 127; }, same, 0x1010, 0, 0},
        {"tone naming a sample past the count", [](SoundBank *b) { b->programs[1].tones[0].sample = 2; }, same, 0x1010, -1, -1},
        {"tone naming the noise", [](SoundBank *b) { b->programs[1].tones[0].sample = 255; }, same, 0x1010, 0, 0},
        {"program of 17 tones", [](SoundBank *b) { b->programs[0].tones.resize(16); },
         [](std::vector<uint8_t> *h, std::vector<uint8_t> *) { (*h)[32] = 17; }, 0x1010, -1, -1},
        {"body cut short", none, [](std::vector<uint8_t> *, std::vector<uint8_t> *b) { b->pop_back(); }, 0x1010, 0, -1},
        {"body past the end of sound memory", none, same, 0x7FFF0, -1, -1},
        {"address below the transfer area", none, same, 0x800, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tesk_SndResetForTests();
        _SsInit();
        std::vector<uint8_t> guard = SpuRamBytes(0x800, 64);
        SoundBank bank = PlainBank(5, 2, {64});
        c.bank(&bank);
        std::vector<uint8_t> header = SoundBuildVabHeader(bank);
        std::vector<uint8_t> body = SoundBuildVabBody(bank);
        c.bytes(&header, &body);
        int16_t id = Tesk_SsVabOpenHeadStickySized(header.data(), header.size(), -1, c.address);
        EXPECT_EQ(id, c.openResult);
        int16_t uploaded = Tesk_SsVabTransBodySized(body.data(), body.size(), 0);
        EXPECT_EQ(uploaded, c.uploadResult);
        EXPECT_EQ(SpuRamBytes(0x800, 64), guard); // nothing landed on the capture area
        if (c.openResult < 0) {
            // A refused header leaves its slot free.
            OpenBank next;
            EXPECT_EQ(OpenAndUpload(PlainBank(5, 1), &next), 0);
        }
    }
}

TEST_F(VabTest, SlotsAndClosing)
{
    OpenBank first;
    SoundBank bank = PlainBank(5, 1, {0x100});
    ASSERT_EQ(OpenAndUpload(bank, &first, 0), 0);
    std::vector<uint8_t> header = SoundBuildVabHeader(bank);
    // An id in use or out of range is refused.
    EXPECT_EQ(Tesk_SsVabOpenHeadSized(header.data(), header.size(), 0), -1);
    EXPECT_EQ(Tesk_SsVabOpenHeadSized(header.data(), header.size(), 16), -1);
    int16_t second = Tesk_SsVabOpenHeadSized(header.data(), header.size(), 5);
    EXPECT_EQ(second, 5);
    // Header only: the body is pending and close leaves the slot alone.
    SsVabClose(5);
    EXPECT_EQ(Tesk_SsVabOpenHeadSized(header.data(), header.size(), 5), -1);
    EXPECT_EQ(SsVabTransCompleted(0), 1);
    EXPECT_EQ(SsVabTransCompleted(1), 0);
    // Closing frees the first bank's memory and the next bank takes it; a
    // key-on of the closed bank is refused.
    SsVabClose(0);
    EXPECT_EQ(SsUtKeyOnV(0, 0, 0, 0, 60, 0, 127, 127), -1);
    OpenBank again;
    ASSERT_EQ(OpenAndUpload(bank, &again, 0), 0);
    ASSERT_EQ(SsUtKeyOnV(0, 0, 0, 0, 60, 0, 127, 127), 0);
    _SsVmFlush();
    EXPECT_EQ(VoiceReg(0, 0x6), 0x1010 / 8);
}

} // namespace
