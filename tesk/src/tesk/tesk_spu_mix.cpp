// The mixer: one output frame at a time, the CD input ring, the 24 voices,
// reverb, the main volume and the capture buffers; then the PCM music.
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libetc.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu_local.h"

#include <string.h>

static const char kTeskModule[] = "tesk/src/tesk/tesk_spu";

enum {
    kSpuCaptureCdRight = 0x400,
    kSpuCaptureVoice1 = 0x800,
    kSpuCaptureVoice3 = 0xC00,
    kSpuTraceInterval = 44100,
};

// Refills the CD ring when it runs low, then takes one frame from it.
static void spu_cd_input(int32_t *left, int32_t *right)
{
    // Refills only when fewer than kSpuCdRefillBelow frames are held. The write slot follows the
    // last held frame, and the request stops at the ring's end and at its free space. Example:
    // cdRead 4000 and cdCount 200 give write (4200 % 4096) = 104, a run of 3992 to the end, but
    // only 3896 free, so want = 3896.
    if (g_Spu.cdCount < kSpuCdRefillBelow) {
        uint32_t write = (g_Spu.cdRead + g_Spu.cdCount) % kSpuCdRingFrames;
        uint32_t want = kSpuCdRingFrames - write;
        if (want > kSpuCdRingFrames - g_Spu.cdCount) {
            want = kSpuCdRingFrames - g_Spu.cdCount;
        }
        // The source writes straight into the ring. A count above want is taken as want, and zero
        // or a negative count adds nothing.
        int got = Tesk_CdPullSamples(&g_Spu.cdRing[write][0], (int)want);
        if (got > 0) {
            g_Spu.cdCount += (uint32_t)(got > (int)want ? (int)want : got);
        }
    }
    // An empty ring gives silence for this frame instead of replaying an old frame.
    if (g_Spu.cdCount == 0) {
        *left = 0;
        *right = 0;
        return;
    }
    *left = g_Spu.cdRing[g_Spu.cdRead][0];
    *right = g_Spu.cdRing[g_Spu.cdRead][1];
    g_Spu.cdRead = (g_Spu.cdRead + 1) % kSpuCdRingFrames;
    g_Spu.cdCount--;
}

// A side's share of a voice: volume bit 15 (a sweep) is not emulated and
// gives silence; otherwise a signed 15-bit volume where 0x4000 is unity.
static int32_t spu_voice_side(int32_t output, uint16_t volume)
{
    // Sweep-mode volumes are muted for the whole frame, not just scaled.
    if (volume & 0x8000) [[unlikely]] {
        TESK_NOTICE_ONCE("voice volume bit15 not implemented");
        return 0;
    }
    // Bit 14 is the sign: moved up to bit 15 and back, arithmetically.
    int32_t v = (int16_t)(uint16_t)(volume << 1) >> 1;
    // Examples: volume 0x3FFF gives v = 16383, and output 1000 becomes 999. Volume 0x4000 sets bit
    // 14, so v = -16384 and the output is inverted at full scale.
    return (output * v) >> 14;
}

static void spu_trace_voice(int32_t raw)
{
    // Sums the magnitudes of the traced voice's pre-envelope samples until the next trace line
    // clears the total.
    g_SpuTrace.voiceEnergy += (uint64_t)(raw < 0 ? -raw : raw);
}

static void spu_trace_frame(void)
{
    g_SpuTrace.frames++;
    // A line is printed only every kSpuTraceInterval frames, so the energy shown covers that
    // interval. The voice's registers start at voice × 16.
    if (g_SpuTrace.voice >= 0 && g_SpuTrace.frames % kSpuTraceInterval == 0) {
        const SpuVoice *v = &g_Spu.voices[g_SpuTrace.voice];
        uint32_t base = (uint32_t)g_SpuTrace.voice * 16;
        fprintf(stderr, "spu-voice %ld active=%d env_state=%d env_vol=%d pitch=%u vol=%d,%d addr=%u energy=%llu\n",
                (long)g_SpuTrace.frames, v->active, v->phase, v->level, SpuReg(base + kSpuVoicePitch),
                SpuRegSigned(base + kSpuVoiceVolumeLeft), SpuRegSigned(base + kSpuVoiceVolumeRight), v->current,
                (unsigned long long)g_SpuTrace.voiceEnergy);
        g_SpuTrace.voiceEnergy = 0;
    }
}

static int32_t spu_main_side(int64_t sum, int16_t volume)
{
    // The volume is held to -0x4000..0x3FFF around the unity value 0x4000, then the product is
    // clamped. Example: sum 40000 at 0x3FFF gives 39997, clamped to 32767.
    int64_t v = volume < -0x4000 ? -0x4000 : volume > 0x3FFF ? 0x3FFF : volume;
    return SpuClamp16((sum * v) >> 14);
}

static void spu_capture(int32_t cdLeft, int32_t cdRight, int32_t voice1, int32_t voice3)
{
    // Each frame writes one word into four 1 KiB capture buffers at the same offset. The bits
    // OR-ed on select the CD-right, voice-1 and voice-3 buffers.
    uint32_t k = g_Spu.captureOffset;
    SpuRamWrite16(k, cdLeft);
    SpuRamWrite16(k | kSpuCaptureCdRight, cdRight);
    SpuRamWrite16(k | kSpuCaptureVoice1, voice1);
    SpuRamWrite16(k | kSpuCaptureVoice3, voice3);
    uint32_t next = (k + 2) & kSpuCaptureMask;
    // Bit 9 changes when the offset crosses 0x200 or wraps from 0x3FE to 0. That flips the status
    // half bit twice per lap.
    if ((next ^ k) & 0x200) {
        g_SpuRegisters[kSpuStatus >> 1] ^= kSpuStatusCaptureHalf;
    }
    g_Spu.captureOffset = (uint16_t)next;
}

