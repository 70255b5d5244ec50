// CHD images from memory, opened through libchdr's callbacks as the disc
// layer opens a file: the header, the CD track metadata and its layout, the
// check that the hunks hold every track, then sector reads: the first and last
// sector of every track and the data track's volume and game files.
//
// Bound: at most 48 sector reads beyond one per track (each decompresses
// at most one hunk of at most 4 MiB) after an open whose cost libchdr
// bounds by the input's size; inputs of 120 KiB at most (max_len), which
// the small disc's images fit, stored or compressed: libFuzzer copies each
// input, and under AddressSanitizer a copy of 128 KiB or more is mapped
// and unmapped afresh every run, which cost more than the reader.
#include "data/disc_chd.h"
#include "data/disc_game_files.h"
#include "fuzz/disc_fuzz_kit.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/tesk_log.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

enum {
    kReadBudget = 48,
    kInputMax = 120 * 1024,
    kSeedAudioSectors = 4,
    kSeedArchiveEntries = 2,
};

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

// Each seed must open and hold its data track, so the fuzzer starts from
// images the reader takes whole (chdman 0.251 writes compressed images of
// eight hunks or fewer that it cannot open again itself).
static void AddOpenedSeeds(FuzzSeedSink *sink, const DiscBuilderOptions &options)
{
    std::vector<std::vector<uint8_t>> images;
    auto chds = [&images](const DiscBuilderManifest &disc) {
        for (const std::string &path : disc.chdPaths) {
            images.push_back(DiscFuzzReadFile(path));
        }
        return std::vector<std::string>{};
    };
    FuzzSeedExpect(sink, DiscFuzzSeedsFrom(sink, options, chds), "a disc was not built");
    for (size_t i = 0; i < images.size(); i++) {
        const std::vector<uint8_t> &image = images[i];
        const bool opened = ChdOpenMemory(image.data(), image.size()) && ChdDataTrackStart() >= 0;
        ChdClose();
        char what[96];
        snprintf(what, sizeof what, "the %s image (%zu bytes) does not open, or is over max_len",
                 options.chds[i].codec.c_str(), image.size());
        FuzzSeedExpect(sink, opened && image.size() <= kInputMax, what);
        FuzzSeedAdd(sink, image);
    }
}

// Seeds: chdman's images of a small disc (two archive entries, one-sector
// movies), stored, and compressed with FLAC behind a short CD audio track.
// The stored image is the one whose mutations reach the file system; a
// small deflate image would cover the same on its first run and push it
// out of the corpus. No LZMA image: libchdr's LZMA codec takes and clears
// 256 MiB at every open, a second an input under the sanitizers, and the
// reader's own code is the same whatever the codec.
static void MakeSeeds(FuzzSeedSink *sink)
{
    DiscBuilderOptions options = DiscFuzzSmallDisc();
    for (int i = 0; i < kDiscBuilderMaxMovies; i++) {
        options.movieSectors[i] = 1;
    }
    options.archiveEntryCount = kSeedArchiveEntries;
    options.outputs = kDiscOutputCue;
    options.chds = {{"none", 0}};
    AddOpenedSeeds(sink, options);
    DiscBuilderAudioTrack music;
    music.sectors = kSeedAudioSectors;
    options.audioTracks = {music};
    options.chds = {{"cdfl", 0}};
    AddOpenedSeeds(sink, options);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    tesk_logLevel = kTeskLogError + 1;
    Tesk_AudioSetOfflineForTests(1);
    FuzzSeedsFromEnvironment(MakeSeeds);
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
