// The drive's disc: a CUE sheet or a virtual disc, opening a track at the
// drive position, and the port's extension calls around them.
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <string.h>
#include <unistd.h>

static const char kTeskModule[] = "tesk/src/tesk/libcd";

// Leaves playing and ended alone. Setting sector to -1 makes CdStreamReadSector and
// cdda_pull_samples return at once, and the cleared counts force a refill on the next open.
void CdStreamClose(void)
{
    CdStream *stream = &g_CdDrive.stream;
    if (stream->fd >= 0) {
        close(stream->fd);
        stream->fd = -1;
    }
    stream->sector = -1;
    stream->end = -1;
    stream->bufferPos = 0;
    stream->bufferCount = 0;
}

void CdStreamStop(void)
{
    g_CdDrive.stream.playing = 0;
    g_CdDrive.stream.ended = 0;
    g_CdDrive.xa.active = 0;
    CdStreamClose();
}

void CdXaReset(void)
{
    CdXaState *xa = &g_CdDrive.xa;
    memset(xa, 0, sizeof(*xa));
    // A fresh XA state steps at the 37,800 Hz rate until a decoded sector sets another.
    xa->step = kCdXaStep37800;
    g_CdDrive.xaEndSector = -1;
}

// The track holding the sector: the first valid record whose start is at or
// below it and whose following record (when valid) starts above it.
static int32_t cd_track_for_sector(int32_t sector)
{
    const CdCueSheet *table = &g_CdDrive.table;
    for (int32_t i = 0; i < table->trackCount; i++) {
        const CdTrackRecord *track = &table->tracks[i];
        if (!track->valid) {
            continue;
        }
        int32_t next = kCdMaxSector;
        // When the following slot is a gap, this track has no upper bound. The result is a slot
        // index, not a track number.
        if (i + 1 < table->trackCount && table->tracks[i + 1].valid) {
            next = table->tracks[i + 1].start;
        }
        if (track->start <= sector && sector < next) {
            return i;
        }
    }
    return -1;
}

static int open_track_at_cd_pos(void)
{
    int32_t sector = CdPosToInt(&g_CdDrive.pos);
    int32_t index = cd_track_for_sector(sector);
    if (index < 0) {
        TESK_LOG(kTeskLogWarning, "no track found for sector %d", (int)sector);
        return 0;
    }
    const CdTrackRecord *track = &g_CdDrive.table.tracks[index];
    CdStream *stream = &g_CdDrive.stream;
    // Any earlier file is closed and its buffer dropped before a new one is opened; on the failure
    // paths below, no stream remains open.
    CdStreamClose();
    if (g_CdDrive.disc == kCdDiscVirtual) {
        stream->sector = sector;
        stream->end = track->end;
        stream->swapAudio = track->swapAudio;
        TESK_LOG(kTeskLogDebug, "opened virtual track %d at sector %d", (int)track->number, (int)sector);
    } else {
        int fd = Tesk_CdOpenRegularFile(track->path);
        if (fd < 0) {
            TESK_LOG(kTeskLogError, "failed to open audio file: %s", track->path);
            return 0;
        }
        // The stream counts sectors inside the track's file. For example, start 1000 and
        // fileSector 150 give a base of 850, so drive sector 1010 reads file sector 160 and an end
        // of 1250 becomes 400.
        int64_t fileBase = (int64_t)track->start - track->fileSector;
        stream->fd = fd;
        stream->sector = (int32_t)(sector - fileBase);
        stream->end = (int32_t)(track->end - fileBase);
        stream->swapAudio = 0;
        TESK_LOG(kTeskLogDebug, "opened track %s at sector %d (offset %d)", track->path, (int)sector,
                 (int)track->fileSector);
    }
    // Kept absolute on both kinds of disc.
    stream->startSector = sector;
    stream->framesDelivered = 0;
    stream->energy = 0;
    stream->ended = 0;
    return 1;
}

int CdOpenTrackAtPos(void)
{
    return open_track_at_cd_pos();
}

// Every disc change stops the audio, resets XA and the filter, and leaves a
// rewind pending; the disc is then gone until a new one is installed.
static void cd_unload_disc(void)
{
    CdStreamStop();
    CdXaReset();
    g_CdDrive.stream.startSector = 0;
    g_CdDrive.stream.framesDelivered = 0;
    g_CdDrive.stream.energy = 0;
    g_CdDrive.needRewind = 1;
    // Clearing the table makes every slot invalid, so cd_track_for_sector finds nothing until a
    // disc is installed.
    memset(&g_CdDrive.table, 0, sizeof(g_CdDrive.table));
    g_CdDrive.disc = kCdDiscNone;
    g_CdDrive.diskLoaded = 0;
    g_CdDrive.readCallback = nullptr;
    g_CdDrive.readUser = nullptr;
    g_CdDrive.leadOut = 0;
}

