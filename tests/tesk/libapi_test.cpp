/*
 * Tests the pad and event parts of the SDK's API layer through their public calls. PadTest
 * registers receive buffers with InitPAD, drives frames with VSync, and checks which modes copy
 * each port's sampled frame into those buffers and run the two callbacks. It also checks short and
 * missing buffers, when the host is sampled, port and slot limits, and how PadRead packs both
 * ports into one word. EventTest covers OpenEvent's fixed slot table, which card events are
 * already fired when opened, DeliverEvent and UnDeliverEvent, and the warnings for ids past the
 * table.
 */
#include "tesk/src/platform/pad_frame.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/tesk/libapi.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/sdk_test_state.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// VSync(0) presents, which would bring up a window and a GPU device; these
// tests are about the pad library, so the platform counts as tried and
// failed (every present returns at once; pacing still runs).
class PadTest : public zvtest::SdkTest {
protected:
    void SetUp() override
    {
        SdkTest::SetUp();
        // Set after the base SetUp and before any test body, because the first VSync(0) in a test
        // would otherwise try to bring the platform up.
        g_platform.initialized = true;
    }
    // InitPAD starts SDL's gamepads; SDL quits with the platform.
    void TearDown() override
    {
        ResetPlatform();
        SdkTest::TearDown();
    }
};
class EventTest : public zvtest::SdkTest {};

// Larger than kPadFrameSize, so the bytes past a frame can be filled with a marker and checked
// afterwards to show that delivery never writes beyond the frame.
constexpr int kReceiveSize = 40;

// Counters for the two callback routes: the layer callback is registered with Tesk_SetVSyncCb and
// the game callback through g_VsyncCallback. Each test resets them before counting.
static int s_layerCallbacks;
static int s_gameCallbacks;
static void LayerCallback(void) { s_layerCallbacks++; }
static void GameCallback(void) { s_gameCallbacks++; }

// What the pads answer before any host input: port 0 a digital pad with
// nothing pressed, port 1 nothing connected.
static std::vector<uint8_t> IdleFrame(int port)
{
    // Port 1's frame is 0xFF throughout. Port 0's frame is zeros with the digital kind, and bytes
    // 2 and 3 at 0xFF: buttons are active-low, so ButtonFrame with nothing pressed gives the same
    // two bytes.
    std::vector<uint8_t> frame(kPadFrameSize, 0xFF);
    if (port == 0) {
        std::fill(frame.begin(), frame.end(), 0);
        frame[1] = kPadKindDigital;
        frame[2] = 0xFF;
        frame[3] = 0xFF;
    }
    return frame;
}

// Copies into a vector so that a failed EXPECT_EQ prints the whole byte range.
static std::vector<uint8_t> Bytes(const uint8_t *data, size_t size)
{
    return std::vector<uint8_t>(data, data + size);
}

