// One voice: key-on, pitch, block decoding as the voice plays through sound
// memory, Gaussian interpolation and the ADSR envelope.
#include "tesk/src/tesk/tesk_spu_local.h"

#include <string.h>

uint32_t SpuPitchStep(uint16_t pitch)
{
    uint32_t step = (uint32_t)(pitch & 0x3FFF) << 4;
    return step != 0 ? step : 1;
}

static uint16_t spu_voice_reg(int voice, uint32_t field)
{
    return SpuReg((uint32_t)voice * 16 + field);
}

void SpuKeyOn(int index)
{
    SpuVoice *v = &g_Spu.voices[index];
    uint16_t start = spu_voice_reg(index, kSpuVoiceStart);
    uint16_t repeat = spu_voice_reg(index, kSpuVoiceRepeat);
    memset(v, 0, sizeof(*v));
    v->current = (uint32_t)start * 8;
    v->loop = (uint32_t)repeat * 8;
    if (index >= 14 && index <= 17 && repeat == 0) {
        v->loop = v->current;
        v->stopAtEnd = 1;
    }
    v->blockPosition = kSpuBlockSamples;
    v->needBlock = 1;
    v->active = 1;
    v->counter = kSpuPitchOne;
    v->step = SpuPitchStep(spu_voice_reg(index, kSpuVoicePitch));
    v->adsr[0] = spu_voice_reg(index, kSpuVoiceAdsr1);
    v->adsr[1] = spu_voice_reg(index, kSpuVoiceAdsr2);
    v->phase = kSpuPhaseAttack;
    v->keyOnDelay = kSpuKeyOnDelay;
    g_SpuRegisters[((uint32_t)index * 16 + kSpuVoiceLevel) >> 1] = 0;
    if (g_SpuTrace.keyOn != nullptr) {
        fprintf(g_SpuTrace.keyOn, "%d,%u,%u,%d,%d,%u,%u\n", index, start, spu_voice_reg(index, kSpuVoicePitch),
                (int16_t)spu_voice_reg(index, kSpuVoiceVolumeLeft), (int16_t)spu_voice_reg(index, kSpuVoiceVolumeRight),
                v->adsr[0], v->adsr[1]);
    }
}

// The envelope's step for a 7-bit rate (it may carry +8 past 127): applied
// every frame scaled by 2^(11 - shift), or unscaled on one frame in
// 2^(shift - 11). 0 on frames where it does not apply.
static int32_t spu_rate_step(int32_t rate, int increase, uint32_t counter, int *applied)
{
    int32_t shift = rate >> 2;
    int32_t step = increase ? 7 - (rate & 3) : (rate & 3) - 8;
    if (shift <= 11) {
        *applied = 1;
        return step * (1 << (11 - shift));
    }
    uint32_t mask = (1u << (shift - 11)) - 1;
    *applied = (counter & mask) == 0;
    return *applied ? step : 0;
}

static int32_t spu_decrease(int32_t level, int32_t step, int exponential)
{
    return exponential ? level + ((step * level) >> 15) : level + step;
}

static void spu_release_step(SpuVoice *v)
{
    int applied = 0;
    int32_t step = spu_rate_step((v->adsr[1] & 0x1F) << 2, 0, v->envelopeCounter, &applied);
    v->level = spu_decrease(v->level, step, v->adsr[1] & 0x20);
    if (v->level <= 0) {
        v->level = 0;
        v->phase = kSpuPhaseOff;
        v->active = 0;
    }
}

void SpuEnvelopeStep(SpuVoice *v)
{
    if (v->keyOnDelay != 0) {
        v->keyOnDelay--;
        return;
    }
    v->envelopeCounter++;
    if (v->keyOffPending && v->phase != kSpuPhaseOff) {
        v->phase = kSpuPhaseRelease;
    }
    uint16_t w1 = v->adsr[0];
    uint16_t w2 = v->adsr[1];
    int applied = 0;
    switch (v->phase) {
    case kSpuPhaseAttack: {
        int32_t rate = (w1 >> 8) & 0x7F;
        if ((w1 & 0x8000) && v->level > 0x5FFF) {
            rate += 8;
        }
        v->level += spu_rate_step(rate, 1, v->envelopeCounter, &applied);
        if (v->level > 0x7FFE) {
            v->level = 0x7FFF;
            v->phase = kSpuPhaseDecay;
        }
        break;
    }
    case kSpuPhaseDecay: {
        int32_t step = spu_rate_step(((w1 >> 4) & 0xF) << 2, 0, v->envelopeCounter, &applied);
        v->level = spu_decrease(v->level, step, 1);
        if (v->level < 0) {
            v->level = 0;
            v->phase = kSpuPhaseSustain;
        } else if (applied && ((v->level >> 11) & 0xF) <= (w1 & 0xF)) {
            v->phase = kSpuPhaseSustain;
        }
        break;
    }
    case kSpuPhaseSustain: {
        int32_t rate = (w2 >> 6) & 0x7F;
        int exponential = (w2 & 0x8000) != 0;
        if (w2 & 0x4000) {
            int32_t step = spu_rate_step(rate, 0, v->envelopeCounter, &applied);
            v->level = spu_decrease(v->level, step, exponential);
            if (v->level < 0) {
                v->level = 0;
            }
        } else {
            if (exponential && v->level > 0x5FFF) {
                rate += 8;
            }
            v->level += spu_rate_step(rate, 1, v->envelopeCounter, &applied);
            if (v->level > 0x7FFF) {
                v->level = 0x7FFF;
            }
        }
        break;
    }
    case kSpuPhaseRelease:
        spu_release_step(v);
        break;
    default:
        break;
    }
}