static int set_disk_path_unlocked(const char *cue)
{
    // The old disc is unloaded before the new one is checked, so a failing call leaves the drive
    // with no disc.
    cd_unload_disc();
    if (cue == nullptr) {
        TESK_LOG(kTeskLogDebug, "Disk path unset");
        return 0;
    }
    if (Tesk_CdParseCue(cue, &g_CdDrive.table) != 0) {
        // A failed parse leaves the table empty and the drive still at kCdDiscNone.
        memset(&g_CdDrive.table, 0, sizeof(g_CdDrive.table));
        return -1;
    }
    g_CdDrive.disc = kCdDiscCue;
    g_CdDrive.diskLoaded = 1;
    TESK_LOG(kTeskLogDebug, "Disk path set: %s", cue);
    return 0;
}

int Tesk_CdSetDiskPath(const char *cue)
{
    Tesk_AudioLock();
    int result = set_disk_path_unlocked(cue);
    Tesk_AudioUnlock();
    return result;
}

static int set_sector_backend_unlocked(const CdSectorBackendTrack *tracks, int count, int32_t leadOut,
                                       CdSectorReadCallback read, void *user)
{
    cd_unload_disc();
    // These checks run after the unload, so bad arguments also leave no disc.
    if (tracks == nullptr || count < 1 || count > kCdMaxTracks || leadOut <= 0 || read == nullptr) {
        return -1;
    }
    for (int i = 0; i < count; i++) {
        // Each track must be non-empty and start at or after the one before it; for example,
        // {0,100} then {50,200} passes, and {100,50} fails.
        if (tracks[i].start < 0 || tracks[i].start >= tracks[i].end ||
            (i > 0 && tracks[i].start < tracks[i - 1].start)) {
            return -1;
        }
    }
    CdCueSheet *table = &g_CdDrive.table;
    for (int i = 0; i < count; i++) {
        CdTrackRecord *track = &table->tracks[i];
        track->number = i + 1;
        track->start = tracks[i].start;
        track->end = tracks[i].end;
        // Any track not marked audio is recorded as Mode 2.
        track->type = tracks[i].audio != 0 ? kCdTrackAudio : kCdTrackMode2;
        track->valid = 1;
        track->swapAudio = tracks[i].swapAudio != 0;
    }
    table->trackCount = count;
    g_CdDrive.leadOut = leadOut;
    g_CdDrive.readCallback = read;
    g_CdDrive.readUser = user;
    g_CdDrive.disc = kCdDiscVirtual;
    g_CdDrive.diskLoaded = 1;
    TESK_LOG(kTeskLogDebug, "Virtual sector disc set: %d tracks", count);
    return 0;
}

int Tesk_CdSetSectorBackend(const CdSectorBackendTrack *tracks, int count, int32_t leadOut,
                            CdSectorReadCallback read, void *user)
{
    Tesk_AudioLock();
    int result = set_sector_backend_unlocked(tracks, count, leadOut, read, user);
    Tesk_AudioUnlock();
    return result;
}

int32_t Tesk_CdGetTrackSector(int track)
{
    Tesk_AudioLock();
    int32_t sector = -1;
    const CdCueSheet *table = &g_CdDrive.table;
    // Track numbers are 1-based; a number out of range or a gap gives -1.
    if (track >= 1 && track <= table->trackCount && table->tracks[track - 1].valid) {
        sector = table->tracks[track - 1].start;
    }
    Tesk_AudioUnlock();
    return sector;
}

void Tesk_CdSetXaEndSector(int32_t sector)
{
    Tesk_AudioLock();
    g_CdDrive.xaEndSector = sector;
    Tesk_AudioUnlock();
}

void Tesk_CdBeginDataRead(void)
{
    Tesk_AudioLock();
    // Stops both audio paths without closing the stream, so the open file, its position and the
    // ended flag are kept, unlike CdStreamStop.
    g_CdDrive.stream.playing = 0;
    g_CdDrive.xa.active = 0;
    Tesk_AudioUnlock();
}

int Tesk_CdAudioPlaying(void)
{
    // These readers take the lock because the audio thread writes the stream fields under it.
    Tesk_AudioLock();
    int playing = g_CdDrive.stream.playing;
    Tesk_AudioUnlock();
    return playing;
}

int Tesk_CdAudioEnded(void)
{
    Tesk_AudioLock();
    int ended = g_CdDrive.stream.ended;
    Tesk_AudioUnlock();
    return ended;
}

uint64_t Tesk_CdAudioFramesPulled(void)
{
    Tesk_AudioLock();
    uint64_t frames = g_CdDrive.stream.framesDelivered;
    Tesk_AudioUnlock();
    return frames;
}

uint64_t Tesk_CdAudioEnergy(void)
{
    Tesk_AudioLock();
    uint64_t energy = g_CdDrive.stream.energy;
    Tesk_AudioUnlock();
    return energy;
}

int Tesk_CdShellOpen(int open)
{
    g_CdDrive.shellOpen = open != 0;
    if (open) {
        // Opening sets the shell bit and clears Standby, and closing does the reverse; all other
        // status bits are kept, and the new status byte is returned.
        g_CdDrive.status = (uint8_t)((g_CdDrive.status | CdlStatShellOpen) & ~CdlStatStandby);
    } else {
        g_CdDrive.status = (uint8_t)((g_CdDrive.status & ~CdlStatShellOpen) | CdlStatStandby);
    }
    return g_CdDrive.status;
}