TEST_F(PadTest, VSyncDeliversFramesIntoTheReceiveBuffersAndRunsCallbacks)
{
    uint8_t bufA[kReceiveSize];
    uint8_t bufB[kReceiveSize];
    memset(bufA, 0xAB, sizeof(bufA));
    memset(bufB, 0xAB, sizeof(bufB));
    // InitPAD clears each buffer over its full given size, all 40 bytes, not just one frame.
    EXPECT_EQ(InitPAD(bufA, kReceiveSize, bufB, kReceiveSize), 1);
    EXPECT_EQ(Bytes(bufA, kReceiveSize), std::vector<uint8_t>(kReceiveSize, 0));
    EXPECT_EQ(Bytes(bufB, kReceiveSize), std::vector<uint8_t>(kReceiveSize, 0));
    // Marks the tail so that the check after the loop can catch any write past kPadFrameSize.
    memset(bufA + kPadFrameSize, 0xCD, kReceiveSize - kPadFrameSize);
    memset(bufB + kPadFrameSize, 0xCD, kReceiveSize - kPadFrameSize);
    s_layerCallbacks = s_gameCallbacks = 0;
    Tesk_SetVSyncCb(LayerCallback);
    g_VsyncCallback = GameCallback;

    // Reads the counter before the steps. Two of the steps below use mode 0, so the final
    // VSync(-1) should return this value plus 2, masked to 16 bits. Mode 2 delivers but does not
    // add to the count.
    int presented = VSync(-1);
    struct Step {
        int mode;
        int delivers; // pads copied and callbacks run
    };
    // Modes 0 and 2 copy the pads and run both callbacks. Modes 1 and -1 do neither. The callback
    // totals are cumulative, so they are compared with the running sum of deliveries.
    const Step steps[] = {{0, 1}, {1, 0}, {-1, 0}, {2, 1}, {0, 1}};
    int deliveries = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.mode);
        // Refilled before each step, so a step that does not deliver leaves exactly 0x11 in place.
        memset(bufA, 0x11, kPadFrameSize);
        memset(bufB, 0x11, kPadFrameSize);
        VSync(step.mode);
        deliveries += step.delivers;
        EXPECT_EQ(Bytes(bufA, kPadFrameSize), step.delivers ? IdleFrame(0) : std::vector<uint8_t>(kPadFrameSize, 0x11));
        EXPECT_EQ(Bytes(bufB, kPadFrameSize), step.delivers ? IdleFrame(1) : std::vector<uint8_t>(kPadFrameSize, 0x11));
        EXPECT_EQ(s_layerCallbacks, deliveries);
        EXPECT_EQ(s_gameCallbacks, deliveries);
    }
    // Bytes past the frame are never written.
    EXPECT_EQ(Bytes(bufA + kPadFrameSize, kReceiveSize - kPadFrameSize),
              std::vector<uint8_t>(kReceiveSize - kPadFrameSize, 0xCD));
    EXPECT_EQ(Bytes(bufB + kPadFrameSize, kReceiveSize - kPadFrameSize),
              std::vector<uint8_t>(kReceiveSize - kPadFrameSize, 0xCD));
    // A negative mode counts VSync(0) calls only.
    EXPECT_EQ(VSync(-1), (presented + 2) & 0xFFFF);
}

TEST_F(PadTest, ShortAndMissingBuffersGetWhatFits)
{
    zvtest::SdkLogCapture capture;
    uint8_t shortBuffer[10];
    // A null bufA is warned about once and skipped. The 10-byte bufB later receives only the first
    // 10 bytes of port 1's frame.
    EXPECT_EQ(InitPAD(nullptr, kReceiveSize, shortBuffer, (int32_t)sizeof(shortBuffer)), 1);
    EXPECT_EQ(capture.count("[W][tesk/src/tesk/libapi:"), 1);
    EXPECT_EQ(capture.count("[InitPAD] bufA is NULL"), 1);
    s_layerCallbacks = 0;
    Tesk_SetVSyncCb(LayerCallback);
    VSync(0);
    std::vector<uint8_t> expected = IdleFrame(1);
    expected.resize(sizeof(shortBuffer));
    EXPECT_EQ(Bytes(shortBuffer, sizeof(shortBuffer)), expected);
    EXPECT_EQ(s_layerCallbacks, 1);

    uint8_t unused[kReceiveSize];
    memset(unused, 0x22, sizeof(unused));
    // A zero-size buffer is neither cleared by InitPAD nor written by VSync. A null bufB gives the
    // only "bufB is NULL" warning, because the first call passed a non-null bufB.
    EXPECT_EQ(InitPAD(unused, 0, nullptr, 0), 1);
    EXPECT_EQ(capture.count("bufB is NULL"), 1);
    VSync(0);
    EXPECT_EQ(Bytes(unused, sizeof(unused)), std::vector<uint8_t>(kReceiveSize, 0x22));
    EXPECT_EQ(s_layerCallbacks, 2) << "callbacks run without registered buffers";
}

