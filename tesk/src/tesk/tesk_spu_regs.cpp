// The sound processor's register file, sound-memory transfers, start and
// reset, key status, statistics and diagnostics switches.
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu_local.h"

#include <stdlib.h>
#include <string.h>

static const char kTeskModule[] = "tesk/src/tesk/tesk_spu";

// The start state is static zero-initialisation: registers and sound memory
// the game fills before the device opens stay as written.
SpuState g_Spu;
uint16_t g_SpuRegisters[kSpuRegisterWords];
SpuStats g_SpuStats;
// -1 marks both the voice trace and the dump voice as off.
SpuTrace g_SpuTrace = {nullptr, -1, 0, 0, nullptr, -1};

// Separate from g_Spu.initialised: resets set that flag, but only the test reset clears this one,
// letting Tesk_SpuInit run again.
static uint8_t s_started; // Tesk_SpuInit ran

static int spu_bad_offset(uint32_t offset)
{
    // Registers are 16-bit words indexed by offset >> 1, so odd offsets and offsets past the file
    // are refused.
    return offset >= kSpuRegisterBytes || (offset & 1) != 0;
}

// Returns -1 unless the whole variable is a decimal voice index below kSpuVoiceCount. Example:
// "3x" is refused because end does not reach the terminator.
static int32_t spu_env_voice(const char *name)
{
    const char *text = getenv(name);
    if (text == nullptr || *text == '\0') {
        return -1;
    }
    char *end = nullptr;
    long voice = strtol(text, &end, 10);
    return *end == '\0' && voice >= 0 && voice < kSpuVoiceCount ? (int32_t)voice : -1;
}

void SpuTraceOpenFromEnvironment(void)
{
    g_SpuTrace.voice = spu_env_voice("TESK_SPU_VOICE_TRACE");
    const char *dump = getenv("TESK_SPU_VOICE_PCM_DUMP");
    int32_t dumpVoice = spu_env_voice("TESK_SPU_VOICE_PCM_DUMP_INDEX");
    // The dump opens only with both a path and a valid index, and never a second time. If fopen
    // fails, the file stays null and the mixer writes nothing.
    if (dump != nullptr && *dump != '\0' && dumpVoice >= 0 && g_SpuTrace.dump == nullptr) {
        g_SpuTrace.dump = fopen(dump, "wb");
        if (g_SpuTrace.dump != nullptr) {
            g_SpuTrace.dumpVoice = dumpVoice;
        }
    }
}

void Tesk_SpuInit(void)
{
    Tesk_AudioLock();
    // Only the first call reads the environment and marks the unit initialised.
    if (!s_started) {
        s_started = 1;
        SpuTraceOpenFromEnvironment();
        g_Spu.initialised = 1;
        TESK_LOG(kTeskLogInfo, "SPU emulation initialized");
    }
    Tesk_AudioUnlock();
}

// hot: sound memory survives. The register file stays as the game wrote it
// except for the status word and the voices' envelope levels.
static void spu_reset_hot(int hot)
{
    // These registers are cleared on both kinds of reset, while the others keep their values.
    g_SpuRegisters[kSpuStatus >> 1] = 0;
    for (int v = 0; v < kSpuVoiceCount; v++) {
        g_SpuRegisters[(v * 16 + kSpuVoiceLevel) >> 1] = 0;
    }
    if (hot) {
        // This depends on ram being SpuState's first member: everything after it is zeroed. A cold
        // reset clears sound memory too. Both then set initialised so mixing goes on.
        memset((uint8_t *)&g_Spu + sizeof(g_Spu.ram), 0, sizeof(g_Spu) - sizeof(g_Spu.ram));
    } else {
        memset(&g_Spu, 0, sizeof(g_Spu));
    }
    g_Spu.initialised = 1;
}

void Tesk_SpuReset(int hot)
{
    Tesk_AudioLock();
    spu_reset_hot(hot);
    Tesk_AudioUnlock();
}

void Tesk_SpuResetForTests(void)
{
    Tesk_AudioLock();
    memset(&g_Spu, 0, sizeof(g_Spu));
    memset(g_SpuRegisters, 0, sizeof(g_SpuRegisters));
    memset(&g_SpuStats, 0, sizeof(g_SpuStats));
    // Open trace files are closed, not just dropped, before the trace state returns to its off
    // values.
    if (g_SpuTrace.keyOn != nullptr) {
        fclose(g_SpuTrace.keyOn);
    }
    if (g_SpuTrace.dump != nullptr) {
        fclose(g_SpuTrace.dump);
    }
    g_SpuTrace = SpuTrace{nullptr, -1, 0, 0, nullptr, -1};
    s_started = 0;
    Tesk_AudioUnlock();
}

