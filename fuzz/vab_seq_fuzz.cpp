// A sound bank and a song from arbitrary bytes, as the disc would hand them
// over: a flags byte, two bytes for the VAB header's length and two for the
// body's (in units of 4 bytes); the header, the body and the SEQ follow.
// Flags help the fuzzer past the magic numbers: bit 0 writes the VAB magic,
// bit 1 pads the header with zeros to the size its counts ask for, bit 2
// writes a SEQ header. The bank is opened and uploaded, a few tones are
// keyed straight from the input, then the song plays for a bounded number of
// sequencer ticks with the mixer running now and then.
#include "fuzz/vab_fuzz_shape.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libsnd.h"
#include "tesk/src/tesk/libspu.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

namespace {

enum { kTicks = 600, kMixEvery = 200, kMixFrames = 64 };

std::vector<uint8_t> s_header;
std::vector<uint8_t> s_body;
std::vector<uint8_t> s_song;
std::vector<uint8_t> s_table(4 * kSndScoreRecordBytes);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        tesk_logLevel = kTeskLogError + 1;
        Tesk_AudioSetOfflineForTests(1);
        Tesk_SpuInit();
        return true;
    }();
    (void)ready;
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

    Tesk_SndResetForTests();
    Tesk_SpuReset(1);
    SpuInit();
    _SsInit();
    int16_t bank = Tesk_SsVabOpenHeadSized(s_header.data(), s_header.size(), -1);
    if (bank >= 0) {
        Tesk_SsVabTransBodySized(s_body.data(), s_body.size(), bank);
    }
    // Tones named by the first bytes of the body.
    for (size_t i = 0; i + 3 < s_body.size() && i < 24; i += 4) {
        SsUtKeyOn(bank, s_body[i], s_body[i + 1] & 0x1F, s_body[i + 2], s_body[i + 3], 100, 80);
        SsUtPitchBend((int16_t)(i / 4), bank, s_body[i], 60, s_body[i + 2]);
    }
    SsSetTableSize(s_table.data(), 4, 1);
    SsSetTickMode(0x103C);
    int16_t seq = Tesk_SsSeqOpenSized(s_song.data(), s_song.size(), bank);
    if (seq >= 0) {
        SsSeqPlay(seq, 1, 0);
    }
    int16_t frames[kMixFrames * 2];
    for (int tick = 0; tick < kTicks; tick++) {
        SsSeqCalledTbyT();
        _SsVmFlush();
        if (tick % kMixEvery == 0) {
            Tesk_SpuPullSamples(frames, kMixFrames);
        }
    }
    SsVabClose(bank);
    return 0;
}
