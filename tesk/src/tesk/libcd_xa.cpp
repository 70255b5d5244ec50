// Real-time XA audio: sector selection by submode, file and channel, ADPCM
// decoding of the 18 sound groups, and the 4-point resampler from 37,800 or
// 18,900 Hz to 44,100 Hz. This file builds without floating-point
// contraction so the resampler's results do not depend on the compiler.
#include "tesk/src/tesk/libcd_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <math.h>
#include <string.h>

// Turns raw CD sectors into a 44,100 Hz stereo stream for the audio pull. CdXaPullSamples drives
// every step: it asks xa_read_and_decode_sector for the next sector that xa_accepts lets through,
// and CdXaDecodeSector expands that sector into the frame buffer of g_CdDrive.xa. xa_shift_in then
// slides frames into two four-sample windows, and CdHermite4 interpolates between the middle two
// at a 16.16 phase. The ADPCM history, frame buffer, windows and phase all live in the one
// CdXaState and carry over between sectors and between pulls.
static const char kTeskModule[] = "tesk/src/tesk/libcd";

// Byte offsets inside a raw sector; the 18 groups of 128 bytes starting at byte 24 end at byte
// 2328.
enum {
    kXaFileOffset = 16,
    kXaChannelOffset = 17,
    kXaSubmodeOffset = 18,
    kXaCodingOffset = 19,
    kXaGroupsOffset = 24,
    kXaGroups = 18,
    kXaGroupBytes = 128,
    kXaUnits = 8,
    kXaUnitSamples = 28,
    kXaSubmodeAudio = 0x04,
    kXaSubmodeRealTime = 0x40,
    kXaCodingStereo = 0x01,
    kXaCoding18900 = 0x04,
    kXaCodingWidth = 0x30,
    // 18,900 / 44,100 × 65,536 is 28,086.86, truncated here.
    kXaStep18900 = 28086, // 18,900 Hz in 16.16 steps of 44,100 Hz
    kXaPhaseOne = 0x10000,
};

// Filter coefficients in 1/64.
static const int32_t kXaK0[4] = {0, 60, 115, 98};
// Indexed by the 2-bit filter; filter 0 predicts zero, so its sample is just the scaled nibble.
static const int32_t kXaK1[4] = {0, 0, -52, -55};

// Adding 32 before dividing by 64 rounds the prediction. For example, with filter 1 and history[0]
// = 1000, the prediction is (60000 + 32) / 64 = 938; nibble -1 at shift 12 then gives -4096 + 938
// = -3158. The clamped value is what enters the history.
static int16_t xa_decode_sample(int32_t nibble, int32_t shift, int32_t filter, int32_t history[2])
{
    int32_t predicted = (history[0] * kXaK0[filter] + history[1] * kXaK1[filter] + 32) / 64;
    int32_t sample = nibble * (1 << shift) + predicted;
    sample = sample < -32768 ? -32768 : sample > 32767 ? 32767 : sample;
    history[1] = history[0];
    history[0] = sample;
    return (int16_t)sample;
}

void CdXaDecodeSector(const uint8_t *sector, CdXaState *xa)
{
    uint8_t coding = sector[kXaCodingOffset];
    // The step is read from each sector, so the rate can change from one sector to the next.
    xa->step = (coding & kXaCoding18900) ? (uint32_t)kXaStep18900 : (uint32_t)kCdXaStep37800;
    if (coding & kXaCodingWidth) {
        TESK_NOTICE_ONCE("XA: 8-bit coding is not supported; decoding as 4-bit");
    }
    // Only the value 1 in the low two bits means stereo; 0, 2 and 3 decode as mono.
    int stereo = (coding & 3) == kXaCodingStereo;
    int32_t frame = 0;
    for (int g = 0; g < kXaGroups; g++) {
        const uint8_t *group = sector + kXaGroupsOffset + g * kXaGroupBytes;
        for (int unit = 0; unit < kXaUnits; unit++) {
            uint8_t parameter = group[4 + unit];
            int32_t range = parameter & 0x0F;
            // Range 0 gives shift 12 and range 12 gives shift 0; ranges 13 to 15 fall back to
            // shift 9.
            int32_t shift = range <= 12 ? 12 - range : 9;
            int32_t filter = (parameter >> 4) & 3;
            int right = stereo && (unit & 1);
            int32_t *history = right ? xa->right : xa->left;
            // In stereo, units 2k and 2k+1 fill the same 28 frames, left and right; in mono, each
            // unit fills its own 28 frames.
            int32_t first = stereo ? frame + (unit >> 1) * kXaUnitSamples : frame + unit * kXaUnitSamples;
            for (int j = 0; j < kXaUnitSamples; j++) {
                // Unit u's sample j sits in byte 16 + 4j + u/2: the low nibble for even units, the
                // high nibble for odd ones. For example, unit 3, sample 0 is the high nibble of
                // byte 17.
                uint8_t byte = group[16 + 4 * j + (unit >> 1)];
                int32_t nibble = (unit & 1) ? byte >> 4 : byte & 0x0F;
                // Sign-extends the 4 bits, so 0xF becomes -1.
                nibble = nibble >= 8 ? nibble - 16 : nibble;
                int16_t sample = xa_decode_sample(nibble, shift, filter, history);
                if (stereo) {
                    xa->frames[first + j][right] = sample;
                } else {
                    xa->frames[first + j][0] = sample;
                    xa->frames[first + j][1] = sample;
                }
            }
        }
        // Each group adds 112 stereo frames or 224 mono frames, so a sector holds 2016 or 4032
        // frames.
        frame += stereo ? kXaUnits / 2 * kXaUnitSamples : kXaUnits * kXaUnitSamples;
    }
    // The buffer is replaced, but the ADPCM history is kept, so prediction continues across
    // sectors.
    xa->count = frame;
    xa->readIndex = 0;
}

