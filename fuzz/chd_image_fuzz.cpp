// CHD images from memory, opened through libchdr's callbacks as the disc
// layer opens a file: the header, the CD track metadata and its layout, the
// check that the hunks hold every track, then sector reads: the first and last
// sector of every track and the data track's volume and game files. An
// input's work is bounded by at most 48 sector reads beyond one per track (each decompresses at
// most one hunk of at most 4 MiB) after an open whose cost libchdr bounds by
// the input's size.
#include "data/disc_chd.h"
#include "data/disc_game_files.h"
#include "fuzz/disc_fuzz_kit.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/tesk_log.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

enum { kReadBudget = 48 };

struct ChdTrackReader {
    int32_t start;
    int budget;
};

static int ReadDataSector(void *user, int32_t sector, uint8_t *buffer)
{
    ChdTrackReader *reader = (ChdTrackReader *)user;
    if (reader->budget <= 0 || sector < 0 || (int64_t)reader->start + sector > INT32_MAX) {
        return 0;
    }
    reader->budget--;
    return ChdReadRawSector(reader->start + sector, buffer);
}

// Seeds: chdman's images of a small disc, with and without CD audio, stored
// and compressed with each of chdman's CD codecs.
static void MakeSeeds(FuzzSeedSink *sink)
{
    auto chds = [](const DiscBuilderManifest &disc) { return disc.chdPaths; };
    DiscBuilderOptions options = DiscFuzzSmallDisc();
    options.outputs = kDiscOutputCue;
    options.chds = {{"none", 0}, {"cdzl", 0}, {"cdlz", 0}};
    DiscFuzzSeedsFrom(sink, options, chds);
    DiscBuilderAudioTrack music;
    music.sectors = 20;
    options.audioTracks = {music};
    options.chds = {{"cdfl", 0}};
    DiscFuzzSeedsFrom(sink, options, chds);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    tesk_logLevel = kTeskLogError + 1;
    Tesk_AudioSetOfflineForTests(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!ChdOpenMemory(data, size)) {
        return 0;
    }
    uint8_t sector[kCdSectorBytes];
    for (int32_t track = 1; track <= kCdMaxTracks; track++) {
        int32_t start = Tesk_CdGetTrackSector(track);
        if (start >= 0) {
            ChdReadRawSector(start, sector);
        }
    }
    ChdReadRawSector(0x7FFFFFFF, sector);
    int32_t start = ChdDataTrackStart();
    int32_t end = ChdDataTrackEnd();
    if (start >= 0 && end > start) {
        ChdReadRawSector(end - 1, sector);
        ChdTrackReader reader = {start, kReadBudget};
        DiscGameFiles files;
        char why[kDiscCauseSize];
        DiscFindGameFiles(ReadDataSector, &reader, (uint64_t)(end - start), &files, why, sizeof(why));
    }
    ChdClose();
    return 0;
}
