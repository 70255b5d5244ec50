#include "tesk/src/platform/pad_frames.h"

#include "tesk/src/platform/pad_frame.h"
#include "tesk/src/tesk/libapi.h"

#include <string.h>

// Stand-in until host events land: no keyboard or gamepad is read, so port 0
// answers with its kind and every button released, and port 1 has nothing
// connected.
static void BuildIdleFrame(int port, PadFrame *frame)
{
    memset(frame, 0xFF, sizeof(*frame));
    int32_t kind = Tesk_PadsSetKind(port, 0, 0);
    if (port != 0 || kind == kPadKindNone) {
        return;
    }
    memset(frame, 0, sizeof(*frame));
    frame->status = kPadStatusAnswered;
    frame->kind = (uint8_t)kind;
    frame->buttons[0] = 0xFF;
    frame->buttons[1] = 0xFF;
    if (kind == kPadKindAnalog || kind == kPadKindJoystick) {
        memset(frame->analog, 0x80, sizeof(frame->analog));
    }
}

void Tesk_PadsPoll(void)
{
    for (int port = 0; port < kPadPortCount; port++) {
        PadFrame frame;
        BuildIdleFrame(port, &frame);
        Tesk_PadsSet(port, (const uint8_t *)&frame, (int32_t)sizeof(frame));
    }
}

void MyPadInit(void)
{
}
