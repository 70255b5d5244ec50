// The CD library's SDK calls: issuing commands with retries, results and
// callbacks, positions, names, the mix and the table of contents.
#include "tesk/src/tesk/libcd.h"

#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd_local.h"
#include "tesk/src/tesk/libetc.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"

#include <stdio.h>

static const char kTeskModule[] = "tesk/src/tesk/libcd";

enum {
    kCdAttempts = 4,
    kCdComstrLast = 27,
    kCdIntstrLast = 6,
    // 449999, the sector for position 99:59:74 before the LBA offset; CdIntToPos clamps to this
    // value.
    kCdLastPosition = 99 * kCdSectorsPerMinute + 59 * kCdSectorsPerSecond + 74,
    kCdUnity = 128,
    kSpuMainVolumeLeft = 0x180,
    kSpuMainVolumeRight = 0x182,
    kSpuControl = 0x1AA,
    kSpuCdVolumeLeft = 0x1B0,
    kSpuCdVolumeRight = 0x1B2,
    kSpuCurrentMainVolumeLeft = 0x1B8,
    kSpuCurrentMainVolumeRight = 0x1BA,
    kSpuFullVolume = 0x3FFF,
    kSpuControlCdAudio = 0xC001,
};

// Indexed by command code; "?" fills the codes that have no name. CdComstr guards against codes
// above 27.
static const char *const kCdComstr[kCdCommandCount] = {
    "CdlSync",  "CdlNop",    "CdlSetloc",    "CdlPlay",     "CdlForward",  "CdlBackward", "CdlReadN",  "CdlStandby",
    "CdlStop",  "CdlPause",  "CdlReset",     "CdlMute",     "CdlDemute",   "CdlSetfilter", "CdlSetmode", "CdlGetparam",
    "CdlGetlocL", "CdlGetlocP", "?",         "CdlGetTN",    "CdlGetTD",    "CdlSeekL",    "CdlSeekP",  "?",
    "?",        "?",         "?",            "CdlReadS",    "?",           "?",           "?",         "?",
};

static const char *const kCdIntstr[8] = {"NoIntr", "DataReady", "Complete", "Acknowledge",
                                         "DataEnd", "DiskError", "?", "?"};

// Commands that first move to the caller's position.
static const uint8_t kCdSetlocFirst[kCdCommandCount] = {
    0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0,
};

// Position 00:02:00 decodes to sector 0. needRewind makes the first Play open the track at that
// position. passthrough 1 matches the straight mix that CD_initvol sets.
static CdDrive CdDriveDefaults(void)
{
    CdDrive drive{};
    drive.pos = CdPos{0x02, 0x00, 0x00, 0x00};
    drive.lastIntr = CdlComplete;
    drive.needRewind = 1;
    drive.passthrough = 1;
    drive.xaEndSector = -1;
    drive.xa.step = kCdXaStep37800;
    drive.stream.fd = -1;
    drive.stream.sector = -1;
    return drive;
}

// Shared with the audio thread. Fields that thread reads, such as the mode, the stream, the XA
// state, the mix and the ready callback, are written under Tesk_AudioLock.
CdDrive g_CdDrive = CdDriveDefaults();

void Tesk_CdResetForTests(void)
{
    // The lock spans both the stream close and the struct overwrite, so the audio thread never
    // sees a half-reset drive.
    Tesk_AudioLock();
    CdStreamClose();
    g_CdDrive = CdDriveDefaults();
    Tesk_AudioUnlock();
}

int32_t CdBcdDecode(uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0F);
}

// Values outside 0..99 are clamped so the byte stays BCD.
uint8_t CdBcdEncode(int32_t value)
{
    // For example, 47 gives 0x47; 123 clamps to 99 and gives 0x99; -5 gives 0x00.
    if (value < 0) {
        value = 0;
    } else if (value > 99) {
        value = 99;
    }
    return (uint8_t)(((value / 10) << 4) | (value % 10));
}

