/*
 * Keeps one latest pad frame per port and delivers it into the game's receive buffers at each
 * VSync frame boundary. Calls through to the video backend. s_padsPolled makes the host pad state
 * sampled at most once between boundaries, whether the frame is read by delivery, Tesk_PadsGet,
 * PAD_dr or PadRead. Tesk_PadsSet stores a frame directly and counts as that sample. After
 * delivery, VSync runs the callback set by Tesk_SetVSyncCb, then g_VsyncCallback.
 */
#include "tesk/src/tesk/libapi.h"

#include "tesk/src/platform/pad_frames.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/tesk_log.h"

#include <string.h>

static const char kTeskModule[] = "tesk/src/tesk/libapi";

enum { kMultitapSlotCount = 4 };

// frame is the port's latest answer; kinds holds a pad kind for each multitap slot; receive is
// null until InitPAD registers a game buffer.
struct PadPort {
    uint8_t frame[kPadFrameSize];
    int32_t kinds[kMultitapSlotCount];
    uint8_t *receive; // the game's buffer, filled at VSync
    int32_t receiveLength;
};

// Starts a port with a digital pad in slot 0, the other slots empty, and no receive buffer.
static const PadPort kPadPortStart = {{}, {kPadKindDigital, kPadKindNone, kPadKindNone, kPadKindNone}, nullptr, 0};

static PadPort s_padPorts[kPadPortCount] = {kPadPortStart, kPadPortStart};
// 1 once the host was sampled since the last frame boundary.
static int s_padsPolled;
static TeskVSyncCallback s_vsyncCallback;
TeskVSyncCallback g_VsyncCallback;

// Restores both ports, the sampling flag and both callbacks to their start state.
void Tesk_PadsResetForTests(void)
{
    s_padPorts[0] = kPadPortStart;
    s_padPorts[1] = kPadPortStart;
    s_padsPolled = 0;
    s_vsyncCallback = nullptr;
    g_VsyncCallback = nullptr;
}

static int ValidPort(int port)
{
    return port >= 0 && port < kPadPortCount;
}

// Caps a copy at one frame; bytes of a longer game buffer past kPadFrameSize keep what InitPAD
// cleared or what was there before.
static int32_t FrameBytes(int32_t len)
{
    return len < kPadFrameSize ? len : kPadFrameSize;
}

// Sets the flag before polling, so any later read in the same frame reuses the sampled frames.
static void SampleHostOnce(void)
{
    if (!s_padsPolled) {
        s_padsPolled = 1;
        Tesk_PadsPoll();
    }
}

// Ports without a buffer or with a length of 0 or less are skipped; the host is sampled only if
// some port receives.
static void DeliverPadFrames(void)
{
    for (int port = 0; port < kPadPortCount; port++) {
        PadPort *pad = &s_padPorts[port];
        if (pad->receive == nullptr || pad->receiveLength <= 0) {
            continue;
        }
        SampleHostOnce();
        memcpy(pad->receive, pad->frame, (size_t)FrameBytes(pad->receiveLength));
    }
}

int VSync(int mode)
{
    // Only mode 1 and negative modes return early. Mode 0 and modes above 1 reach the
    // frame-boundary work below.
    int result = Tesk_VideoVSync(mode) & 0xFFFF;
    if (mode == 1 || mode < 0) {
        return result;
    }
    // Clearing the flag first makes each boundary deliver a fresh host sample.
    s_padsPolled = 0;
    DeliverPadFrames();
    if (s_vsyncCallback != nullptr) {
        s_vsyncCallback();
    }
    if (g_VsyncCallback != nullptr) {
        g_VsyncCallback();
    }
    return result;
}

void Tesk_SetVSyncCb(TeskVSyncCallback callback)
{
    s_vsyncCallback = callback;
}

void PadInit(int mode)
{
    (void)mode;
    MyPadInit();
}

int32_t PAD_init(void)
{
    PadInit(0);
    return 1;
}

static void ClearBuffer(uint8_t *buf, int32_t len)
{
    if (buf != nullptr && len > 0) {
        memset(buf, 0, (size_t)len);
    }
}