static void spu_key_bits(uint32_t bits, int first, int on)
{
    // Each register carries 16 voices, and the high register reaches only voices 16 up to
    // kSpuVoiceCount - 1. Key-on restarts a voice at once. Key-off only marks it, and the envelope
    // enters release on its next step.
    for (int i = 0; i < 16 && first + i < kSpuVoiceCount; i++) {
        if ((bits >> i) & 1) {
            if (on) {
                SpuKeyOn(first + i);
            } else {
                g_Spu.voices[first + i].keyOffPending = 1;
                if (g_SpuTrace.keyOn != nullptr) {
                    fprintf(g_SpuTrace.keyOn, "%d,OFF\n", first + i);
                }
            }
        }
    }
}

static void spu_fifo_write(uint16_t value)
{
    SpuRamWrite16(g_Spu.transferAddress, value);
    // The FIFO advances one word per write and wraps at the end of sound memory.
    g_Spu.transferAddress = (g_Spu.transferAddress + 2) & kSpuRamMask;
}

void Tesk_SpuWrite(uint32_t offset, uint16_t value)
{
    if (spu_bad_offset(offset)) {
        TESK_LOG(kTeskLogWarning, "Tesk_SpuWrite: bad offset 0x%X", offset);
        return;
    }
    // Status writes are dropped without being stored, so the capture-half bit is changed only by
    // the mixer.
    if (offset == kSpuStatus) {
        return;
    }
    Tesk_AudioLock();
    // The value is stored before its side effects run, because key-on reads the voice registers.
    g_SpuRegisters[offset >> 1] = value;
    switch (offset) {
    case kSpuKeyOnLow:
    case kSpuKeyOnHigh:
        spu_key_bits(value, offset == kSpuKeyOnLow ? 0 : 16, 1);
        break;
    case kSpuKeyOffLow:
    case kSpuKeyOffHigh:
        spu_key_bits(value, offset == kSpuKeyOffLow ? 0 : 16, 0);
        break;
    case kSpuReverbBase:
        // Address registers count 8-byte units: 0x1000 means byte 0x8000.
        g_Spu.reverbAddress = (uint32_t)value * 8;
        break;
    case kSpuTransferAddress:
        g_Spu.transferAddress = (uint32_t)value * 8;
        break;
    case kSpuTransferFifo:
        spu_fifo_write(value);
        break;
    default:
        break;
    }
    Tesk_AudioUnlock();
}

int16_t Tesk_SpuRead(uint32_t offset)
{
    if (spu_bad_offset(offset)) {
        TESK_LOG(kTeskLogWarning, "Tesk_SpuRead: bad offset 0x%X", offset);
        return 0;
    }
    Tesk_AudioLock();
    int16_t value;
    if (offset == kSpuTransferAddress) {
        // Read back in 8-byte units, so a byte address that is not a multiple of 8 is truncated
        // here.
        value = (int16_t)(g_Spu.transferAddress / 8);
    } else if (offset == kSpuStatus) {
        // The low six bits mirror the control register, with the capture-half bit added.
        value = (int16_t)((SpuReg(kSpuControl) & 0x3F) | (SpuReg(kSpuStatus) & kSpuStatusCaptureHalf));
    } else {
        value = SpuRegSigned(offset);
    }
    Tesk_AudioUnlock();
    return value;
}

int Tesk_SpuVoiceKeyStatus(int voice)
{
    if (voice < 0 || voice >= kSpuVoiceCount) {
        return -1;
    }
    Tesk_AudioLock();
    const SpuVoice *v = &g_Spu.voices[voice];
    int status;
    // Returns 0 for silent or finished voices, 2 when released but still sounding, 3 when keyed on
    // with a zero level, and 1 when playing.
    if (!v->active || v->phase == kSpuPhaseOff || (v->endReached && v->stopAtEnd)) {
        status = 0;
    } else if (v->keyOffPending) {
        status = v->level != 0 ? 2 : 0;
    } else {
        status = v->level == 0 ? 3 : 1;
    }
    Tesk_AudioUnlock();
    return status;
}

void Tesk_SpuSetTransferAddr(uint32_t addr)
{
    Tesk_AudioLock();
    // Takes a byte address, unlike the register's 8-byte units.
    g_Spu.transferAddress = addr & kSpuRamMask;
    Tesk_AudioUnlock();
}

uint32_t Tesk_SpuGetTransferAddr(void)
{
    Tesk_AudioLock();
    uint32_t addr = g_Spu.transferAddress;
    Tesk_AudioUnlock();
    return addr;
}

