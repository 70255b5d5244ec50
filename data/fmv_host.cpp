// Movie playback: start, the per-frame step with its pacing, the end and
// hand-back to the game, and the picture's size for the presentation.
#include "data/fmv_local.h"

#include "data/archive_index.h"
#include "data/disc_stream_table.h"
#include "data/host_disc.h"
#include "game/menu/pad_state.h"
#include "game/movie/fmv_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "game/cd/cd_audio.h"
#include "port/base/runtime_config.h"
#include "port/base/runtime_parse.h"
#include "port/timing_control.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

// Its sectors, bitstream, codes and picture buffers live from StartFmvPlayback to EndFmv.
FmvHost g_fmvHost;

namespace {

// HostFmvSetSeamsForTests(nullptr) restores these.
const FmvSeams kRealSeams = {Tesk_VideoUploadRgb24Frame, CdControl, Tesk_CdSetXaEndSector, Tesk_CdAudioPlaying};

// Upper bound on DecodeFmvFrame's sector target.
const uint64_t kMaxSectorTarget = 0xFFFFFFFFull;

int64_t NowNs(void)
{
    struct timespec now;
    // Monotonic, so changes to the system clock do not move the pacing.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Also zeroes the size, so UploadPicture and HostFmvFrameSize both see no picture.
void FreePicture(void)
{
    free(g_fmvHost.pixels);
    g_fmvHost.pixels = nullptr;
    g_fmvHost.width = 0;
    g_fmvHost.height = 0;
}

// The movie's whole span into memory; 0 (buffers released) when an
// allocation or a read fails. An empty or wrapping span loads nothing and
// leaves the first decode to fail.
int LoadMovieSectors(uint32_t first, uint32_t span)
{
    // The previous movie's buffers are freed on every path, including failures.
    ReleaseFmvBuffers();
    if (span == 0 || (uint64_t)first + span > UINT32_MAX) {
        return 1;
    }
    // Never more than the movie file holds: such reads could only fail.
    const uint64_t fileSectors = ((uint64_t)g_ZorvHostDisc.movie.size + 2047) / 2048;
    // For example, a 20000-sector file holds first 18372 with span 1581, since 19953 <= 20000.
    if ((uint64_t)first + span > fileSectors) {
        return 0;
    }
    const uint64_t bytes = (uint64_t)span * kFmvSectorBytes;
    // Matters where size_t is narrower than 64 bits.
    if (bytes > SIZE_MAX) {
        return 0;
    }
    g_fmvHost.sectors = (uint8_t *)malloc((size_t)bytes);
    g_fmvHost.bitstream = (uint8_t *)malloc(kFmvBitstreamBytes);
    g_fmvHost.codes = (uint16_t *)malloc(kFmvCodeBytes);
    if (g_fmvHost.sectors == nullptr || g_fmvHost.bitstream == nullptr || g_fmvHost.codes == nullptr) {
        ReleaseFmvBuffers();
        return 0;
    }
    // Sectors are stored at full raw size so that assembly can read their headers by fixed
    // offsets.
    for (uint32_t i = 0; i < span; i++) {
        if (!HostReadStreamSector(first + i, g_fmvHost.sectors + (uint64_t)i * kFmvSectorBytes)) {
            ReleaseFmvBuffers();
            return 0;
        }
    }
    g_fmvHost.sectorCount = span;
    g_fmvHost.sectorCursor = 0;
    return 1;
}

int UploadPicture(void)
{
    if (g_fmvHost.pixels == nullptr) {
        return 0;
    }
    return g_fmvSeams.upload(g_fmvHost.pixels, g_fmvHost.width, g_fmvHost.height);
}

// One frame counted: the trace and the frame-count rule.
void CountFrame(void)
{
    g_fmvHost.frame++;
    if (g_fmvHost.trace) {
        fprintf(stderr, "fmv frame=%u vblank=%d scene_timer=%d sector=%u\n", g_fmvHost.frame - 1, g_FrameCounter,
                g_SceneTimer, (uint32_t)g_fmvHost.sectorCursor);
    }
    // A frame count of 0 sets no limit. Reaching the count lets the soundtrack play on past EndFmv
    // instead of being paused.
    if (g_StreamFrameCount != 0 && g_fmvHost.frame >= (uint32_t)g_StreamFrameCount) {
        g_Fmv.videoDone = 1;
        HostFmvAudioAllowTail();
    }
}

// The movie to play: the chosen row, or the one the diagnostics setting forces.
long ChooseMovie(void)
{
    // g_StreamLoc is matched by address against the table's rows; anything else falls back to
    // movie 0.
    int32_t row = HostFmvStreamIndex(g_StreamCdEntries, kFmvMovieCount, g_StreamLoc);
    long movie = row < 0 ? 0 : row;
    const char *forced = RuntimeConfigGet("diagnostics.fmv_stream");
    if (forced != nullptr && forced[0] != '\0') {
        int32_t value = 0;
        // A forced movie also takes that row's frame count; a value that does not parse leaves the
        // chosen movie.
        if (RuntimeParseInt(forced, 10, 0, kFmvMovieCount - 1, &value)) {
            movie = value;
            g_StreamFrameCount = (int32_t)g_StreamCdEntries[movie].frames;
            fprintf(stderr, "zorv-port: FMV stream forced to %d\n", (int)value);
        } else {
            fprintf(stderr, "zorv-port: diagnostics.fmv_stream %s is not 0 to %d\n", forced, kFmvMovieCount - 1);
        }
    }
    return movie;
}

} // namespace

FmvSeams g_fmvSeams = kRealSeams;

void HostFmvSetSeamsForTests(const FmvSeams *seams)
{
    g_fmvSeams = seams != nullptr ? *seams : kRealSeams;
}

void ReleaseFmvBuffers(void)
{
    free(g_fmvHost.sectors);
    free(g_fmvHost.bitstream);
    free(g_fmvHost.codes);
    g_fmvHost.sectors = nullptr;
    g_fmvHost.bitstream = nullptr;
    g_fmvHost.codes = nullptr;
    g_fmvHost.sectorCount = 0;
    g_fmvHost.sectorCursor = 0;
}

int HostFmvFrameSize(int32_t *width, int32_t *height)
{
    if (g_fmvHost.pixels == nullptr || width == nullptr || height == nullptr) {
        return 0;
    }
    *width = g_fmvHost.width;
    *height = g_fmvHost.height;
    return 1;
}

void StartFmvPlayback(void)
{
    g_fmvHost.trace = RuntimeConfigEnabled("diagnostics.fmv_trace");
    const long movie = ChooseMovie();

    FreePicture();
    // Movie 10 gets 240 lines; all others get 192.
    const int32_t width = 320, height = movie == 10 ? 240 : 192;

    const uint32_t span = HostStreamSectorSpan((int)movie);
    const uint32_t first = g_StreamCdEntries[movie].start;
    // On failure the phase becomes ending, so the scene's next step goes straight to EndFmv.
    if (!LoadMovieSectors(first, span)) {
        fprintf(stderr, "zorv-port: could not extract FMV %ld from ZORV.STR\n", movie);
        g_Fmv.phase = kFmvPhaseEnding;
        return;
    }

    // Zeroed at 3 bytes a pixel, so rows a frame does not cover stay black; 320 × 192 takes 184320
    // bytes.
    g_fmvHost.pixels = (uint8_t *)calloc((size_t)width * height, 3);
    if (g_fmvHost.pixels == nullptr) {
        fprintf(stderr, "zorv-port: could not allocate FMV %ld frame\n", movie);
        g_Fmv.phase = kFmvPhaseEnding;
        return;
    }
    g_fmvHost.width = width;
    g_fmvHost.height = height;
    // Black behind the picture: its 24-bit rows take 3/2 halfwords a pixel,
    // in both display buffers.
    RECT clear = {0, 0, (int16_t)(width * 3 / 2), 480};
    // 320 pixels × 3 / 2 gives 480 halfwords wide, and 480 rows cover both buffers.
    ClearImage(&clear, 0, 0, 0);
    g_fmvHost.tickSectors = 0;
    g_fmvHost.frame = 0;
    // Setting ZORV_PORT_TEST_MODE paces by calls, so frame timing does not depend on real time.
    g_fmvHost.wallClock = getenv("ZORV_PORT_TEST_MODE") == nullptr;
    g_SceneTimer = 0;
    g_FrameContexts[0].draw.isbg = 0;
    g_FrameContexts[1].draw.isbg = 0;
    g_Fmv.videoDone = 0;
    g_Fmv.phase = kFmvPhasePlaying;
    SetDispMask(1);

    // The soundtrack uses the same first sector and span as the video.
    HostFmvAudioStart(first, span);

    // The first frame is shown at once. startNs is taken after it, so pacing counts from the first
    // picture.
    if (ZorvDecodeFmvFrame()) {
        CountFrame();
        if (UploadPicture()) {
            g_fmvHost.startNs = NowNs();
            return;
        }
    }
    fprintf(stderr, "zorv-port: could not decode FMV %ld\n", movie);
    g_Fmv.phase = kFmvPhaseEnding;
    g_fmvHost.startNs = NowNs();
}

void DecodeFmvFrame(void)
{
    // Counts every call, including the one that ends playback.
    g_SceneTimer++;
    const int skip = (g_PadPressed & kPadStart) != 0;
    // Only a Start press fades the CD volume; a natural end does not.
    if (g_Fmv.videoDone || skip) {
        g_Fmv.phase = kFmvPhaseEnding;
        if (skip) {
            StartCdVolumeFade(1);
        }
        return;
    }
    // Sectors due: 150 a second by the clock, or 150 per logic-rate tick.
    uint64_t target = 0;
    if (g_fmvHost.wallClock) {
        const int64_t elapsed = NowNs() - g_fmvHost.startNs;
        const uint64_t ns = elapsed < 0 ? 0 : (uint64_t)elapsed;
        // Seconds and remainder are scaled separately so that ns × 150 cannot overflow. For
        // example, 2.5 s gives 2 × 150 + 500000000 × 150 / 1e9 = 375.
        target = ns / 1000000000ull * kFmvSectorsPerSecond + ns % 1000000000ull * kFmvSectorsPerSecond / 1000000000ull;
    } else {
        g_fmvHost.tickSectors += kFmvSectorsPerSecond;
        // At a base rate of 60, each call adds 150 and the target grows by 2.5 sectors a call,
        // rounded down.
        target = g_fmvHost.tickSectors / (uint64_t)TimingBaseHz();
    }
    target = target > kMaxSectorTarget ? kMaxSectorTarget : target;

    int decoded = 0;
    // The cursor counts every sector consumed, audio included. Several frames may decode in one
    // call to catch up.
    while (g_fmvHost.sectorCursor < target) {
        if (g_Fmv.videoDone) {
            break;
        }
        if (!ZorvDecodeFmvFrame()) {
            g_Fmv.videoDone = 1;
            g_Fmv.phase = kFmvPhaseEnding;
            break;
        }
        decoded++;
        CountFrame();
    }
    // Catching up shows only the last frame decoded.
    if (decoded > 0 && !UploadPicture()) {
        g_Fmv.videoDone = 1;
        g_Fmv.phase = kFmvPhaseEnding;
    }
}

// The soundtrack ends before the buffers are freed. The returned videoDone is 1 after the movie
// ran out, hit its frame count or failed mid-play; a Start press before the end leaves it 0.
uint32_t EndFmv(void)
{
    HostFmvAudioEnd();
    ReleaseFmvBuffers();
    FreePicture();
    g_SceneId = g_Fmv.returnScene;
    // returnScene is reused to carry the outcome back to the game.
    g_Fmv.returnScene = (int32_t)g_Fmv.videoDone;
    return g_Fmv.videoDone;
}
