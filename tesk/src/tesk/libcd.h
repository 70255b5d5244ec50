// The console's CD library: drive commands, positions, the table of contents,
// and the port's calls that give the drive its disc (a CUE sheet, or a
// virtual disc whose raw sectors come from a callback).
//
// The drive only streams audio (CD-DA and real-time XA). Data sectors are
// read by the port itself; it tells the drive to stop its audio first.
#pragma once

#include "tesk/src/tesk/libetc.h"

#include <stddef.h>
#include <stdint.h>

// A drive position: BCD minute, second and sector; the fourth byte (the
// SDK's track byte) is never read or written here.
struct CdPos {
    uint8_t minute;
    uint8_t second;
    uint8_t sector;
    uint8_t track;
};

// CD audio attenuation: unsigned levels, 128 = unity.
struct CdAttenuation {
    uint8_t leftToLeft;
    uint8_t leftToRight;
    uint8_t rightToRight;
    uint8_t rightToLeft;
};

// The file record DsSearchFile fills.
struct CdFile {
    CdPos pos;
    uint32_t size;
    char name[16];
};

enum {
    CdlSync = 0,
    CdlNop = 1,
    CdlSetloc = 2,
    CdlPlay = 3,
    CdlForward = 4,
    CdlBackward = 5,
    CdlReadN = 6,
    CdlStandby = 7,
    CdlStop = 8,
    CdlPause = 9,
    CdlReset = 10,
    CdlMute = 11,
    CdlDemute = 12,
    CdlSetfilter = 13,
    CdlSetmode = 14,
    CdlGetparam = 15,
    CdlGetlocL = 16,
    CdlGetlocP = 17,
    CdlGetTN = 19,
    CdlGetTD = 20,
    CdlSeekL = 21,
    CdlSeekP = 22,
    CdlReadS = 27,
};

enum {
    CdlNoIntr = 0,
    CdlDataReady = 1,
    CdlComplete = 2,
    CdlAcknowledge = 3,
    CdlDataEnd = 4,
    CdlDiskError = 5,
};

enum {
    CdlModeDA = 0x01,
    CdlModeAP = 0x02,
    CdlModeRept = 0x04,
    CdlModeSF = 0x08,
    CdlModeSize0 = 0x10,
    CdlModeSize1 = 0x20,
    CdlModeStream2 = 0x20,
    CdlModeRT = 0x40,
    CdlModeSpeed = 0x80,
};

enum {
    CdlStatError = 0x01,
    CdlStatStandby = 0x02,
    CdlStatShellOpen = 0x10,
};

enum {
    kCdSectorBytes = 2352,
    kCdSectorsPerSecond = 75,
    kCdSectorsPerMinute = 4500,
    kCdLbaOffset = 150, // position 00:02:00 is sector 0
    kCdFramesPerSector = 588,
    kCdMaxTracks = 99,
    kCdTocEntries = kCdMaxTracks + 1, // lead-out first, then every track
};

typedef void (*CdCallback)(uint8_t intr, uint8_t *result);


// SDK calls (the console SDK's 0/1 conventions; CdInit answers 0 on success).
int CdInit(void);
int CdReset(int mode);
int CdControl(uint8_t com, uint8_t *param, uint8_t *result);
int CdControlF(uint8_t com, uint8_t *param);
int CdControlB(uint8_t com, uint8_t *param, uint8_t *result);
int CdSync(int mode, uint8_t *result);
int CdReady(int mode, uint8_t *result);
CdCallback CdSyncCallback(CdCallback func);
CdCallback CdReadyCallback(CdCallback func);
int CdMix(CdAttenuation *vol);
// toc holds kCdTocEntries positions: the lead-out, then tracks first..last.
int CdGetToc(CdPos *toc);
int CdGetToc2(int session, CdPos *toc);
CdPos *CdIntToPos(int i, CdPos *p);
int CdPosToInt(const CdPos *p);
int CdStatus(void);
int CdMode(void);
int CdLastCom(void);
CdPos *CdLastPos(void);
int CdSetDebug(int level);
const char *CdComstr(uint8_t com);
const char *CdIntstr(uint8_t intr);

// The SDK's lower layer.
int CD_init(void);
int CD_cw(uint8_t com, uint8_t *param, uint8_t *result, int flag);
int CD_sync(int mode, uint8_t *result);
int CD_ready(int mode, uint8_t *result);
int CD_vol(CdAttenuation *vol);
int CD_initvol(void);

// Calls the drive does not implement: neutral results.
int CdReading(void);
int CdRead(int sectors, uint32_t *buf, int mode);
int CdRead2(long mode);
int CdReadSync(int mode, uint8_t *result);
int StGetNext(uint32_t **addr, uint32_t **header);
int StFreeRing(uint32_t *base);
void ExecCd(void);
void StSetRing(uint32_t *ring, uint32_t size);
void StSetStream(uint32_t mode, uint32_t start, uint32_t end, void (*func1)(void), void (*func2)(void));
void CD_initintr(void);
void CD_flush(void);
void CD_getsector(void *madr, uint32_t size);
void CD_getsector2(void *madr, uint32_t size);
void CD_datasync(int mode);
void CdFlush(void);
void CdDataSync(int mode);
int CdGetSector(void *madr, int size);
int CdGetSector2(void *madr, int size);
TeskCallback CdDataCallback(TeskCallback func);

// A track of a virtual disc: absolute sectors, end exclusive.
struct CdSectorBackendTrack {
    int32_t start;
    int32_t end;
    int32_t audio;
    int32_t swapAudio; // CD audio stored byte-swapped
};

// Delivers one raw 2352-byte sector; answers 2352 when it did.
typedef int (*CdSectorReadCallback)(int32_t sector, uint8_t *buffer, void *user);

// Port extension calls (0 success, negative failure).
int Tesk_CdSetDiskPath(const char *cue);
int Tesk_CdSetSectorBackend(const CdSectorBackendTrack *tracks, int count, int32_t leadOut,
                            CdSectorReadCallback read, void *user);
int32_t Tesk_CdGetTrackSector(int track);
void Tesk_CdSetXaEndSector(int32_t sector);
void Tesk_CdBeginDataRead(void);
int Tesk_CdAudioPlaying(void);
int Tesk_CdAudioEnded(void);
uint64_t Tesk_CdAudioFramesPulled(void);
uint64_t Tesk_CdAudioEnergy(void);
int Tesk_CdShellOpen(int open);
void Tesk_CdSetReadCB(void *callback);
// The audio thread's pull of CD audio: stereo frames written, 0..frames.
int Tesk_CdPullSamples(int16_t *out, int frames);

// Test-only: the drive as at process start, with no disc.
void Tesk_CdResetForTests(void);
