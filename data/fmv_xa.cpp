// A movie's XA soundtrack: the drive streams it on the audio thread from
// the movie's first sector, filtered to the file and channel of its first
// audio sector; afterwards the drive goes back to CD-DA for the game.
#include "data/fmv_local.h"

#include "data/archive_index.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/tesk_spu.h"

#include <stdio.h>

FmvAudio g_fmvAudio;

namespace {

const uint8_t kModeRealTimeXa = CdlModeRT | CdlModeSpeed;     // 0xC0
const uint8_t kModeCdDa = CdlModeDA | CdlModeSpeed;           // 0x81
const uint8_t kSubmodeTypeMask = 0x0E;
const uint8_t kSubmodeAudio = 0x04;

// Read under the audio lock, since the audio thread updates the mix energy.
uint64_t CdMixEnergy(void)
{
    Tesk_AudioLock();
    uint64_t energy = Tesk_SpuCdMixEnergy();
    Tesk_AudioUnlock();
    return energy;
}

// The result bytes are discarded, so a failed command goes unnoticed here.
void Command(uint8_t command, uint8_t *param)
{
    uint8_t result[8] = {};
    g_fmvSeams.cdControl(command, param, result);
}

} // namespace

// Runs whether or not audio played: it clears the end sector, puts the drive back into CD-DA mode
// and resets both flags. The trace prints 0 if the energy counter went backwards.
void FinishXaAudio(void)
{
    if (g_fmvHost.trace && g_fmvAudio.xaPlaying) {
        uint64_t now = CdMixEnergy();
        fprintf(stderr, "fmv xa mixer energy=%llu\n",
                (unsigned long long)(now >= g_fmvAudio.mixEnergyAtStart ? now - g_fmvAudio.mixEnergyAtStart : 0));
    }
    g_fmvSeams.setXaEndSector(-1);
    uint8_t mode = kModeCdDa;
    Command(CdlSetmode, &mode);
    g_fmvAudio.xaPlaying = 0;
    g_fmvAudio.xaTailAllowed = 0;
}

void HostFmvAudioStart(uint32_t first, uint32_t count)
{
    // Any soundtrack still streaming is paused before the new one is set up.
    if (g_fmvAudio.xaPlaying) {
        Command(CdlPause, nullptr);
    }
    g_fmvSeams.setXaEndSector(-1);
    g_fmvAudio.xaPlaying = 0;
    g_fmvAudio.xaTailAllowed = 0;

    int32_t start = 0, end = 0;
    // An unmappable range leaves the drive in CD-DA mode with no soundtrack.
    if (!HostStreamAbsoluteRange(first, count, &start, &end)) {
        FinishXaAudio();
        return;
    }
    // The filter comes from the first audio sector near the start.
    int found = 0;
    uint8_t file = 0, channel = 0;
    uint8_t sector[kFmvSectorBytes];
    // At most 16 sectors, or count if fewer.
    const uint32_t scan = count < kFmvXaScanSectors ? count : (uint32_t)kFmvXaScanSectors;
    for (uint32_t i = 0; i < scan && !found; i++) {
        if (!HostReadStreamSector(first + i, sector)) {
            FinishXaAudio();
            return;
        }
        // The whole type field must equal audio here.
        if ((sector[18] & kSubmodeTypeMask) == kSubmodeAudio) {
            file = sector[16];
            channel = sector[17];
            found = 1;
        }
    }
    if (!found) {
        FinishXaAudio();
        return;
    }
    uint8_t filter[4] = {file, channel, 0, 0};
    Command(CdlSetfilter, filter);
    uint8_t mode = kModeRealTimeXa;
    Command(CdlSetmode, &mode);
    CdPos pos;
    // The end sector is set before ReadN, so streaming stops at the movie's last sector.
    CdIntToPos(start, &pos);
    Command(CdlSetloc, (uint8_t *)&pos);
    g_fmvSeams.setXaEndSector(end);
    if (g_fmvHost.trace) {
        g_fmvAudio.mixEnergyAtStart = CdMixEnergy();
        fprintf(stderr, "fmv xa start: sector=%d filter=%u/%u\n", start, file, channel);
    }
    Command(CdlReadN, nullptr);
    // Set from whether the drive reports audio just after ReadN; 0 leaves nothing for Tick or End
    // to finish.
    g_fmvAudio.xaPlaying = g_fmvSeams.audioPlaying();
}

void HostFmvAudioTick(void)
{
    // Polled: once the drive stops on its own, CD-DA mode is restored.
    if (g_fmvAudio.xaPlaying && !g_fmvSeams.audioPlaying()) {
        if (g_fmvHost.trace) {
            fprintf(stderr, "fmv xa end\n");
        }
        FinishXaAudio();
    }
}

int FmvXaStreaming(void)
{
    // Polls first, so the caller sees a soundtrack that has just stopped as ended.
    HostFmvAudioTick();
    return g_fmvAudio.xaPlaying;
}

void HostFmvAudioAllowTail(void)
{
    g_fmvAudio.xaTailAllowed = 1;
}

void HostFmvAudioEnd(void)
{
    if (!g_fmvAudio.xaPlaying) {
        return;
    }
    // The tail is allowed only after the frame count was reached. Otherwise the soundtrack is
    // paused at once; if allowed, it plays on until HostFmvAudioTick sees it stop.
    if (!g_fmvAudio.xaTailAllowed) {
        Command(CdlPause, nullptr);
        FinishXaAudio();
    } else if (g_fmvHost.trace) {
        fprintf(stderr, "fmv video end: xa tail continues\n");
    }
}