void Tesk_SpuFifoWrite(uint16_t value)
{
    Tesk_AudioLock();
    // Also mirrors the value into the FIFO register, as a register write would.
    g_SpuRegisters[kSpuTransferFifo >> 1] = value;
    spu_fifo_write(value);
    Tesk_AudioUnlock();
}

// Copies between sound memory and the caller's bytes in at most two runs
// (before and after the end of sound memory); len is already clamped.
static void spu_copy(uint32_t addr, uint8_t *host, size_t len, int toRam)
{
    size_t done = 0;
    // Since len never exceeds the memory size, this runs at most twice. Example: starting 0x10
    // bytes below the top with len 0x40 copies 0x10 bytes, then 0x30 from address 0.
    while (done < len) {
        uint32_t at = (uint32_t)((addr + done) & kSpuRamMask);
        size_t run = kSpuRamBytes - at;
        if (run > len - done) {
            run = len - done;
        }
        if (toRam) {
            memcpy(g_Spu.ram + at, host + done, run);
        } else {
            memcpy(host + done, g_Spu.ram + at, run);
        }
        done += run;
    }
}

static size_t spu_clamp_length(size_t len)
{
    return len > (size_t)kSpuRamBytes ? (size_t)kSpuRamBytes : len;
}

void Tesk_SpuFifoWriteBulk(const void *src, size_t len)
{
    if (src == nullptr) {
        return;
    }
    len = spu_clamp_length(len);
    Tesk_AudioLock();
    spu_copy(g_Spu.transferAddress, (uint8_t *)const_cast<void *>(src), len, 1);
    // The transfer address moves past the copied bytes, wrapping like single FIFO writes.
    g_Spu.transferAddress = (uint32_t)((g_Spu.transferAddress + len) & kSpuRamMask);
    Tesk_AudioUnlock();
}

void Tesk_SpuMemRead(uint32_t addr, void *dst, size_t len)
{
    if (dst == nullptr) {
        return;
    }
    Tesk_AudioLock();
    // Unlike the bulk FIFO write, direct reads and writes leave the transfer address where it is.
    spu_copy(addr & kSpuRamMask, (uint8_t *)dst, spu_clamp_length(len), 0);
    Tesk_AudioUnlock();
}

void Tesk_SpuMemWrite(uint32_t addr, const void *src, size_t len)
{
    if (src == nullptr) {
        return;
    }
    Tesk_AudioLock();
    spu_copy(addr & kSpuRamMask, (uint8_t *)const_cast<void *>(src), spu_clamp_length(len), 1);
    Tesk_AudioUnlock();
}

// Both pointers are handed out without the lock, so reads through them can race the mixer.
const uint8_t *Tesk_SpuGetRam(void)
{
    return g_Spu.ram;
}

const uint16_t *Tesk_SpuRegisterBase(void)
{
    return g_SpuRegisters;
}

int Tesk_SpuSetKeyOnTracePath(const char *path)
{
    Tesk_AudioLock();
    // Any open trace is closed first. A null or empty path just turns tracing off and returns 0;
    // -1 means fopen failed. The header names the columns SpuKeyOn writes.
    if (g_SpuTrace.keyOn != nullptr) {
        fclose(g_SpuTrace.keyOn);
        g_SpuTrace.keyOn = nullptr;
    }
    int result = 0;
    if (path != nullptr && *path != '\0') {
        g_SpuTrace.keyOn = fopen(path, "w");
        if (g_SpuTrace.keyOn == nullptr) {
            result = -1;
        } else {
            fputs("voice,address,pitch,left,right,adsr1,adsr2\n", g_SpuTrace.keyOn);
        }
    }
    Tesk_AudioUnlock();
    return result;
}

static uint64_t spu_stat(const uint64_t *counter)
{
    // The lock keeps a 64-bit counter from being read while the mixer updates it.
    Tesk_AudioLock();
    uint64_t value = *counter;
    Tesk_AudioUnlock();
    return value;
}

uint64_t Tesk_SpuReverbInputEnergy(void)
{
    return spu_stat(&g_SpuStats.reverbInputEnergy);
}

uint64_t Tesk_SpuCdMixEnergy(void)
{
    return spu_stat(&g_SpuStats.cdMixEnergy);
}

uint64_t Tesk_SpuReverbOutputEnergy(void)
{
    return spu_stat(&g_SpuStats.reverbOutputEnergy);
}

uint64_t Tesk_SpuReverbTailFrames(void)
{
    return spu_stat(&g_SpuStats.reverbTailFrames);
}
