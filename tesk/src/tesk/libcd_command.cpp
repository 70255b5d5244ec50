// Executing one drive command (CD_cw): the drive's side of every command code.
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <string.h>

static const char kTeskModule[] = "tesk/src/tesk/libcd";

// cd_issue treats any nonzero result as a failed attempt, and retries it.
enum {
    kCdOk = 0,
    kCdFailed = -1,
    kCdMissingArgument = -2,
    kCdErrorByte = 0x80,
};

// Every successful result goes through here: it copies into the caller's buffer and into the
// drive's stored result, and marks the command Complete so that CdSync returns the same bytes. The
// caller must pass a non-null result.
static void cd_keep_result(const uint8_t *bytes, int32_t size, uint8_t *result)
{
    memcpy(result, bytes, (size_t)size);
    memcpy(g_CdDrive.lastResult, bytes, (size_t)size);
    g_CdDrive.lastResultSize = size;
    g_CdDrive.lastIntr = CdlComplete;
}

static int cd_error_result(uint8_t *result)
{
    // The first byte is the status with its error bit set. The DiskError interrupt is what makes
    // CdControlB fail.
    uint8_t bytes[4] = {(uint8_t)(g_CdDrive.status | CdlStatError), kCdErrorByte, 0, 0};
    memcpy(result, bytes, sizeof(bytes));
    memcpy(g_CdDrive.lastResult, bytes, sizeof(bytes));
    g_CdDrive.lastResultSize = 4;
    g_CdDrive.lastIntr = CdlDiskError;
    return kCdFailed;
}

// Sector numbers for positions: never below 0 (the GetlocP rule) and never
// past what a signed 32-bit sector holds.
static int cd_position_sector(int64_t sector)
{
    const int64_t last = kCdMaxSector;
    // For example, -10 becomes 0.
    return (int)(sector < 0 ? 0 : sector > last ? last : sector);
}

static int tesk_play(void)
{
    // Play without DA mode still answers kCdOk, so cd_issue does not retry it.
    if ((g_CdDrive.mode & CdlModeDA) == 0) {
        TESK_LOG(kTeskLogWarning, "CdlModeDA not active, audio will not be played");
        return kCdOk;
    }
    Tesk_AudioLock();
    CdStream *stream = &g_CdDrive.stream;
    // Setloc, Stop and the defaults set needRewind. The buffered audio is dropped, and playing
    // turns on only when the track opens; if the open fails, needRewind stays set.
    if (g_CdDrive.needRewind) {
        stream->playing = 0;
        if (CdOpenTrackAtPos()) {
            stream->bufferPos = 0;
            stream->bufferCount = 0;
            g_CdDrive.needRewind = 0;
            stream->playing = 1;
        }
    } else if (!stream->playing) {
        stream->playing = 1; // resume where the stream stopped
    } else {
        TESK_LOG(kTeskLogDebug, "audio already playing");
    }
    Tesk_AudioUnlock();
    return kCdOk;
}

static int tesk_xa_read(void)
{
    // Answers kCdOk so that no retry follows.
    if ((g_CdDrive.mode & CdlModeRT) == 0) {
        TESK_NOTICE_ONCE("CdlReadN/ReadS without CdlModeRT not implemented");
        return kCdOk;
    }
    Tesk_AudioLock();
    if (CdOpenTrackAtPos()) {
        CdXaState *xa = &g_CdDrive.xa;
        xa->count = 0;
        xa->readIndex = 0;
        memset(xa->left, 0, sizeof(xa->left));
        memset(xa->right, 0, sizeof(xa->right));
        memset(xa->windowLeft, 0, sizeof(xa->windowLeft));
        memset(xa->windowRight, 0, sizeof(xa->windowRight));
        xa->phase = 0;
        // Every new read starts with empty buffers, sample history and phase, and with the 37800
        // step.
        xa->step = kCdXaStep37800;
        // For example, a position of 00:02:10 is sector 10, so currentSector becomes 9.
        xa->currentSector = CdPosToInt(&g_CdDrive.pos) - 1;
        xa->active = 1;
        g_CdDrive.stream.playing = 1;
    }
    Tesk_AudioUnlock();
    return kCdOk;
}

