// The CD library's own state, shared by its files and nothing else.
//
// The audio thread reads the stream, the mode, the filter, the mix, the
// position and the rewind flag; every write of those happens under the
// recursive audio lock.
#pragma once

#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libcd_cue.h"

#include <stdint.h>

enum {
    kCdBufferSectors = 8,
    kCdBufferFrames = kCdBufferSectors * kCdSectorBytes / 4,
    kCdXaFrames = 4032,
    kCdXaStep37800 = 56173, // 37,800 Hz in 16.16 steps of 44,100 Hz
    kCdXaScanSectorsPerPull = 256, // sectors an XA pull examines at most
    kCdResultSize = 8,
    kCdCommandCount = 32,
};

enum {
    kCdDiscNone = 0,
    kCdDiscCue = 1,
    kCdDiscVirtual = 2,
};

// The open audio stream. On a CUE disc it reads the track's file (sector
// numbers inside that file); on a virtual disc the callback (absolute
// sectors). Either way it stops at the track's end.
struct CdStream {
    int fd;          // CUE disc: the open track file, -1 none
    int32_t sector;  // next sector to read, -1 when no stream is open
    int32_t end;     // exclusive
    int32_t swapAudio;
    uint8_t buffer[kCdBufferFrames * 4];
    int32_t bufferPos;   // frames
    int32_t bufferCount; // frames
    int32_t startSector; // absolute sector the stream was opened at
    uint64_t framesDelivered;
    uint64_t energy;
    int32_t ended;
    int32_t playing;
    int32_t muted;
};

struct CdXaState {
    int16_t frames[kCdXaFrames][2];
    int32_t active;
    uint8_t filterFile;
    uint8_t filterChannel;
    int32_t filterEnabled;
    int32_t count;
    int32_t readIndex;
    int32_t left[2];
    int32_t right[2];
    int16_t windowLeft[4];
    int16_t windowRight[4];
    uint32_t phase;
    uint32_t step;
    int32_t currentSector;
};

struct CdDrive {
    uint8_t status;
    uint8_t mode;
    uint8_t com;
    CdPos pos;
    int32_t debug;
    CdCallback cbsync;
    CdCallback cbready;
    uint8_t status1;
    int32_t shellOpen;
    int32_t diskLoaded;
    uint8_t lastIntr;
    uint8_t lastResult[kCdResultSize];
    int32_t lastResultSize;
    int32_t needRewind;

    int32_t disc; // kCdDisc...
    CdCueSheet table;
    CdSectorReadCallback readCallback;
    void *readUser;
    int32_t leadOut; // virtual disc

    CdStream stream;
    CdXaState xa;
    int32_t xaEndSector;

    CdAttenuation mix;
    int32_t passthrough;
};

extern CdDrive g_CdDrive;

int32_t CdBcdDecode(uint8_t value);
uint8_t CdBcdEncode(int32_t value);

// What reading the next XA sector gave.
enum {
    kCdXaEnded = 0,
    kCdXaDecoded = 1,
    kCdXaBudgetSpent = 2, // the pull examined its share of sectors
};

// Stream control; callers hold the audio lock.
void CdStreamClose(void);
void CdStreamStop(void);
void CdXaReset(void);
int CdOpenTrackAtPos(void);

// The next raw sector of the open stream (byte-swapped when the track says
// so); 0 at the track's end or when it cannot be read.
int CdStreamReadSector(CdStream *stream, uint8_t *sector);
// Decodes the 18 sound groups of an accepted XA sector into the buffer and
// sets the step for its sample rate.
void CdXaDecodeSector(const uint8_t *sector, CdXaState *xa);
// The XA half of the pull (lock held): frames written, *ended when the
// stream ran out in this pull.
int CdXaPullSamples(int16_t *out, int frames, int *ended);
// Catmull-Rom between x1 (phase 0) and x2 (phase 0x10000).
int16_t CdHermite4(int16_t x0, int16_t x1, int16_t x2, int16_t x3, uint32_t phase);
// The CD mix matrix over interleaved stereo frames.
void CdMixFrames(int16_t *frames, int count, CdAttenuation mix);