CdPos *CdIntToPos(int i, CdPos *p)
{
    // The sum is done in 64 bits so that i near INT_MAX cannot overflow. For example, i = 0 gives
    // n = 150, which is 00:02:00, and i = 4350 gives n = 4500, which is 01:00:00. The track byte
    // is left untouched.
    int64_t n = (int64_t)i + kCdLbaOffset;
    if (n < 0) {
        n = 0;
    } else if (n > kCdLastPosition) {
        n = kCdLastPosition;
    }
    p->minute = CdBcdEncode((int32_t)(n / kCdSectorsPerMinute));
    p->second = CdBcdEncode((int32_t)((n / kCdSectorsPerSecond) % 60));
    p->sector = CdBcdEncode((int32_t)(n % kCdSectorsPerSecond));
    return p;
}

int CdPosToInt(const CdPos *p)
{
    // Inverse of CdIntToPos: 00:02:00 gives 0 and 00:00:00 gives -150. There is no clamping.
    return (CdBcdDecode(p->minute) * 60 + CdBcdDecode(p->second)) * kCdSectorsPerSecond + CdBcdDecode(p->sector) -
           kCdLbaOffset;
}

const char *CdComstr(uint8_t com)
{
    return com > kCdComstrLast ? "none" : kCdComstr[com];
}

const char *CdIntstr(uint8_t intr)
{
    return intr > kCdIntstrLast ? "none" : kCdIntstr[intr];
}

int CdStatus(void)
{
    return g_CdDrive.status;
}

int CdMode(void)
{
    return g_CdDrive.mode;
}

int CdLastCom(void)
{
    return g_CdDrive.com;
}

CdPos *CdLastPos(void)
{
    return &g_CdDrive.pos;
}

// Levels of 1 and above print TOC errors; levels above 1 also print each track count and entry.
int CdSetDebug(int level)
{
    int previous = g_CdDrive.debug;
    g_CdDrive.debug = level;
    return previous;
}

// Never waits. It copies the stored bytes of the last result (at most kCdResultSize), then returns
// the interrupt kind of the last result; a null result only skips the copy.
int CD_sync(int mode, uint8_t *result)
{
    (void)mode;
    if (result != nullptr) {
        for (int32_t i = 0; i < g_CdDrive.lastResultSize && i < kCdResultSize; i++) {
            result[i] = g_CdDrive.lastResult[i];
        }
    }
    return g_CdDrive.lastIntr;
}

int CdSync(int mode, uint8_t *result)
{
    return CD_sync(mode, result);
}

int CD_ready(int mode, uint8_t *result)
{
    (void)mode;
    (void)result;
    TESK_NOT_IMPLEMENTED();
    // Always reports the command complete.
    return CdlComplete;
}

int CdReady(int mode, uint8_t *result)
{
    return CD_ready(mode, result);
}

CdCallback CdSyncCallback(CdCallback func)
{
    // No lock here, unlike CdReadyCallback, because the audio thread calls only the ready
    // callback.
    CdCallback previous = g_CdDrive.cbsync;
    g_CdDrive.cbsync = func;
    return previous;
}

CdCallback CdReadyCallback(CdCallback func)
{
    Tesk_AudioLock();
    CdCallback previous = g_CdDrive.cbready;
    g_CdDrive.cbready = func;
    Tesk_AudioUnlock();
    return previous;
}

// One command with up to four attempts; Setloc with the same parameter
// first for the commands that start at a position.
static int cd_issue(uint8_t com, uint8_t *param, uint8_t *result)
{
    // A failed Setloc uses up an attempt without sending the main command. A Nop, a null param, or
    // a code not flagged in kCdSetlocFirst (Play, ReadN, SeekL, SeekP, ReadS) skips Setloc.
    // Returns 1 as soon as CD_cw returns 0.
    for (int attempt = 0; attempt < kCdAttempts; attempt++) {
        if (com != CdlNop && param != nullptr && com < kCdCommandCount && kCdSetlocFirst[com] &&
            CD_cw(CdlSetloc, param, nullptr, 0) != 0) {
            continue;
        }
        if (CD_cw(com, param, result, 0) == 0) {
            return 1;
        }
    }
    return 0;
}

int CdControl(uint8_t com, uint8_t *param, uint8_t *result)
{
    return cd_issue(com, param, result);
}

int CdControlF(uint8_t com, uint8_t *param)
{
    return cd_issue(com, param, nullptr);
}