static void cd_set_mode(uint8_t mode)
{
    static const struct {
        uint8_t bit;
        const char *name;
    } kUnsupported[] = {
        {CdlModeAP, "CdlModeAP"},       {CdlModeRept, "CdlModeRept"},       {CdlModeSize0, "CdlModeSize0"},
        {CdlModeSize1, "CdlModeSize1"}, {CdlModeStream2, "CdlModeStream2"}, {CdlModeSpeed, "CdlModeSpeed"},
    };
    static std::atomic<uint32_t> s_logged[sizeof(kUnsupported) / sizeof(kUnsupported[0])];
    // The device opens with no lock held: its own start takes the lock.
    if (mode & (CdlModeDA | CdlModeRT)) {
        Tesk_AudioInit();
    }
    // Each unsupported bit is logged once per process, and only at debug level. Size1 and Stream2
    // share bit 0x20, so both names are logged for it.
    for (size_t i = 0; i < sizeof(kUnsupported) / sizeof(kUnsupported[0]); i++) {
        if ((mode & kUnsupported[i].bit) && tesk_logLevel == kTeskLogDebug && Tesk_NoticeOnce(&s_logged[i])) {
            tesk_log(kTeskLogDebug, kTeskModule, __LINE__, "CD_cw", "%s does not support %s", "CdlSetmode",
                     kUnsupported[i].name);
        }
    }
    Tesk_AudioLock();
    g_CdDrive.mode = mode;
    Tesk_AudioUnlock();
}

static int cd_get_loc_l(uint8_t *result)
{
    Tesk_AudioLock();
    // While XA is active, the XA sector is reported; otherwise the Setloc position is. Negative
    // values become 0, which encodes as 00:02:00.
    int32_t sector = g_CdDrive.xa.active ? g_CdDrive.xa.currentSector : CdPosToInt(&g_CdDrive.pos);
    uint8_t file = g_CdDrive.xa.filterFile;
    uint8_t channel = g_CdDrive.xa.filterChannel;
    Tesk_AudioUnlock();
    CdPos pos;
    CdIntToPos(sector < 0 ? 0 : sector, &pos);
    // The result holds minute, second and sector, then 0x01, the filter file and the filter
    // channel.
    uint8_t bytes[kCdResultSize] = {pos.minute, pos.second, pos.sector, 0x01, file, channel, 0, 0};
    cd_keep_result(bytes, kCdResultSize, result);
    return kCdOk;
}

static int cd_get_loc_p(uint8_t *result)
{
    Tesk_AudioLock();
    // Frames are turned into whole sectors; for example, 1176 delivered frames move 2 sectors past
    // startSector.
    int64_t sector = (int64_t)g_CdDrive.stream.startSector +
                     (int64_t)(g_CdDrive.stream.framesDelivered / kCdFramesPerSector);
    Tesk_AudioUnlock();
    const CdCueSheet *table = &g_CdDrive.table;
    int32_t found = 0;
    // Picks the last valid track whose start is at or before the sector, or track 0 if there is
    // none.
    for (int32_t i = 0; i < table->trackCount; i++) {
        if (table->tracks[i].valid && table->tracks[i].start <= sector) {
            found = i;
        }
    }
    int64_t relative = sector - table->tracks[found].start;
    CdPos relativePos;
    CdPos absolutePos;
    // Subtracting the LBA offset cancels the 150 that CdIntToPos adds, so a relative sector of 75
    // reads as 00:01:00. The absolute position keeps the offset.
    CdIntToPos(cd_position_sector(relative) - kCdLbaOffset, &relativePos);
    CdIntToPos(cd_position_sector(sector), &absolutePos);
    // The result holds the BCD track number and index 0x01, then the relative and absolute minute,
    // second and sector.
    uint8_t bytes[kCdResultSize] = {CdBcdEncode(found + 1), 0x01, relativePos.minute, relativePos.second,
                                    relativePos.sector, absolutePos.minute, absolutePos.second, absolutePos.sector};
    cd_keep_result(bytes, kCdResultSize, result);
    return kCdOk;
}

static int cd_no_disc(void)
{
    // With the shell open, no disc loaded, or no tracks, the TOC queries return an error result.
    return g_CdDrive.shellOpen || !g_CdDrive.diskLoaded || g_CdDrive.table.trackCount == 0;
}

static int cd_get_tn(uint8_t *result)
{
    if (cd_no_disc()) {
        return cd_error_result(result);
    }
    // For example, 12 tracks give 0x01 as the first track and 0x12 as the last.
    uint8_t bytes[4] = {g_CdDrive.status, 0x01, CdBcdEncode(g_CdDrive.table.trackCount), 0};
    cd_keep_result(bytes, 4, result);
    return kCdOk;
}