// Four taps over four source samples, oldest first.
static inline int32_t spu_interpolate(const int16_t *r, uint32_t h)
{
    const int16_t *g = kSpuGaussByPhase[h].tap;
    int32_t sum = r[0] * g[0] + r[1] * g[1] + r[2] * g[2] + r[3] * g[3];
    return SpuClamp16(sum >> 15);
}

// Decodes the block at the voice's address; 0 when it is an end marker.
// The block is read in place unless it wraps past the top of sound memory.
static int spu_next_block(SpuVoice *v)
{
    const uint8_t *block = &g_Spu.ram[v->current];
    uint8_t wrapped[kSpuBlockBytes];
    if (v->current > (uint32_t)kSpuRamBytes - kSpuBlockBytes) {
        for (int i = 0; i < kSpuBlockBytes; i++) {
            wrapped[i] = g_Spu.ram[(v->current + (uint32_t)i) & kSpuRamMask];
        }
        block = wrapped;
    }
    // The old block's last four samples stay in front of the new one.
    memcpy(v->window, &v->window[kSpuBlockSamples], 4 * sizeof(v->window[0]));
    int flags = SpuDecodeBlock(block, v->history, &v->window[4]);
    if (flags < 0) {
        v->endReached = 1;
        return 0;
    }
    v->blockFlags = (uint8_t)flags;
    if (flags & kSpuBlockLoopStart) {
        v->loop = v->current;
    }
    v->current = (v->current + kSpuBlockBytes) & kSpuRamMask;
    v->blockPosition = 0;
    v->needBlock = 0;
    return 1;
}

// Plays n source samples across a block boundary: 0 when the voice ends
// on the way (its position is then at the end of its last block). Once in
// seven frames at the highest pitch: kept out of the frame's own code.
[[gnu::noinline]] static int spu_advance_blocks(SpuVoice *v, uint32_t n)
{
    for (uint32_t k = 0; k < n; k++) {
        if (v->blockPosition >= kSpuBlockSamples) {
            if (!v->needBlock && (v->blockFlags & kSpuBlockEnd)) {
                v->endReached = 1;
                if ((v->blockFlags & kSpuBlockRepeat) == 0) {
                    return 0;
                }
                v->current = v->loop;
            }
            if (!spu_next_block(v)) {
                return 0;
            }
        }
        v->blockPosition++;
    }
    return 1;
}

int32_t SpuVoiceFrame(int index, SpuVoice *v, int32_t *raw)
{
    v->step = SpuPitchStep(spu_voice_reg(index, kSpuVoicePitch));
    uint32_t counter = v->counter;
    int playing = 1;
    if (counter >= kSpuPitchOne) {
        uint32_t n = counter >> 16;
        if (v->blockPosition + n <= kSpuBlockSamples) {
            v->blockPosition = (uint8_t)(v->blockPosition + n);
        } else {
            playing = spu_advance_blocks(v, n);
        }
        counter &= kSpuPitchOne - 1;
    }
    const int16_t *played = &v->window[v->blockPosition];
    int32_t sample;
    if (playing) {
        memcpy(v->ring, played, sizeof(v->ring));
        sample = spu_interpolate(v->ring, counter >> 8);
        v->counter = counter + v->step;
    } else {
        // A silent sample follows the last one played.
        v->active = 0;
        const int16_t last[4] = {played[1], played[2], played[3], 0};
        memcpy(v->ring, last, sizeof(v->ring));
        sample = spu_interpolate(v->ring, 0);
        v->counter = v->step;
    }
    v->ringPosition = 0;
    SpuEnvelopeStep(v);
    g_SpuRegisters[((uint32_t)index * 16 + kSpuVoiceLevel) >> 1] = (uint16_t)v->level;
    if (v->phase == kSpuPhaseOff) {
        *raw = 0;
        return 0;
    }
    *raw = sample;
    return (v->level * sample) >> 15;
}
