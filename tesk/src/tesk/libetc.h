// The console's callbacks, root counters, video mode and pad-library stubs.
#pragma once

#include <stdint.h>

typedef void (*TeskCallback)(void);

enum {
    kRootCounterSound = 2, // rate 4,233,600 / target
    kRootCounterFrame = 3, // the video frame rate
    kVideoModeNtsc = 0,
    kVideoModePal = 1,
    kRcntSampleRate = 44100,
};

// Root counters advance with the mixed audio (Tesk_RcntAdd, audio thread);
// the calls that set them run on the game thread.
int32_t SetRCnt(uint32_t spec, uint16_t target, int32_t mode);
int32_t ResetRCnt(uint32_t spec);
// Binds fn to the counter last chosen by SetRCnt; returns its previous
// callback. A null fn only asks.
TeskCallback InterruptCallback(int irq, TeskCallback fn);
void Tesk_RcntAdd(int32_t samples);

int64_t GetVideoMode(void);
int64_t SetVideoMode(int64_t mode);

int32_t ResetCallback(void);
int32_t VSyncCallback(TeskCallback fn);
void VSyncCallbacks(int32_t channel, TeskCallback fn);
int32_t SetIntrMask(int32_t mask);
void StopCallback(void);
TeskCallback DMACallback(int32_t channel, TeskCallback fn);
// Logs every call; the program goes on.
void SystemError(char c, int64_t code);

void PadStop(void);
int32_t PadGetState(int32_t port);
void PadSetAct(int32_t port, uint8_t *table, int32_t length);
int32_t PadSetActAlign(int32_t port, const uint8_t *table);
void PadInitMtap(uint8_t *bufA, uint8_t *bufB);
void PadStartCom(void);

// Test-only: counters stopped and unbound, NTSC.
void Tesk_RcntResetForTests(void);