static int cd_get_td(const uint8_t *param, uint8_t *result)
{
    if (cd_no_disc()) {
        return cd_error_result(result);
    }
    const CdCueSheet *table = &g_CdDrive.table;
    int32_t track = CdBcdDecode(param[0]);
    int64_t sector = 0;
    if (track == 0) {
        if (g_CdDrive.disc == kCdDiscVirtual) {
            // A virtual disc's lead-out is given directly. For a CUE disc it is the end of the
            // last track's file: start 20000, fileSector 5000 and fileSectors 30000 give 45000.
            sector = g_CdDrive.leadOut;
        } else {
            const CdTrackRecord *last = &table->tracks[table->trackCount - 1];
            sector = (int64_t)last->start - last->fileSector + last->fileSectors;
        }
    } else if (track >= 1 && track <= table->trackCount && table->tracks[track - 1].valid) {
        sector = table->tracks[track - 1].start;
    } else {
        return cd_error_result(result);
    }
    CdPos pos;
    CdIntToPos(cd_position_sector(sector), &pos);
    // Only the minute and second are returned; the sector byte is 0.
    uint8_t bytes[4] = {g_CdDrive.status, pos.minute, pos.second, 0};
    cd_keep_result(bytes, 4, result);
    return kCdOk;
}

static int cd_missing(uint8_t com, const char *what)
{
    TESK_LOG(kTeskLogError, "%s got NULL %s", CdComstr(com), what);
    return kCdMissingArgument;
}

int CD_cw(uint8_t com, uint8_t *param, uint8_t *result, int flag)
{
    (void)flag;
    // Rejected before any code-indexed table is read.
    if (com >= kCdCommandCount) {
        TESK_LOG(kTeskLogError, "com %X invalid", (unsigned)com);
        return kCdFailed;
    }
    switch (com) {
    case CdlNop:
        if (g_CdDrive.shellOpen) {
            // With the shell open, Nop fails; when a result buffer is given it also stores a
            // DiskError result.
            return result == nullptr ? kCdFailed : cd_error_result(result);
        }
        if (result != nullptr) {
            uint8_t bytes[4] = {g_CdDrive.status, 0, 0, 0};
            cd_keep_result(bytes, 4, result);
        }
        return kCdOk;
    case CdlSetloc:
        if (param == nullptr) {
            return cd_missing(com, "param");
        }
        Tesk_AudioLock();
        // All four bytes are copied, including the track byte. needRewind makes the next Play
        // reopen the track there.
        memcpy(&g_CdDrive.pos, param, sizeof(g_CdDrive.pos));
        g_CdDrive.needRewind = 1;
        Tesk_AudioUnlock();
        return kCdOk;
    case CdlPlay:
        return tesk_play();
    case CdlReadN:
    case CdlReadS:
        return tesk_xa_read();
    case CdlStop:
        Tesk_AudioLock();
        // Stop forces a reopen on the next Play. Pause below only clears the playing and XA flags,
        // so the next Play resumes the stream.
        g_CdDrive.needRewind = 1;
        CdStreamStop();
        Tesk_AudioUnlock();
        return kCdOk;
    case CdlPause:
        Tesk_AudioLock();
        g_CdDrive.stream.playing = 0;
        g_CdDrive.xa.active = 0;
        Tesk_AudioUnlock();
        return kCdOk;
    case CdlMute:
    case CdlDemute:
        Tesk_AudioLock();
        // Demute clears the flag that Mute sets.
        g_CdDrive.stream.muted = com == CdlMute;
        Tesk_AudioUnlock();
        return kCdOk;
    case CdlSetfilter:
        if (param == nullptr) {
            return cd_missing(com, "param");
        }
        Tesk_AudioLock();
        g_CdDrive.xa.filterFile = param[0];
        g_CdDrive.xa.filterChannel = param[1];
        // Nothing in CD_cw clears this flag again.
        g_CdDrive.xa.filterEnabled = 1;
        Tesk_AudioUnlock();
        return kCdOk;
    case CdlSetmode:
        if (param == nullptr) {
            return cd_missing(com, "param");
        }
        cd_set_mode(param[0]);
        return kCdOk;
    case CdlGetlocL:
        return result == nullptr ? cd_missing(com, "result") : cd_get_loc_l(result);
    case CdlGetlocP:
        return result == nullptr ? cd_missing(com, "result") : cd_get_loc_p(result);
    case CdlGetTN:
        return result == nullptr ? cd_missing(com, "result") : cd_get_tn(result);
    case CdlGetTD:
        return param == nullptr || result == nullptr ? cd_missing(com, "param/result") : cd_get_td(param, result);
    case CdlSeekL:
    case CdlSeekP:
        // Setloc runs before both of these in cd_issue.
        return kCdOk; // the Setloc issued before them moved the position
    default:
        // Logged once per process, and treated as a success so that cd_issue does not retry it.
        TESK_NOTICE_ONCE("com %s not implemented", CdComstr(com));
        return kCdOk;
    }
}
