// The reverb unit: reflections, combs and all-pass filters over a work area
// at the top of sound memory, run at half the output rate.
//
// Sums that can pass 32 bits (the reflections' and all-passes' inner terms
// times a volume, the final output times its volume) are computed in 64 bits
// and clamped.
#include "tesk/src/tesk/tesk_spu_local.h"

namespace {

// The base is the work area's byte address and size runs from it to the top of sound memory. rel
// is the current position inside the area, and write says whether the area may be written.
struct SpuReverbArea {
    uint32_t base;
    int64_t size;
    int64_t rel;
    int write;
};

// The sound-memory address of the word that register offset R points at,
// minus back bytes, inside the work area.
uint32_t spu_reverb_addr(const SpuReverbArea *area, uint32_t reg, int64_t back)
{
    // C++ % keeps the sign, so a negative remainder is moved into [0, size). Bit 0 is cleared to
    // keep word alignment. Example: size 0x1000, rel 0x10, register 0 and back 0x20 give -0x10,
    // which becomes 0xFF0.
    int64_t offset = (area->rel + (int64_t)SpuReg(reg) * 8 - back) % area->size;
    if (offset < 0) {
        offset += area->size;
    }
    return area->base + (uint32_t)(offset & ~(int64_t)1);
}

int32_t spu_reverb_read(const SpuReverbArea *area, uint32_t reg, int64_t back)
{
    return SpuRamRead16(spu_reverb_addr(area, reg, back));
}

void spu_reverb_write(const SpuReverbArea *area, uint32_t reg, int32_t value)
{
    // Reads always go through, but writes happen only while the control register's reverb-write
    // bit is set, so a disabled area is read unchanged.
    if (area->write) {
        SpuRamWrite16(spu_reverb_addr(area, reg, 0), value);
    }
}

// [dst] = clamp16((((input + [src] × wall >> 15 - [dst - 1]) × iir) >> 15) + [dst - 1])
void spu_reflect(const SpuReverbArea *area, uint32_t dst, uint32_t src, int32_t input)
{
    int64_t wall = SpuRegSigned(kSpuRevWallVolume);
    int64_t iir = SpuRegSigned(kSpuRevIirVolume);
    // back = 2 reads the word just before the destination.
    int64_t previous = spu_reverb_read(area, dst, 2);
    int64_t inner = input + ((spu_reverb_read(area, src, 0) * wall) >> 15) - previous;
    spu_reverb_write(area, dst, SpuClamp16(((inner * iir) >> 15) + previous));
}

int64_t spu_combs(const SpuReverbArea *area, const uint32_t addr[4])
{
    static const uint32_t kVolumes[4] = {kSpuRevComb1Volume, kSpuRevComb2Volume, kSpuRevComb3Volume,
                                         kSpuRevComb4Volume};
    int64_t sum = 0;
    for (int k = 0; k < 4; k++) {
        // Each comb tap is scaled and shifted before summing, so the rounding is per tap.
        sum += ((int64_t)SpuRegSigned(kVolumes[k]) * spu_reverb_read(area, addr[k], 0)) >> 15;
    }
    return sum;
}

int64_t spu_all_pass(const SpuReverbArea *area, uint32_t reg, uint32_t delayReg, uint32_t volumeReg, int64_t in)
{
    int64_t volume = SpuRegSigned(volumeReg);
    int64_t delayed = spu_reverb_read(area, reg, (int64_t)SpuReg(delayReg) * 8);
    // The feedback term written back is clamped, but the returned feed-forward sum is not. The
    // next stage or the final volume clamps it.
    int64_t u = in - ((volume * delayed) >> 15);
    spu_reverb_write(area, reg, SpuClamp16(u));
    return ((volume * u) >> 15) + delayed;
}

uint64_t spu_abs(int32_t value)
{
    return (uint64_t)(value < 0 ? -(int64_t)value : value);
}

} // namespace

void SpuReverbFrame(int32_t sendLeft, int32_t sendRight)
{
    // The mixer clamps too; clamping again keeps the 32-bit volume products below in range.
    int32_t lin = SpuClamp16(sendLeft);
    int32_t rin = SpuClamp16(sendRight);
    g_SpuStats.reverbInputEnergy += spu_abs(lin) + spu_abs(rin);
    int32_t left = (lin * SpuRegSigned(kSpuRevInputLeft)) >> 15;
    int32_t right = (rin * SpuRegSigned(kSpuRevInputRight)) >> 15;

    SpuReverbArea area;
    // The base is re-read each frame, while reverbAddress was set when the base register was
    // written. rel is their distance.
    area.base = (uint32_t)SpuReg(kSpuReverbBase) * 8;
    area.size = kSpuRamBytes - (int64_t)area.base;
    area.rel = (int64_t)g_Spu.reverbAddress - area.base;
    area.write = (SpuReg(kSpuControl) & kSpuControlReverbWrite) != 0;

    // Same-side reflections come first, then cross ones. The cross-left path reads the right-side
    // delay and the other way round.
    spu_reflect(&area, kSpuRevSameLeft, kSpuRevSameDelayLeft, left);
    spu_reflect(&area, kSpuRevSameRight, kSpuRevSameDelayRight, right);
    spu_reflect(&area, kSpuRevCrossLeft, kSpuRevCrossDelayRight, left);
    spu_reflect(&area, kSpuRevCrossRight, kSpuRevCrossDelayLeft, right);

    static const uint32_t kCombLeft[4] = {kSpuRevComb1Left, kSpuRevComb2Left, kSpuRevComb3Left, kSpuRevComb4Left};
    static const uint32_t kCombRight[4] = {kSpuRevComb1Right, kSpuRevComb2Right, kSpuRevComb3Right,
                                           kSpuRevComb4Right};
    // Combs read after the reflections are written, so a comb tap at a reflection's address sees
    // this frame's value.
    int64_t outLeft = spu_combs(&area, kCombLeft);
    int64_t outRight = spu_combs(&area, kCombRight);
    outLeft = spu_all_pass(&area, kSpuRevApf1Left, kSpuRevApf1Delay, kSpuRevApf1Volume, outLeft);
    outRight = spu_all_pass(&area, kSpuRevApf1Right, kSpuRevApf1Delay, kSpuRevApf1Volume, outRight);
    outLeft = spu_all_pass(&area, kSpuRevApf2Left, kSpuRevApf2Delay, kSpuRevApf2Volume, outLeft);
    outRight = spu_all_pass(&area, kSpuRevApf2Right, kSpuRevApf2Delay, kSpuRevApf2Volume, outRight);

    int32_t heldLeft = SpuClamp16((outLeft * SpuRegSigned(kSpuReverbVolumeLeft)) >> 15);
    int32_t heldRight = SpuClamp16((outRight * SpuRegSigned(kSpuReverbVolumeRight)) >> 15);
    // The mixer adds these held values to this frame and the next, which skips the reverb.
    g_Spu.reverbHeld[0] = (int16_t)heldLeft;
    g_Spu.reverbHeld[1] = (int16_t)heldRight;
    g_SpuStats.reverbOutputEnergy += spu_abs(heldLeft) + spu_abs(heldRight);
    // Counts frames where the input was silent but the reverb still sounded.
    if (lin == 0 && rin == 0 && (heldLeft != 0 || heldRight != 0)) {
        g_SpuStats.reverbTailFrames++;
    }
    // The position moves one word per reverb frame and returns to the base after the top of sound
    // memory.
    g_Spu.reverbAddress += 2;
    if (g_Spu.reverbAddress > kSpuRamMask) {
        g_Spu.reverbAddress = area.base;
    }
}
