// CUE sheets from memory, read by the one CUE reader the drive and the disc
// layer share, then the disc layer's choice of the data track. The sheet
// stands in a folder that does not exist, so the files it names measure as
// empty unless named by absolute paths (which are only examined, never read).
// An input's work is one pass over its lines, each at most 4,159 characters.
#include "fuzz/disc_fuzz_kit.h"
#include "data/host_disc.h"
#include "tesk/src/tesk/libcd_cue.h"
#include "tesk/src/tesk/tesk_log.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

// Seeds: the builder's sheets, one BIN for the whole disc and one BIN per
// track, with stored pregaps, PREGAP lines and a stored data pregap.
static void MakeSeeds(FuzzSeedSink *sink)
{
    auto sheets = [](const DiscBuilderManifest &disc) {
        return std::vector<std::string>{disc.cuePath, disc.multiCuePath};
    };
    DiscBuilderOptions options = DiscFuzzSmallDisc();
    options.outputs = kDiscOutputCue | kDiscOutputCueMulti;
    DiscBuilderAudioTrack stored;
    DiscBuilderAudioTrack directive;
    directive.pregap = kDiscPregapDirective;
    DiscBuilderAudioTrack none;
    none.pregap = kDiscPregapNone;
    options.audioTracks = {stored, directive, none};
    DiscFuzzSeedsFrom(sink, options, sheets);
    options.dataPregapStored = true;
    options.dataMode = 1;
    DiscFuzzSeedsFrom(sink, options, sheets);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    tesk_logLevel = kTeskLogError + 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CdCueSheet s_sheet;
    static const char kEmpty = '\0';
    FILE *text = fmemopen(size > 0 ? (void *)data : (void *)&kEmpty, size > 0 ? size : 1, "r");
    if (text == nullptr) {
        return 0;
    }
    if (Tesk_CdParseCueText(text, "/nonexistent/zv-cue-fuzz/sheet.cue", &s_sheet) == 0) {
        DiscCueDataTrack track;
        DiscCueChooseDataTrack(&s_sheet, &track);
        // Short audio tracks: at most every track, numbered in order.
        int32_t numbers[kCdMaxTracks];
        const int32_t count = DiscCueShortAudioTracks(&s_sheet, numbers, kCdMaxTracks);
        for (int32_t n = 0; n < count; n++) {
            if (count > kCdMaxTracks || numbers[n] < 1 || numbers[n] > kCdMaxTracks ||
                (n > 0 && numbers[n] <= numbers[n - 1])) {
                abort();
            }
        }
    }
    fclose(text);
    return 0;
}
