// The movie file: Mode 2 sectors of video frames split into chunks, with
// XA audio sectors interleaved.
#include "tools/disc_builder/disc_builder_internal.h"

#include <stdio.h>
#include <string.h>

namespace {

const uint32_t kVideoMarker = 0x80010160u; // little-endian at user-data offset 0
const uint32_t kChunkPayloadBytes = 2016;  // video bytes after a chunk's 32-byte header
const uint32_t kFrameWidth = 320;
const uint32_t kFrameHeight = 240;
const uint8_t kXaCodingStereo = 0x01;
const uint64_t kMovieSeed = 0x5354520000000000ull;

// Where sector index falls: movie number and position inside it.
void Locate(const DiscBuilderManifest *manifest, uint32_t index, int *movie, uint32_t *position)
{
    *movie = 0;
    for (int m = 0; m < manifest->movieCount; m++) {
        if (index >= manifest->movieStarts[m]) {
            *movie = m;
        }
    }
    *position = index - manifest->movieStarts[*movie];
}

bool IsAudio(const DiscBuilderOptions *options, uint32_t position)
{
    uint32_t interval = (uint32_t)options->movieAudioInterval;
    return interval > 1 && position % interval == interval - 1;
}

} // namespace

int DiscContentMovieLayout(const DiscBuilderOptions *options, DiscBuilderManifest *manifest)
{
    if (options->movieCount < 0 || options->movieCount > kDiscBuilderMaxMovies ||
        options->movieChunksPerFrame < 1 || options->movieAudioInterval < 0) {
        fprintf(stderr, "zorv-disc-builder: bad movie options\n");
        return 0;
    }
    uint64_t next = 0;
    manifest->movieCount = options->movieCount;
    for (int m = 0; m < options->movieCount; m++) {
        if (options->movieSectors[m] < 1) {
            fprintf(stderr, "zorv-disc-builder: movie %d has no sectors\n", m);
            return 0;
        }
        manifest->movieStarts[m] = (uint32_t)next;
        manifest->movieSectors[m] = (uint32_t)options->movieSectors[m];
        manifest->movieFrames[m] = options->movieFrames[m];
        next += (uint64_t)options->movieSectors[m];
    }
    if (next > 0x100000) {
        fprintf(stderr, "zorv-disc-builder: the movie file would be too large\n");
        return 0;
    }
    manifest->movieSectorCount = (uint32_t)next;
    return 1;
}

void DiscContentMovieSector(const DiscBuilderOptions *options, const DiscBuilderManifest *manifest,
                            uint32_t index, DiscSubheader *subheader, int *form2,
                            uint8_t *payload2324)
{
    int movie = 0;
    uint32_t position = 0;
    Locate(manifest, index, &movie, &position);
    memset(payload2324, 0, kDiscSectorForm2Bytes);
    *subheader = DiscSubheader{manifest->movieFile, manifest->movieChannel, 0, 0};
    uint8_t last = index + 1 == manifest->movieSectorCount
                       ? (uint8_t)(kDiscSubmodeEndOfRecord | kDiscSubmodeEndOfFile)
                       : 0;

    if (IsAudio(options, position)) {
        // Silent XA ADPCM (all sound groups zero), or a decoy that looks like
        // the start of a video frame to a reader that ignores the audio bit.
        subheader->submode = (uint8_t)(kDiscSubmodeRealTime | kDiscSubmodeForm2 |
                                       kDiscSubmodeAudio | last);
        subheader->coding = kXaCodingStereo;
        *form2 = 1;
        if (options->movieAudioDecoy) {
            DiscPutLittle32(payload2324, kVideoMarker);
        }
        return;
    }

    const uint32_t interval = (uint32_t)options->movieAudioInterval;
    uint32_t audioBefore = interval > 1 ? (position + 1) / interval : 0;
    uint32_t video = position - audioBefore;
    uint32_t chunks = (uint32_t)options->movieChunksPerFrame;
    subheader->submode = (uint8_t)(kDiscSubmodeRealTime | kDiscSubmodeData | last);
    *form2 = 0;
    DiscPutLittle32(payload2324, kVideoMarker);
    DiscPutLittle16(payload2324 + 4, video % chunks);            // chunk number
    DiscPutLittle16(payload2324 + 6, chunks);                    // chunks in the frame
    DiscPutLittle32(payload2324 + 8, video / chunks + 1);        // frame number, from 1
    DiscPutLittle32(payload2324 + 12, chunks * kChunkPayloadBytes);
    DiscPutLittle16(payload2324 + 16, kFrameWidth);
    DiscPutLittle16(payload2324 + 18, kFrameHeight);
    DiscRandom bytes{options->seed ^ kMovieSeed ^ index};
    DiscRandomFill(&bytes, payload2324 + 32, kDiscSectorUserBytes - 32);
}