static void spu_mix_frame(int16_t *out)
{
    // The CD ring is read every frame, even with CD audio off, so it drains at the output rate and
    // the capture buffers still get CD data.
    int32_t cdLeft = 0;
    int32_t cdRight = 0;
    spu_cd_input(&cdLeft, &cdRight);

    int64_t dry[2] = {0, 0};
    int64_t send[2] = {0, 0};
    int32_t captured[2] = {0, 0}; // voices 1 and 3
    // A 24-voice mask: bit i of the combined value sends voice i to reverb.
    uint32_t sendBits = SpuReg(kSpuReverbSendLow) | ((uint32_t)SpuReg(kSpuReverbSendHigh) << 16);
    // The voices do not touch the trace: read once a frame.
    const int32_t tracedVoice = g_SpuTrace.voice;
    // -1 when no dump file is open, so no voice index matches.
    const int32_t dumpedVoice = g_SpuTrace.dump != nullptr ? g_SpuTrace.dumpVoice : -1;
    for (int i = 0; i < kSpuVoiceCount; i++) {
        SpuVoice *v = &g_Spu.voices[i];
        if (!v->active) {
            // An inactive dumped voice still writes a zero, keeping the dump at one sample per
            // output frame.
            if (i == dumpedVoice) {
                int16_t silent = 0;
                fwrite(&silent, sizeof(silent), 1, g_SpuTrace.dump);
            }
            continue;
        }
        int32_t raw = 0;
        int32_t output = SpuVoiceFrame(i, v, &raw);
        uint32_t base = (uint32_t)i * 16;
        int32_t left = spu_voice_side(output, SpuReg(base + kSpuVoiceVolumeLeft));
        int32_t right = spu_voice_side(output, SpuReg(base + kSpuVoiceVolumeRight));
        dry[0] += left;
        dry[1] += right;
        if ((sendBits >> i) & 1) {
            send[0] += left;
            send[1] += right;
        }
        if (i == 1 || i == 3) {
            // Voice 1 goes to slot 0 and voice 3 to slot 1. The value kept is the interpolated
            // sample before the envelope.
            captured[i >> 1] = raw;
        }
        if (i == tracedVoice) {
            spu_trace_voice(raw);
        }
        if (i == dumpedVoice) {
            int16_t sample = (int16_t)SpuClamp16(output);
            fwrite(&sample, sizeof(sample), 1, g_SpuTrace.dump);
        }
    }

    uint16_t control = SpuReg(kSpuControl);
    // Muting clears only the voice sum. CD audio added below still plays.
    if ((control & kSpuControlUnmute) == 0) {
        dry[0] = 0;
        dry[1] = 0;
    }
    if (control & kSpuControlCdAudio) {
        // CD volumes are signed with 0x8000 as unity, hence the shift by 15.
        int32_t left = (cdLeft * SpuRegSigned(kSpuCdVolumeLeft)) >> 15;
        int32_t right = (cdRight * SpuRegSigned(kSpuCdVolumeRight)) >> 15;
        dry[0] += left;
        dry[1] += right;
        g_SpuStats.cdMixEnergy += (uint64_t)(left < 0 ? -left : left) + (uint64_t)(right < 0 ? -right : right);
        // CD audio reaches reverb only when both the CD-audio and CD-reverb bits are set.
        if (control & kSpuControlCdReverb) {
            send[0] += left;
            send[1] += right;
        }
    }

    // Reverb runs on alternate frames, starting with the second, since reverbPhase starts at 0. On
    // the other frames the mix reuses the last held outputs.
    uint8_t runReverb = g_Spu.reverbPhase;
    g_Spu.reverbPhase ^= 1;
    if (runReverb) {
        SpuReverbFrame(SpuClamp16(send[0]), SpuClamp16(send[1]));
    }
    out[0] = (int16_t)spu_main_side(dry[0] + g_Spu.reverbHeld[0], SpuRegSigned(kSpuMainVolumeLeft));
    out[1] = (int16_t)spu_main_side(dry[1] + g_Spu.reverbHeld[1], SpuRegSigned(kSpuMainVolumeRight));

    // Capture happens after mixing so it records this frame's CD input and voice samples.
    spu_capture(cdLeft, cdRight, captured[0], captured[1]);
    spu_trace_frame();
}

void Tesk_SpuPullSamples(int16_t *out, int frames)
{
    // A null buffer or a non-positive count does nothing, not even a memset.
    if (out == nullptr || frames <= 0) {
        return;
    }
    Tesk_AudioLock();
    // Before Tesk_SpuInit, or after the test reset, the output is silence. The lock is released
    // first because the memset touches only the caller's buffer (four bytes per stereo frame).
    if (!g_Spu.initialised) {
        Tesk_AudioUnlock();
        memset(out, 0, (size_t)frames * 4);
        return;
    }
    Tesk_RcntAdd(frames);
    for (int i = 0; i < frames; i++) {
        spu_mix_frame(out + (size_t)i * 2);
    }
    // PCM music is laid over the whole buffer after every SPU frame is mixed, still under the
    // lock.
    Tesk_PcmMusicMix(out, frames);
    Tesk_AudioUnlock();
}
