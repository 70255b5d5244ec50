/*
 * Encodes 16-bit samples into sound-memory ADPCM blocks and into the sound groups of XA sectors.
 * For each unit of 28 samples, EncodeUnit predicts every sample from the two previous
 * reconstructed samples with the caller's filter and tries shifts from 0 upward. It keeps the
 * first shift whose nibbles all lie in -8..7. The history is copied for each trial and written
 * back only when a shift is accepted, so successive calls carry the decoder-side state forward
 * from unit to unit.
 */
#include "tools/disc_builder/disc_adpcm.h"

#include "tools/disc_builder/disc_sector.h"

#include <math.h>
#include <string.h>

namespace {

// Coefficients on the newest and the older reconstructed sample, in 64ths; filter 0 predicts zero.
const double kPos[5] = {0.0, 60.0 / 64, 115.0 / 64, 98.0 / 64, 122.0 / 64};
const double kNeg[5] = {0.0, 0.0, -52.0 / 64, -55.0 / 64, -60.0 / 64};

double Clamp16(double value)
{
    return value < -32768.0 ? -32768.0 : value > 32767.0 ? 32767.0 : value;
}

// Encodes count samples (every stride-th) with the filter; picks the
// smallest scale 2^scaleBits whose nibbles all fit. Writes nibble i through
// put(i, nibble) and returns the scale bits used.
template <typename Put>
int EncodeUnit(const int16_t *samples, int count, int stride, int filter, DiscAdpcmHistory *history, Put put)
{
    // Shift 12 never fails because residuals there are clamped, so the loop returns from inside;
    // e.g. a residual of 100 rounds to 100, 50, 25 and 13 at shifts 0..3 and first fits at shift 4
    // (6.25 rounds to 6).
    for (int bits = 0; bits <= 12; bits++) {
        DiscAdpcmHistory trial = *history;
        bool fits = true;
        int nibbles[kDiscAdpcmBlockSamples];
        for (int i = 0; i < count; i++) {
            double predicted = trial.newest * kPos[filter] + trial.older * kNeg[filter];
            double scaled = ((double)samples[i * stride] - predicted) / (double)(1 << bits);
            long nibble = lround(scaled);
            if (nibble > 7 || nibble < -8) {
                if (bits < 12) {
                    fits = false;
                    break;
                }
                nibble = nibble > 7 ? 7 : -8;
            }
            nibbles[i] = (int)nibble;
            trial.older = trial.newest;
            // The next prediction uses the rounded nibble rather than the exact sample, so it
            // matches what a decoder reconstructs.
            trial.newest = Clamp16((double)nibble * (1 << bits) + predicted);
        }
        if (fits) {
            for (int i = 0; i < count; i++) {
                put(i, nibbles[i] & 0x0F);
            }
            *history = trial;
            return bits;
        }
    }
    return 12;
}

} // namespace

void DiscAdpcmEncodeBlock(const int16_t *samples, int filter, uint8_t flags, DiscAdpcmHistory *history,
                          uint8_t *block)
{
    memset(block, 0, kDiscAdpcmBlockBytes);
    int bits = EncodeUnit(samples, kDiscAdpcmBlockSamples, 1, filter, history, [&](int i, int nibble) {
        // Samples fill bytes 2..15 two per byte, even samples in the low nibble and odd ones in
        // the high.
        block[2 + i / 2] = (uint8_t)(block[2 + i / 2] | (nibble << ((i & 1) * 4)));
    });
    // The header byte holds 12 minus the shift in its low nibble and the filter in its high
    // nibble.
    block[0] = (uint8_t)((12 - bits) | (filter << 4));
    block[1] = flags;
}

void DiscXaEncodeGroups(const int16_t *samples, int stereo, const int filters[8], DiscAdpcmHistory history[2],
                        uint8_t *groups)
{
    memset(groups, 0, kDiscXaGroups * kDiscXaGroupBytes);
    for (int g = 0; g < kDiscXaGroups; g++) {
        uint8_t *group = groups + g * kDiscXaGroupBytes;
        for (int unit = 0; unit < 8; unit++) {
            const int16_t *first;
            int stride;
            DiscAdpcmHistory *h;
            if (stereo) {
                // A stereo group covers 112 frames: units 2k and 2k+1 read frames 28k.. of the
                // group, even units the left channel and odd units the right, stepping 2 through
                // the interleaved buffer.
                first = samples + (g * 112 + (unit >> 1) * kDiscAdpcmBlockSamples) * 2 + (unit & 1);
                stride = 2;
                h = &history[unit & 1];
            } else {
                // A mono group covers 224 samples, and unit u takes its u-th run of 28.
                first = samples + g * 224 + unit * kDiscAdpcmBlockSamples;
                stride = 1;
                h = &history[0];
            }
            int bits = EncodeUnit(first, kDiscAdpcmBlockSamples, stride, filters[unit], h, [&](int j, int nibble) {
                // Sample j of all eight units lives in the 4 bytes at 16+4j; units 2k and 2k+1
                // share byte k, with the even unit in the low nibble.
                uint8_t *byte = &group[16 + 4 * j + (unit >> 1)];
                *byte = (uint8_t)(*byte | (nibble << ((unit & 1) * 4)));
            });
            group[4 + unit] = (uint8_t)((12 - bits) | (filters[unit] << 4));
        }
        // The parameter bytes are stored twice: units 0..3 before, 4..7 after.
        memcpy(group, group + 4, 4);
        memcpy(group + 12, group + 8, 4);
    }
}

void DiscXaSector(uint8_t *sector, int32_t lba, uint8_t file, uint8_t channel, uint8_t submode, uint8_t coding,
                  const uint8_t *groups)
{
    // The payload is zeroed first, so whatever lies past the 2304 group bytes is zero.
    uint8_t payload[kDiscSectorForm2Bytes] = {};
    memcpy(payload, groups, kDiscXaGroups * kDiscXaGroupBytes);
    DiscSectorMode2Form2(sector, lba, DiscSubheader{file, channel, submode, coding}, payload);
}