static int xa_accepts(const uint8_t *sector, const CdXaState *xa)
{
    uint8_t submode = sector[kXaSubmodeOffset];
    // A sector must have both the audio bit and the real-time bit set.
    if ((submode & (kXaSubmodeAudio | kXaSubmodeRealTime)) != (kXaSubmodeAudio | kXaSubmodeRealTime)) {
        return 0;
    }
    // When filtering, the file must always match; a filter channel of 0 accepts any channel.
    if (xa->filterEnabled && (sector[kXaFileOffset] != xa->filterFile ||
                              (xa->filterChannel != 0 && sector[kXaChannelOffset] != xa->filterChannel))) {
        return 0;
    }
    return 1;
}

// Reads sectors until one is accepted (decoded into the buffer), the stream
// ends, or the pull's budget of examined sectors is spent.
static int xa_read_and_decode_sector(int32_t *budget)
{
    CdXaState *xa = &g_CdDrive.xa;
    uint8_t sector[kCdSectorBytes];
    for (;;) {
        if (*budget <= 0) {
            return kCdXaBudgetSpent;
        }
        // The end sector is exclusive and is checked before reading, so sector xaEndSector itself
        // is never read.
        if (g_CdDrive.xaEndSector >= 0 && (int64_t)xa->currentSector + 1 >= g_CdDrive.xaEndSector) {
            return kCdXaEnded;
        }
        if (!CdStreamReadSector(&g_CdDrive.stream, sector)) {
            return kCdXaEnded;
        }
        xa->currentSector++;
        (*budget)--;
        if (xa_accepts(sector, xa)) {
            CdXaDecodeSector(sector, xa);
            return kCdXaDecoded;
        }
    }
}

// A cubic that passes through x1 at phase 0 and through x2 at phase 0x10000, with x0 and x3
// shaping its slopes. roundf rounds halves away from zero, and the result is clamped to the
// int16_t range.
int16_t CdHermite4(int16_t x0, int16_t x1, int16_t x2, int16_t x3, uint32_t phase)
{
    float t = (float)phase / 65536.0f;
    float a = (float)x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3;
    float b = 0.5f * (x3 - x0) + 1.5f * (x1 - x2);
    float c = 0.5f * (x2 - x0);
    float y = ((a + b * t) * t + c) * t + x1;
    float r = roundf(y);
    return (int16_t)(r < -32768.0f ? -32768 : r > 32767.0f ? 32767 : (int32_t)r);
}

static void xa_shift_in(CdXaState *xa)
{
    const int16_t *frame = xa->frames[xa->readIndex++];
    memmove(xa->windowLeft, xa->windowLeft + 1, 3 * sizeof(int16_t));
    memmove(xa->windowRight, xa->windowRight + 1, 3 * sizeof(int16_t));
    xa->windowLeft[3] = frame[0];
    xa->windowRight[3] = frame[1];
}

int CdXaPullSamples(int16_t *out, int frames, int *ended)
{
    CdStream *stream = &g_CdDrive.stream;
    CdXaState *xa = &g_CdDrive.xa;
    // These early returns leave both out and *ended untouched.
    if (!stream->playing || stream->sector < 0 || !xa->active || frames <= 0) {
        return 0;
    }
    int32_t budget = kCdXaScanSectorsPerPull;
    int result = kCdXaDecoded;
    // Nothing has been decoded yet and the window is empty, so one frame is primed into window
    // slot 3 before the phase loop runs.
    if (xa->count == 0 && xa->readIndex == 0 && xa->windowLeft[1] == 0 && xa->windowLeft[2] == 0 &&
        xa->windowLeft[3] == 0) {
        result = xa_read_and_decode_sector(&budget);
        if (result == kCdXaDecoded) {
            xa_shift_in(xa);
        }
    }
    int done = 0;
    while (result == kCdXaDecoded && done < frames) {
        // Each whole input step in the phase brings in one frame. At 18,900 Hz the phase runs 0,
        // 28086, 56172, 84258; at 84258 one frame is shifted in and the phase drops to 18722.
        while (xa->phase > 0xFFFF) {
            if (xa->readIndex >= xa->count) {
                result = xa_read_and_decode_sector(&budget);
                // Breaking out here keeps the phase and window as they are, for the next pull.
                if (result != kCdXaDecoded) {
                    break;
                }
            }
            xa_shift_in(xa);
            xa->phase -= kXaPhaseOne;
        }
        if (result != kCdXaDecoded) {
            break;
        }
        int16_t *target = out + (size_t)done * 2;
        // Muted output still consumes frames and advances the phase, so the stream keeps its
        // position.
        if (stream->muted) {
            target[0] = 0;
            target[1] = 0;
        } else {
            target[0] = CdHermite4(xa->windowLeft[0], xa->windowLeft[1], xa->windowLeft[2], xa->windowLeft[3],
                                   xa->phase);
            target[1] = CdHermite4(xa->windowRight[0], xa->windowRight[1], xa->windowRight[2],
                                   xa->windowRight[3], xa->phase);
        }
        xa->phase += xa->step;
        done++;
    }
    // Only done frames are written; the rest of out is left unchanged.
    if (result == kCdXaEnded) {
        stream->playing = 0;
        xa->active = 0;
        *ended = 1;
        return done;
    }
    if (result == kCdXaBudgetSpent) {
        // Too many sectors of other kinds in a row: silence for the rest of
        // this pull, and the scan goes on in the next one.
        memset(out + (size_t)done * 2, 0, (size_t)(frames - done) * 4);
        done = frames;
    }
    return done;
}