int CdControlB(uint8_t com, uint8_t *param, uint8_t *result)
{
    int issued = cd_issue(com, param, result);
    // CdSync overwrites result with the stored bytes of the last result. Success needs the issue
    // to succeed and the last interrupt to be Complete, so a GetTD error, with its DiskError
    // interrupt, returns 0.
    int intr = CdSync(0, result);
    return issued && intr == CdlComplete ? 1 : 0;
}

int CD_init(void)
{
    g_CdDrive.com = 0;
    g_CdDrive.cbsync = nullptr;
    Tesk_AudioLock(); // the audio thread reads the mode and calls the ready callback
    g_CdDrive.mode = 0;
    g_CdDrive.cbready = nullptr;
    Tesk_AudioUnlock();
    g_CdDrive.status1 = 0;
    g_CdDrive.status = 0;
    uint8_t result[kCdResultSize];
    // With the shell open, Nop stores a DiskError interrupt. Demute leaves the interrupt
    // untouched, so CD_init then returns -1.
    CD_cw(CdlNop, nullptr, result, 0);
    int demuted = CD_cw(CdlDemute, nullptr, nullptr, 0) == 0;
    return demuted && g_CdDrive.lastIntr == CdlComplete ? 0 : -1;
}

int CdReset(int mode)
{
    // Mode 2 only sets up interrupts and always answers 1. Other modes run CD_init; mode 1 also
    // resets the volumes.
    if (mode == 2) {
        CD_initintr();
        return 1;
    }
    if (CD_init() != 0) {
        return 0;
    }
    if (mode == 1) {
        CD_initvol();
    }
    return 1;
}

int CdInit(void)
{
    // The reset's own result is ignored; only the second CD_init decides the 0 or -1 answer.
    CdReset(1);
    return CD_init();
}

int CD_vol(CdAttenuation *vol)
{
    // A direct level counts as straight at 127 or 128. For example, {128, 0, 127, 0} passes audio
    // straight through, while {128, 10, 128, 0} does not. The mix is stored either way.
    int straight = (vol->leftToLeft == kCdUnity || vol->leftToLeft == kCdUnity - 1) &&
                   (vol->rightToRight == kCdUnity || vol->rightToRight == kCdUnity - 1);
    Tesk_AudioLock();
    g_CdDrive.mix = *vol;
    g_CdDrive.passthrough = straight && vol->leftToRight == 0 && vol->rightToLeft == 0;
    Tesk_AudioUnlock();
    return 0;
}

int CdMix(CdAttenuation *vol)
{
    if (vol != nullptr) {
        CD_vol(vol);
    }
    // A null vol leaves the mix as it was; the answer is always 1.
    return 1;
}

int CD_initvol(void)
{
    // The main volume is raised only when both current main volumes read 0. The CD volumes and
    // control register are written every time.
    if (Tesk_SpuRead(kSpuCurrentMainVolumeLeft) == 0 && Tesk_SpuRead(kSpuCurrentMainVolumeRight) == 0) {
        Tesk_SpuWrite(kSpuMainVolumeLeft, kSpuFullVolume);
        Tesk_SpuWrite(kSpuMainVolumeRight, kSpuFullVolume);
    }
    Tesk_SpuWrite(kSpuCdVolumeLeft, kSpuFullVolume);
    Tesk_SpuWrite(kSpuCdVolumeRight, kSpuFullVolume);
    Tesk_SpuWrite(kSpuControl, kSpuControlCdAudio);
    CdAttenuation straight = {kCdUnity, 0, kCdUnity, 0};
    CD_vol(&straight);
    return 0;
}

static int cd_toc_error(CdCallback saved)
{
    if (g_CdDrive.debug >= 1) {
        printf("CdGetToc2: error\n");
    }
    // Puts back the sync callback that CdGetToc2 set aside, then reports 0 tracks.
    g_CdDrive.cbsync = saved;
    return 0;
}

static void cd_toc_entry(CdPos *entry, const uint8_t *result)
{
    // Bytes 1 and 2 of a GetTD result are already BCD and are copied unchanged.
    entry->minute = result[1];
    entry->second = result[2];
    entry->sector = 0;
    if (g_CdDrive.debug > 1) {
        printf("CdGetToc2: %02x:%02x:00\n", entry->minute, entry->second);
    }
}

