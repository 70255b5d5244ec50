// The movie file: Mode 2 sectors of video frames split into chunks, with
// XA audio sectors of a steady tone interleaved. The frames are real movie
// decoder bitstreams of moving test pictures.
#include "tools/disc_builder/disc_adpcm.h"
#include "tools/disc_builder/disc_builder_internal.h"
#include "tools/disc_builder/disc_mdec.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <tuple>

namespace {

const uint32_t kVideoMarker = 0x80010160u; // little-endian at user-data offset 0
const uint32_t kChunkPayloadBytes = 2016;  // video bytes after a chunk's 32-byte header
const uint32_t kPictureCycle = 12; // frames repeat their pictures after this many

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

// The encoded frame of a movie picture for a chunk budget; the same for
// every disc, so kept for the process.
const std::vector<uint8_t> &EncodedFrame(int movie, uint32_t frame, uint32_t chunks)
{
    static std::map<std::tuple<int, uint32_t, uint32_t>, std::vector<uint8_t>> s_frames;
    const uint32_t picture = frame % kPictureCycle;
    auto key = std::make_tuple(movie >= 10 ? 10 : 0, picture, chunks);
    auto found = s_frames.find(key);
    if (found != s_frames.end()) {
        return found->second;
    }
    int width = 0, height = 0;
    DiscBuilderMovieFrameSize(movie, &width, &height);
    std::vector<uint8_t> rgb = DiscBuilderMoviePicture(movie, picture);
    return s_frames[key] = DiscMdecEncodeFit(rgb.data(), width, height, (uint64_t)chunks * kChunkPayloadBytes);
}

// The k-th audio sector of a movie: the tone from stereo frame k × 2016 on.
void ToneSector(uint32_t k, uint8_t *groups)
{
    static std::map<uint32_t, std::vector<uint8_t>> s_sectors;
    auto found = s_sectors.find(k);
    if (found != s_sectors.end()) {
        memcpy(groups, found->second.data(), found->second.size());
        return;
    }
    int16_t samples[kDiscXaStereoFrames * 2];
    for (int i = 0; i < kDiscXaStereoFrames; i++) {
        const double t = (double)((uint64_t)k * kDiscXaStereoFrames + (uint64_t)i) / 37800.0;
        const double hz = kDiscBuilderMovieToneHz, amplitude = kDiscBuilderMovieToneAmplitude;
        const int16_t v = (int16_t)lround(amplitude * sin(2 * M_PI * hz * t));
        samples[2 * i] = v;
        samples[2 * i + 1] = v;
    }
    const int filters[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    DiscAdpcmHistory history[2] = {};
    DiscXaEncodeGroups(samples, 1, filters, history, groups);
    s_sectors[k].assign(groups, groups + kDiscXaGroups * kDiscXaGroupBytes);
}

} // namespace

void DiscBuilderMovieFrameSize(int movie, int *width, int *height)
{
    *width = 320;
    *height = movie >= 10 ? 240 : 192;
}

std::vector<uint8_t> DiscBuilderMoviePicture(int movie, uint32_t frame)
{
    int width = 0, height = 0;
    DiscBuilderMovieFrameSize(movie, &width, &height);
    std::vector<uint8_t> rgb((size_t)width * (size_t)height * 3);
    const double phase = (double)(frame % kPictureCycle) / kPictureCycle;
    // Smooth colour waves with a soft bright disc moving across them.
    const double cx = width * (0.2 + 0.6 * phase), cy = height * 0.5;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const double u = (double)x / width, v = (double)y / height;
            const double d = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (40.0 * 40.0);
            const double glow = 90.0 * exp(-d);
            double r = 110 + 70 * sin(2 * M_PI * (u + phase)) + glow;
            double g = 120 + 60 * cos(2 * M_PI * (v * 1.5 - phase)) + glow;
            double b = 100 + 50 * sin(2 * M_PI * (u + v)) + 0.5 * glow;
            uint8_t *p = rgb.data() + ((size_t)y * (size_t)width + (size_t)x) * 3;
            p[0] = (uint8_t)(r < 0 ? 0 : r > 255 ? 255 : lround(r));
            p[1] = (uint8_t)(g < 0 ? 0 : g > 255 ? 255 : lround(g));
            p[2] = (uint8_t)(b < 0 ? 0 : b > 255 ? 255 : lround(b));
        }
    }
    return rgb;
}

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
        // XA ADPCM of the tone (stereo, 37.8 kHz), or a decoy that looks
        // like the start of a video frame to a reader that ignores the
        // audio bit.
        subheader->submode = (uint8_t)(kDiscSubmodeRealTime | kDiscSubmodeForm2 |
                                       kDiscSubmodeAudio | last);
        subheader->coding = kDiscXaCodingStereo;
        *form2 = 1;
        ToneSector(position / (uint32_t)options->movieAudioInterval, payload2324);
        if (options->movieAudioDecoy) {
            memset(payload2324, 0, 16); // chunk 0 of 0, frame 0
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
    int width = 0, height = 0;
    DiscBuilderMovieFrameSize(movie, &width, &height);
    DiscPutLittle16(payload2324 + 16, (uint32_t)width);
    DiscPutLittle16(payload2324 + 18, (uint32_t)height);
    const std::vector<uint8_t> &frame = EncodedFrame(movie, video / chunks, chunks);
    const size_t from = (size_t)(video % chunks) * kChunkPayloadBytes;
    if (from < frame.size()) {
        const size_t n = frame.size() - from < kChunkPayloadBytes ? frame.size() - from : kChunkPayloadBytes;
        memcpy(payload2324 + 32, frame.data() + from, n);
    }
}
