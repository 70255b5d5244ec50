// A sound bank and a song from arbitrary bytes, as the disc would hand them
// over: a flags byte, two bytes for the VAB header's length and two for the
// body's (in units of 4 bytes); the header, the body and the SEQ follow.
// Flags help the fuzzer past the magic numbers: bit 0 writes the VAB magic,
// bit 1 pads the header with zeros to the size its counts ask for, bit 2
// writes a SEQ header. The bank is opened and uploaded, a few tones are
// keyed straight from the input, then the song plays with the mixer
// running now and then.
//
// Bound: the song plays for 16 sequencer ticks and one more for each of its
// bytes, at most 600: a short song costs little, and one whose events lie
// close together still plays through.
#include "fuzz/fuzz_seeds.h"
#include "fuzz/vab_fuzz_shape.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libsnd.h"
#include "tesk/src/tesk/libspu.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"
#include "tools/sound_builder/sound_builder.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

namespace {

enum { kTicksBase = 16, kTicksPerSongByte = 1, kTicksMax = 600, kMixEvery = 64, kMixFrames = 64 };

std::vector<uint8_t> s_header;
std::vector<uint8_t> s_body;
std::vector<uint8_t> s_song;
std::vector<uint8_t> s_table(4 * kSndScoreRecordBytes);

void Prepare(void)
{
    static const bool ready = [] {
        tesk_logLevel = kTeskLogError + 1;
        Tesk_AudioSetOfflineForTests(1);
        Tesk_SpuInit();
        return true;
    }();
    (void)ready;
}

// The sound libraries afresh, and the input's bank opened and uploaded;
// the bank's number, negative when refused.
int16_t OpenBank(void)
{
    Tesk_SndResetForTests();
    Tesk_SpuReset(1);
    SpuInit();
    _SsInit();
    const int16_t bank = Tesk_SsVabOpenHeadSized(s_header.data(), s_header.size(), -1);
    if (bank >= 0) {
        Tesk_SsVabTransBodySized(s_body.data(), s_body.size(), bank);
    }
    return bank;
}

// The input's song opened over the bank; its number, negative when refused.
int16_t OpenSong(int16_t bank)
{
    SsSetTableSize(s_table.data(), 4, 1);
    SsSetTickMode(0x103C);
    return Tesk_SsSeqOpenSized(s_song.data(), s_song.size(), bank);
}

// A bank of two programs (one tone; two tones split at note 64) over two
// looped sines, in the version given.
SoundBank SeedBank(int32_t version)
{
    SoundBank bank;
    bank.version = version;
    SoundTone low;
    low.high = 63;
    SoundTone high = low;
    high.low = 64;
    high.high = 127;
    high.sample = 2;
    high.mode = 4;
    SoundProgram single;
    single.tones = {low};
    SoundProgram split;
    split.tones = {low, high};
    bank.programs = {single, split};
    bank.samples = {SoundEncodeSample(SoundSine(224, 28, 8000), true), SoundEncodeSample(SoundSine(112, 14, 12000), true)};
    return bank;
}

// Notes on two channels with a program change, controllers, a bend and a
// tempo change, then the end.
std::vector<uint8_t> SeedSong(uint32_t tempo)
{
    SoundSeq seq = SoundSeqBegin(480, tempo);
    SoundSeqProgram(&seq, 0, 1, 1);
    SoundSeqControl(&seq, 0, 0, 7, 100);
    SoundSeqControl(&seq, 0, 1, 10, 20);
    SoundSeqNoteOn(&seq, 0, 0, 60, 100);
    SoundSeqNoteOn(&seq, 0, 1, 70, 90);
    SoundSeqBend(&seq, 120, 0, 80);
    SoundSeqNoteOff(&seq, 120, 0, 60);
    SoundSeqTempo(&seq, 0, tempo / 2);
    SoundSeqNoteOn(&seq, 60, 0, 50, 64);
    SoundSeqNoteOff(&seq, 240, 1, 70);
    SoundSeqEnd(&seq, 240);
    return seq.bytes;
}

void MakeSeeds(FuzzSeedSink *sink)
{
    const struct {
        uint8_t flags;
        int32_t version;
        uint32_t tempo;
    } kSeeds[] = {{0, 5, 500000}, {0, 4, 250000}, {7, 5, 400000}};
    for (const auto &s : kSeeds) {
        const SoundBank bank = SeedBank(s.version);
        const std::vector<uint8_t> header = SoundBuildVabHeader(bank);
        const std::vector<uint8_t> body = SoundBuildVabBody(bank);
        const std::vector<uint8_t> song = SeedSong(s.tempo);
        std::vector<uint8_t> input = {s.flags, (uint8_t)(header.size() / 4), (uint8_t)(header.size() / 1024),
                                      (uint8_t)(body.size() / 4), (uint8_t)(body.size() / 1024)};
        input.insert(input.end(), header.begin(), header.end());
        input.insert(input.end(), body.begin(), body.end());
        input.insert(input.end(), song.begin(), song.end());
        Prepare();
        VabFuzzSplit(input.data(), input.size(), &s_header, &s_body, &s_song);
        const int16_t opened = OpenBank();
        FuzzSeedExpect(sink, opened >= 0 && OpenSong(opened) >= 0, "a seed's bank or song is refused");
        FuzzSeedAdd(sink, input);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Prepare();
    if (!VabFuzzSplit(data, size, &s_header, &s_body, &s_song)) {
        return 0;
    }
    const uint8_t flags = data[0];
    if ((flags & 4) != 0 && s_song.size() >= 15) {
        memcpy(s_song.data(), "pQES", 4);
        s_song[7] = 1;
        s_song[9] |= 1;
        s_song[12] |= 1;
    }

    const int16_t bank = OpenBank();
    // Tones named by the first bytes of the body.
    for (size_t i = 0; i + 3 < s_body.size() && i < 24; i += 4) {
        SsUtKeyOn(bank, s_body[i], s_body[i + 1] & 0x1F, s_body[i + 2], s_body[i + 3], 100, 80);
        SsUtPitchBend((int16_t)(i / 4), bank, s_body[i], 60, s_body[i + 2]);
    }
    const int16_t seq = OpenSong(bank);
    if (seq >= 0) {
        SsSeqPlay(seq, 1, 0);
    }
    const size_t ticks = kTicksBase + kTicksPerSongByte * s_song.size();
    int16_t frames[kMixFrames * 2];
    for (size_t tick = 0; tick < ticks && tick < kTicksMax; tick++) {
        SsSeqCalledTbyT();
        _SsVmFlush();
        if (tick % kMixEvery == 0) {
            Tesk_SpuPullSamples(frames, kMixFrames);
        }
    }
    SsVabClose(bank);
    return 0;
}
