// The console's system calls: VSync, the pad library, BIOS events, critical
// sections and the BIOS file calls that reach the memory cards.
#pragma once

#include "tesk/src/platform/pad_frame.h"
#include "tesk/src/platform/plat_unix.h"

#include <stdint.h>

typedef void (*TeskVSyncCallback)(void);
typedef int32_t (*TeskEventHandler)(void);

// Set by game code directly; VSync calls it after the layer's own callback.
extern TeskVSyncCallback g_VsyncCallback;

// Mode 0 presents, paces and delivers the pad frames; 1 (and any other
// positive mode) returns the elapsed frames × 256, modes from 2 up deliver
// the pads too; a negative mode returns the count of VSync(0) calls.
int VSync(int mode);
void Tesk_SetVSyncCb(TeskVSyncCallback callback);

// Pads. Ports are 0 and 1; the game registers one receive buffer per port.
void PadInit(int mode);
int32_t PAD_init(void);
int32_t InitPAD(uint8_t *bufA, int32_t lenA, uint8_t *bufB, int32_t lenB);
int32_t InitTAP(uint8_t *bufA, int32_t lenA, uint8_t *bufB, int32_t lenB);
int32_t StartPAD(void);
int32_t StartTAP(void);
void StopPAD(void);
void ChangeClearPAD(int32_t value);
int32_t ReadInitPadFlag(void);
void Tesk_PadsGet(int port, uint8_t *buf, int32_t len);
void Tesk_PadsSet(int port, const uint8_t *frame, int32_t len);
// Returns the kind of multitap slot 0..3 and stores kind unless it is 0.
int32_t Tesk_PadsSetKind(int port, int slot, int32_t kind);
int32_t PAD_dr(int port, uint8_t *out);
// Port 0's buttons in bits 0-15, port 1's in 16-31, 1 = pressed.
uint32_t PadRead(void);

// BIOS events: 256 slots. Memory-card "I/O finished" events are fired from
// the start, because every card call completes before it returns.
enum { kEventSlotCount = 256 };
constexpr uint32_t kEventClassCardBios = 0xF0000011u;
constexpr uint32_t kEventClassCard = 0xF4000001u;
constexpr uint32_t kEventSpecIoEnd = 0x0004;
constexpr uint32_t kEventSpecTimeout = 0x0100;
constexpr uint32_t kEventSpecNewCard = 0x2000;
constexpr uint32_t kEventSpecError = 0x8000;

int32_t OpenEvent(uint32_t desc, uint32_t spec, uint32_t mode, TeskEventHandler handler);
int32_t CloseEvent(uint32_t id);
int32_t WaitEvent(uint32_t id);
int32_t TestEvent(uint32_t id);
int32_t EnableEvent(uint32_t id);
int32_t DisableEvent(uint32_t id);
// Fire, or clear, every open event of the class and spec.
void DeliverEvent(uint32_t desc, uint32_t spec);
void UnDeliverEvent(uint32_t desc, uint32_t spec);

// The game runs on one thread: critical sections do nothing.
int32_t SysEnterCriticalSection(void);
int32_t SysExitCriticalSection(void);

// BIOS file calls on the memory cards.
CardDirEntry *firstfile(const char *pattern, CardDirEntry *entry);
CardDirEntry *nextfile(CardDirEntry *entry);
int32_t erase(const char *path);
int32_t format(const char *device);
void _96_remove(void);
int32_t tesk_undelete(const char *path);
int32_t tesk_get_errno(void);

// Test-only: pads, VSync callbacks and event slots back to their start.
void Tesk_PadsResetForTests(void);
void Tesk_EventsResetForTests(void);