int CdGetToc2(int session, CdPos *toc)
{
    (void)session;
    CdCallback saved = g_CdDrive.cbsync;
    // Held at null during the table build and restored on every return path.
    g_CdDrive.cbsync = nullptr;
    uint8_t result[kCdResultSize] = {};
    if (!CdControlB(CdlGetTN, nullptr, result)) {
        return cd_toc_error(saved);
    }
    int32_t first = CdBcdDecode(result[1]);
    int32_t last = CdBcdDecode(result[2]);
    if (g_CdDrive.debug > 1) {
        printf("track=%d,%d\n", (int)first, (int)last);
    }
    uint8_t track = 0;
    // Track 0 asks for the lead-out, which goes into toc[0].
    if (!CdControlB(CdlGetTD, &track, result)) {
        return cd_toc_error(saved);
    }
    cd_toc_entry(&toc[0], result);
    // Track t lands in toc[t - first + 1]. For example, first 1 and last 12 fill toc[1] to
    // toc[12]. The bound stops short of index kCdTocEntries.
    for (int32_t t = first; t <= last && t - first + 1 < kCdTocEntries; t++) {
        track = CdBcdEncode(t);
        if (!CdControlB(CdlGetTD, &track, result)) {
            return cd_toc_error(saved);
        }
        cd_toc_entry(&toc[t - first + 1], result);
    }
    g_CdDrive.cbsync = saved;
    // A reply with last below first counts as an empty table and returns 0.
    return last < first ? 0 : last - first + 1;
}

int CdGetToc(CdPos *toc)
{
    return CdGetToc2(1, toc);
}

int CdReading(void)
{
    TESK_NOT_IMPLEMENTED();
    return 0;
}

int CdRead(int sectors, uint32_t *buf, int mode)
{
    (void)sectors;
    (void)buf;
    (void)mode;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

int CdRead2(long mode)
{
    (void)mode;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

int CdReadSync(int mode, uint8_t *result)
{
    (void)mode;
    (void)result;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

int StGetNext(uint32_t **addr, uint32_t **header)
{
    (void)addr;
    (void)header;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

int StFreeRing(uint32_t *base)
{
    (void)base;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

void ExecCd(void)
{
    TESK_NOT_IMPLEMENTED();
}

void StSetRing(uint32_t *ring, uint32_t size)
{
    (void)ring;
    (void)size;
    TESK_NOT_IMPLEMENTED();
}

void StSetStream(uint32_t mode, uint32_t start, uint32_t end, void (*func1)(void), void (*func2)(void))
{
    (void)mode;
    (void)start;
    (void)end;
    (void)func1;
    (void)func2;
    TESK_NOT_IMPLEMENTED();
}

void CD_initintr(void)
{
    TESK_NOT_IMPLEMENTED();
}

void CD_flush(void)
{
    TESK_NOT_IMPLEMENTED();
}

void CD_getsector(void *madr, uint32_t size)
{
    (void)madr;
    (void)size;
    TESK_NOT_IMPLEMENTED();
}

void CD_getsector2(void *madr, uint32_t size)
{
    (void)madr;
    (void)size;
    TESK_NOT_IMPLEMENTED();
}

void CD_datasync(int mode)
{
    (void)mode;
    TESK_NOT_IMPLEMENTED();
}

void CdFlush(void)
{
    CD_flush();
}

void CdDataSync(int mode)
{
    CD_datasync(mode);
}

int CdGetSector(void *madr, int size)
{
    // Always answers 0, whatever happens in CD_getsector.
    CD_getsector(madr, (uint32_t)size);
    return 0;
}

int CdGetSector2(void *madr, int size)
{
    CD_getsector2(madr, (uint32_t)size);
    return 0;
}

TeskCallback CdDataCallback(TeskCallback func)
{
    // Routes to DMA channel 3 and returns whatever DMACallback returns.
    return DMACallback(3, func);
}

void Tesk_CdSetReadCB(void *callback)
{
    (void)callback;
}
