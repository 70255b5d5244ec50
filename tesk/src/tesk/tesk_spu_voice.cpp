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

// Four taps over the last four source samples, oldest first.
static int32_t spu_interpolate(const SpuVoice *v, uint32_t h)
{
    int32_t r0 = v->ring[v->ringPosition];
    int32_t r1 = v->ring[(v->ringPosition + 1) & 3];
    int32_t r2 = v->ring[(v->ringPosition + 2) & 3];
    int32_t r3 = v->ring[(v->ringPosition + 3) & 3];
    int32_t sum = r0 * kSpuGauss[255 - h] + r1 * kSpuGauss[511 - h] + r2 * kSpuGauss[256 + h] + r3 * kSpuGauss[h];
    return SpuClamp16(sum >> 15);
}

static void spu_feed(SpuVoice *v, int16_t sample)
{
    v->ring[v->ringPosition] = sample;
    v->ringPosition = (uint8_t)((v->ringPosition + 1) & 3);
}

// Decodes the block at the voice's address; 0 when it is an end marker.
static int spu_next_block(SpuVoice *v)
{
    uint8_t block[kSpuBlockBytes];
    for (int i = 0; i < kSpuBlockBytes; i++) {
        block[i] = g_Spu.ram[(v->current + (uint32_t)i) & kSpuRamMask];
    }
    int flags = SpuDecodeBlock(block, v->history, v->block);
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

int32_t SpuVoiceFrame(int index, SpuVoice *v, int32_t *raw)
{
    v->step = SpuPitchStep(spu_voice_reg(index, kSpuVoicePitch));
    int ended = 0;
    while (v->counter >= kSpuPitchOne) {
        if (v->blockPosition >= kSpuBlockSamples) {
            if (!v->needBlock && (v->blockFlags & kSpuBlockEnd)) {
                v->endReached = 1;
                if ((v->blockFlags & kSpuBlockRepeat) == 0) {
                    ended = 1;
                    break;
                }
                v->current = v->loop;
            }
            if (!spu_next_block(v)) {
                ended = 1;
                break;
            }
        }
        spu_feed(v, v->block[v->blockPosition++]);
        v->counter -= kSpuPitchOne;
    }
    int32_t sample;
    if (ended) {
        v->active = 0;
        spu_feed(v, 0);
        sample = spu_interpolate(v, 0);
        v->counter = v->step;
    } else {
        sample = spu_interpolate(v, v->counter >> 8);
        v->counter += v->step;
    }
    SpuEnvelopeStep(v);
    g_SpuRegisters[((uint32_t)index * 16 + kSpuVoiceLevel) >> 1] = (uint16_t)v->level;
    if (v->phase == kSpuPhaseOff) {
        *raw = 0;
        return 0;
    }
    *raw = sample;
    return (v->level * sample) >> 15;
}