TEST_F(PadTest, TheHostIsSampledOncePerFrame)
{
    uint8_t frame[kPadFrameSize];
    // Samples the host once. Tesk_PadsSetKind returns the kind it replaces, but PAD_dr and
    // Tesk_PadsGet keep showing the sampled frame until the next VSync(0).
    VSync(0);
    Tesk_PadsGet(0, frame, kPadFrameSize);
    EXPECT_EQ(frame[1], kPadKindDigital);
    // The kind is read when the host is sampled: a second read in the same
    // frame still shows the old one.
    EXPECT_EQ(Tesk_PadsSetKind(0, 0, kPadKindAnalog), kPadKindDigital);
    Tesk_PadsGet(0, frame, kPadFrameSize);
    EXPECT_EQ(frame[1], kPadKindDigital);
    EXPECT_EQ(PAD_dr(0, frame), kPadFrameSize);
    EXPECT_EQ(frame[1], kPadKindDigital);
    VSync(0);
    EXPECT_EQ(PAD_dr(0, frame), kPadFrameSize);
    EXPECT_EQ(frame[1], kPadKindAnalog);
    EXPECT_EQ(frame[4], 0x80);
}

TEST_F(PadTest, PortsAndSlotsOutsideTheirRangeAreRefused)
{
    struct Case {
        int port;
        int slot;
        int32_t expected;
    };
    // Slot 3 is accepted and reports kPadKindNone. Ports outside 0..1 and slots outside 0..3
    // return 0.
    const Case cases[] = {{0, 0, kPadKindDigital}, {1, 0, kPadKindDigital}, {0, 3, kPadKindNone}, {2, 0, 0},
                          {-1, 0, 0},               {0, 4, 0},               {0, -1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.port) + "/" + std::to_string(c.slot));
        EXPECT_EQ(Tesk_PadsSetKind(c.port, c.slot, 0), c.expected);
    }
    uint8_t frame[kPadFrameSize];
    memset(frame, 0x33, sizeof(frame));
    // Out-of-range ports make PAD_dr return 0, and Get and Set leave the buffer alone. Zero or
    // negative lengths and a null PAD_dr buffer are refused the same way, so the 0x33 fill
    // survives.
    for (int port : {-1, 2}) {
        EXPECT_EQ(PAD_dr(port, frame), 0);
        Tesk_PadsGet(port, frame, kPadFrameSize);
        Tesk_PadsSet(port, frame, kPadFrameSize);
    }
    Tesk_PadsGet(0, frame, 0);
    Tesk_PadsGet(0, frame, -5);
    EXPECT_EQ(Bytes(frame, kPadFrameSize), std::vector<uint8_t>(kPadFrameSize, 0x33));
    EXPECT_EQ(PAD_dr(0, nullptr), 0);
}

// Builds a frame with the given status and kind. The pressed mask is inverted, high byte into byte
// 2 and low byte into byte 3; for example, pressing nothing gives 0xFF, 0xFF.
static std::vector<uint8_t> ButtonFrame(uint8_t status, uint8_t kind, uint16_t pressed)
{
    std::vector<uint8_t> frame(kPadFrameSize, 0);
    frame[0] = status;
    frame[1] = kind;
    uint16_t released = (uint16_t)~pressed;
    frame[2] = (uint8_t)(released >> 8);
    frame[3] = (uint8_t)released;
    return frame;
}