// Null buffers are only warned about and are still registered. Each buffer is cleared over its
// full given length, and the stored length is capped to a frame at delivery.
int32_t InitPAD(uint8_t *bufA, int32_t lenA, uint8_t *bufB, int32_t lenB)
{
    PadInit(0);
    if (bufA == nullptr) {
        TESK_LOG(kTeskLogWarning, "bufA is NULL");
    }
    if (bufB == nullptr) {
        TESK_LOG(kTeskLogWarning, "bufB is NULL");
    }
    ClearBuffer(bufA, lenA);
    ClearBuffer(bufB, lenB);
    s_padPorts[0].receive = bufA;
    s_padPorts[0].receiveLength = lenA;
    s_padPorts[1].receive = bufB;
    s_padPorts[1].receiveLength = lenB;
    return 1;
}

int32_t InitTAP(uint8_t *bufA, int32_t lenA, uint8_t *bufB, int32_t lenB)
{
    TESK_NOTICE_ONCE("forwarding to InitPAD");
    return InitPAD(bufA, lenA, bufB, lenB);
}

int32_t StartPAD(void)
{
    TESK_NOT_IMPLEMENTED();
    return 1;
}

int32_t StartTAP(void)
{
    TESK_NOTICE_ONCE("forwarding to StartPAD");
    return StartPAD();
}

void StopPAD(void)
{
    TESK_NOT_IMPLEMENTED();
}

void ChangeClearPAD(int32_t value)
{
    (void)value;
    TESK_NOT_IMPLEMENTED();
}

int32_t ReadInitPadFlag(void)
{
    TESK_NOT_IMPLEMENTED();
    return 0;
}

void Tesk_PadsGet(int port, uint8_t *buf, int32_t len)
{
    if (!ValidPort(port) || buf == nullptr || len <= 0) {
        return;
    }
    SampleHostOnce();
    memcpy(buf, s_padPorts[port].frame, (size_t)FrameBytes(len));
}

void Tesk_PadsSet(int port, const uint8_t *frame, int32_t len)
{
    if (!ValidPort(port) || frame == nullptr || len <= 0) {
        return;
    }
    memcpy(s_padPorts[port].frame, frame, (size_t)FrameBytes(len));
    // Counts as this frame's sample, so SampleHostOnce does not call Tesk_PadsPoll before the next
    // VSync boundary.
    s_padsPolled = 1;
}

// Kind 0 reads the slot without changing it. Answers the previous kind, or 0 for a bad port or
// slot.
int32_t Tesk_PadsSetKind(int port, int slot, int32_t kind)
{
    if (!ValidPort(port) || slot < 0 || slot >= kMultitapSlotCount) {
        return 0;
    }
    int32_t previous = s_padPorts[port].kinds[slot];
    if (kind != 0) {
        s_padPorts[port].kinds[slot] = kind;
    }
    return previous;
}

// Copies a whole frame, so out must hold kPadFrameSize bytes. Answers that size, or 0 for a bad
// port or a null out.
int32_t PAD_dr(int port, uint8_t *out)
{
    if (!ValidPort(port) || out == nullptr) {
        return 0;
    }
    SampleHostOnce();
    memcpy(out, s_padPorts[port].frame, kPadFrameSize);
    return kPadFrameSize;
}

// The pressed buttons of a frame from a pad that answered, else 0.
static uint32_t FrameButtons(const uint8_t *frame)
{
    int32_t kind = frame[1];
    if (frame[0] != kPadStatusAnswered ||
        (kind != kPadKindDigital && kind != kPadKindAnalog && kind != kPadKindJoystick)) {
        return 0;
    }
    // The button bytes are active-low, with byte 2 as the high byte. Example: 0xFF, 0xFE give
    // ~0xFFFE & 0xFFFF = 0x0001.
    return ~(((uint32_t)frame[2] << 8) | frame[3]) & 0xFFFFu;
}

// Puts the first pad's buttons in the low 16 bits and the second pad's in the high 16 bits. Only
// the first pad's opposing directions are cancelled; held keeps the unmodified value for those
// tests.
uint32_t PadRead(void)
{
    uint8_t frames[kPadPortCount][kPadFrameSize];
    Tesk_PadsGet(0, frames[0], kPadFrameSize);
    Tesk_PadsGet(1, frames[1], kPadFrameSize);
    uint32_t first = FrameButtons(frames[0]);
    uint32_t held = first;
    // Opposing directions on the first pad cancel out.
    if ((held & kPadButtonLeft) && (held & kPadButtonRight)) {
        first &= ~(uint32_t)(kPadButtonLeft | kPadButtonRight);
    }
    if ((held & kPadButtonUp) && (held & kPadButtonDown)) {
        first &= ~(uint32_t)(kPadButtonUp | kPadButtonDown);
    }
    return first | FrameButtons(frames[1]) << 16;
}