TEST_F(PadTest, PadReadCancelsOpposingDirectionsOnTheFirstPadOnly)
{
    const uint16_t kLeftRight = kPadButtonLeft | kPadButtonRight;
    const uint16_t kUpDown = kPadButtonUp | kPadButtonDown;
    struct Case {
        std::vector<uint8_t> port0;
        std::vector<uint8_t> port1;
        uint32_t expected;
    };
    // The expected word holds port 0's pressed buttons in the low 16 bits and port 1's in the high
    // 16. Only port 0 loses a pair of opposite directions, even when it is analog. A port with
    // status 0xFF or 1, or port 0 with the mouse kind, contributes nothing, as the last two cases
    // show.
    const Case cases[] = {
        {ButtonFrame(0, kPadKindDigital, kLeftRight), ButtonFrame(0, kPadKindDigital, kLeftRight),
         (uint32_t)kLeftRight << 16},
        {ButtonFrame(0, kPadKindDigital, kUpDown | kPadButtonCross), ButtonFrame(0, kPadKindDigital, kUpDown),
         kPadButtonCross | (uint32_t)kUpDown << 16},
        {ButtonFrame(0, kPadKindAnalog, kLeftRight | kUpDown), ButtonFrame(0, kPadKindJoystick, kPadButtonStart),
         (uint32_t)kPadButtonStart << 16},
        {ButtonFrame(0, kPadKindDigital, kPadButtonLeft | kPadButtonUp), ButtonFrame(0xFF, 0xFF, 0),
         kPadButtonLeft | kPadButtonUp},
        {ButtonFrame(0, kPadKindMouse, kPadButtonCross), ButtonFrame(1, kPadKindDigital, kPadButtonCross), 0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
        SCOPED_TRACE(i);
        Tesk_PadsSet(0, cases[i].port0.data(), kPadFrameSize);
        Tesk_PadsSet(1, cases[i].port1.data(), kPadFrameSize);
        EXPECT_EQ(PadRead(), cases[i].expected);
    }
}

TEST_F(EventTest, SlotsRunOutAndClosedSlotsComeBackFirst)
{
    zvtest::SdkLogCapture capture;
    // A full table hands out ids 0 to kEventSlotCount - 1 in order. The next open returns -1 with
    // a single warning.
    for (int32_t i = 0; i < kEventSlotCount; i++) {
        ASSERT_EQ(OpenEvent(kEventClassCard, kEventSpecIoEnd, 0x2000, nullptr), i);
    }
    EXPECT_EQ(OpenEvent(kEventClassCard, kEventSpecIoEnd, 0x2000, nullptr), -1);
    EXPECT_EQ(capture.count("[W][tesk/src/tesk/libapi:"), 1);
    EXPECT_EQ(capture.count("[OpenEvent] run out of memory"), 1);

    // CloseEvent returns 1, and the freed slot is the one the next open takes.
    EXPECT_EQ(CloseEvent(17), 1);
    EXPECT_EQ(OpenEvent(kEventClassCard, kEventSpecError, 0x2000, nullptr), 17);
    // The search goes on past the last slot and wraps around to the start.
    EXPECT_EQ(CloseEvent(3), 1);
    // The search starts after slot 17, the last id handed out, so it reaches 200 before wrapping
    // round to 3. With both taken, the table is full again.
    EXPECT_EQ(CloseEvent(200), 1);
    EXPECT_EQ(OpenEvent(kEventClassCard, kEventSpecIoEnd, 0x2000, nullptr), 200);
    EXPECT_EQ(OpenEvent(kEventClassCard, kEventSpecIoEnd, 0x2000, nullptr), 3);
    EXPECT_EQ(OpenEvent(kEventClassCard, kEventSpecIoEnd, 0x2000, nullptr), -1);
}

TEST_F(EventTest, CardCompletionEventsAreFiredFromTheStart)
{
    struct Case {
        uint32_t desc;
        uint32_t spec;
        int32_t fired;
        const char *warning;
    };
    // Only IoEnd events, in either card class, are already fired when opened. An unsupported spec
    // or class still yields an id, with a warning that gives spec, desc and mode in hex. WaitEvent
    // returns 1 in every case.
    const Case cases[] = {
        {kEventClassCard, kEventSpecIoEnd, 1, nullptr},
        {kEventClassCardBios, kEventSpecIoEnd, 1, nullptr},
        {kEventClassCard, kEventSpecError, 0, nullptr},
        {kEventClassCardBios, kEventSpecTimeout, 0, nullptr},
        {kEventClassCard, kEventSpecNewCard, 0, nullptr},
        {0xF0000009u, 0x20, 0, "unsupported spec:00000020, desc:F0000009, mode:2000"},
        {kEventClassCard, 0x0001, 0, "unsupported spec:00000001, desc:F4000001, mode:2000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spec);
        zvtest::SdkLogCapture capture;
        int32_t id = OpenEvent(c.desc, c.spec, 0x2000, nullptr);
        ASSERT_GE(id, 0);
        EXPECT_EQ(TestEvent((uint32_t)id), c.fired);
        EXPECT_EQ(TestEvent((uint32_t)id), c.fired) << "testing does not clear the flag";
        EXPECT_EQ(WaitEvent((uint32_t)id), 1);
        // When no warning is expected, no "[W]" line may appear at all.
        EXPECT_EQ(capture.count(c.warning != nullptr ? c.warning : "[W]"), c.warning != nullptr ? 1 : 0);
    }
    zvtest::SdkLogCapture capture;
    // Unlike an unknown class, a desc of 0 is refused outright with -1.
    EXPECT_EQ(OpenEvent(0, kEventSpecIoEnd, 0x2000, nullptr), -1);
    EXPECT_EQ(capture.count("[OpenEvent] invalid desc 00000000"), 1);
}

// Delivery fires every open event of its class and spec, and only those,
// until it is taken back.
TEST_F(EventTest, DeliveryFiresMatchingEventsUntilTakenBack)
{
    // Four events that differ from the delivered one by class, by spec or by both, so delivery can
    // be shown to fire the matching event alone.
    const int32_t timeout = OpenEvent(kEventClassCard, kEventSpecTimeout, 0x2000, nullptr);
    const int32_t timeoutBios = OpenEvent(kEventClassCardBios, kEventSpecTimeout, 0x2000, nullptr);
    const int32_t error = OpenEvent(kEventClassCard, kEventSpecError, 0x2000, nullptr);
    const int32_t ioEnd = OpenEvent(kEventClassCard, kEventSpecIoEnd, 0x2000, nullptr);
    ASSERT_TRUE(timeout >= 0 && timeoutBios >= 0 && error >= 0 && ioEnd >= 0);
    DeliverEvent(kEventClassCard, kEventSpecTimeout);
    EXPECT_EQ(TestEvent((uint32_t)timeout), 1);
    EXPECT_EQ(TestEvent((uint32_t)timeout), 1) << "testing does not clear a delivered event";
    EXPECT_EQ(TestEvent((uint32_t)timeoutBios), 0) << "another class";
    EXPECT_EQ(TestEvent((uint32_t)error), 0) << "another spec";
    UnDeliverEvent(kEventClassCard, kEventSpecTimeout);
    EXPECT_EQ(TestEvent((uint32_t)timeout), 0);
    // The IoEnd event was fired at open; UnDeliverEvent clears it, and DeliverEvent then sets it
    // again.
    UnDeliverEvent(kEventClassCard, kEventSpecIoEnd);
    EXPECT_EQ(TestEvent((uint32_t)ioEnd), 0) << "even a completion event can be taken back";
    DeliverEvent(kEventClassCard, kEventSpecIoEnd);
    EXPECT_EQ(TestEvent((uint32_t)ioEnd), 1);
}

TEST_F(EventTest, IdsAboveTheTableAreRejectedWithAWarning)
{
    struct Case {
        const char *name;
        int32_t (*call)(uint32_t);
    };
    // All five calls take a uint32_t id. Both 256 and the largest value return 0, and each logs a
    // message that names the call and prints the id in decimal.
    const Case cases[] = {{"CloseEvent", CloseEvent}, {"WaitEvent", WaitEvent},     {"TestEvent", TestEvent},
                          {"EnableEvent", EnableEvent}, {"DisableEvent", DisableEvent}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::SdkLogCapture capture;
        EXPECT_EQ(c.call(256), 0);
        EXPECT_EQ(c.call((uint32_t)-1), 0);
        EXPECT_EQ(capture.count("invalid event ID 256"), 1);
        EXPECT_EQ(capture.count("invalid event ID 4294967295"), 1);
        EXPECT_EQ(capture.count(std::string("][") + c.name + "] invalid event ID"), 2);
    }
}

} // namespace
