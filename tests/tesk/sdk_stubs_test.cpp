/*
 * Checks the unimplemented SDK calls in libapi, libetc and libcard, using a log capture. Each stub
 * returns a fixed neutral result and writes one debug notice naming its file and itself, however
 * often it is called. A few calls behave differently: one forwards to another, one stays silent,
 * and one logs an error on every call. The card calls that checksum sectors and clear cards reuse
 * the notices of the stubs they call. `_card_info` and `_card_load` accept a channel only when its
 * port is 0 or 1 and its slot is 0 to 3.
 */
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libcard.h"
#include "tesk/src/tesk/libetc.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/sdk_test_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class SdkStubsTest : public zvtest::SdkTest {};

TEST_F(SdkStubsTest, EachStubNotesItselfOnceAndGivesItsNeutralResult)
{
    // Zeroed sector buffer, captured by reference only by the `_card_write` and `_card_read`
    // lambdas.
    uint8_t sector[kCardSectorSize] = {};
    struct Case {
        const char *name;
        const char *file;
        // Wraps each stub so every row returns a number; calls with no result return 0.
        std::function<int64_t()> call;
        int64_t expected; // calls without a result give 0 here
    };
    const Case cases[] = {
        {"StartPAD", "libapi", [] { return (int64_t)StartPAD(); }, 1},
        {"StopPAD", "libapi", [] { StopPAD(); return (int64_t)0; }, 0},
        {"_96_remove", "libapi", [] { _96_remove(); return (int64_t)0; }, 0},
        {"ReadInitPadFlag", "libapi", [] { return (int64_t)ReadInitPadFlag(); }, 0},
        {"ChangeClearPAD", "libapi", [] { ChangeClearPAD(1); return (int64_t)0; }, 0},
        {"SysEnterCriticalSection", "libapi", [] { return (int64_t)SysEnterCriticalSection(); }, 0},
        {"SysExitCriticalSection", "libapi", [] { return (int64_t)SysExitCriticalSection(); }, 0},
        {"tesk_undelete", "libapi", [] { return (int64_t)tesk_undelete("bu00:X"); }, 0},
        {"tesk_get_errno", "libapi", [] { return (int64_t)tesk_get_errno(); }, 0},
        {"EnableEvent", "libapi", [] { return (int64_t)EnableEvent(3); }, 1},
        {"DisableEvent", "libapi", [] { return (int64_t)DisableEvent(3); }, 1},
        {"PadStop", "libetc", [] { PadStop(); return (int64_t)0; }, 0},
        {"VSyncCallback", "libetc", [] { return (int64_t)VSyncCallback(StopCallback); }, 0},
        {"VSyncCallbacks", "libetc", [] { VSyncCallbacks(0, StopCallback); return (int64_t)0; }, 0},
        {"SetIntrMask", "libetc", [] { return (int64_t)SetIntrMask(0xFF); }, 0},
        {"StopCallback", "libetc", [] { StopCallback(); return (int64_t)0; }, 0},
        {"DMACallback", "libetc", [] { return (int64_t)(DMACallback(4, StopCallback) != nullptr); }, 0},
        {"PadGetState", "libetc", [] { return (int64_t)PadGetState(0); }, 0},
        {"PadSetAct", "libetc", [] { PadSetAct(0, nullptr, 2); return (int64_t)0; }, 0},
        {"PadSetActAlign", "libetc", [] { return (int64_t)PadSetActAlign(0, nullptr); }, 0},
        {"PadInitMtap", "libetc", [] { PadInitMtap(nullptr, nullptr); return (int64_t)0; }, 0},
        {"PadStartCom", "libetc", [] { PadStartCom(); return (int64_t)0; }, 0},
        {"_card_info", "libcard", [] { return (int64_t)_card_info(0x00); }, 1},
        {"_card_load", "libcard", [] { return (int64_t)_card_load(0x10); }, 1},
        {"_card_auto", "libcard", [] { return (int64_t)_card_auto(7); }, 7},
        {"_new_card", "libcard", [] { _new_card(); return (int64_t)0; }, 0},
        {"_card_status", "libcard", [] { return (int64_t)_card_status(0); }, 0},
        {"_card_write", "libcard", [&] { return (int64_t)_card_write(0, 1, sector); }, 0},
        {"_card_read", "libcard", [&] { return (int64_t)_card_read(0, 1, sector); }, 0},
        {"InitCARD2", "libcard", [] { InitCARD2(); return (int64_t)0; }, 0},
        {"StartCARD2", "libcard", [] { return (int64_t)StartCARD2(); }, 0},
        {"StopCARD2", "libcard", [] { return (int64_t)StopCARD2(); }, 0},
        {"_ExitCard", "libcard", [] { _ExitCard(); return (int64_t)0; }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the once-only notice memory so each stub's first call logs again, whatever
        // earlier rows or tests called.
        Tesk_ResetNoticesForTests();
        // Created after the reset so it holds only this row's lines.
        zvtest::SdkLogCapture capture;
        EXPECT_EQ(c.call(), c.expected);
        // A second call must give the same result and add no second notice.
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(capture.count(std::string("[D][tesk/src/tesk/") + c.file + ":"), 1);
        EXPECT_EQ(capture.count(std::string("][") + c.name + "] not implemented"), 1);
        // The notice must be the only line either call writes.
        EXPECT_EQ(capture.lines().size(), 1u);
    }
}

TEST_F(SdkStubsTest, ForwardersAndErrorsLogWhatTheyDo)
{
    zvtest::SdkLogCapture capture;
    // Two calls log one forwarding line and one StartPAD notice, since each is noted once.
    EXPECT_EQ(StartTAP(), 1);
    EXPECT_EQ(StartTAP(), 1);
    EXPECT_EQ(capture.count("[StartTAP] forwarding to StartPAD"), 1);
    EXPECT_EQ(capture.count("[StartPAD] not implemented"), 1);

    capture.clear();
    // ResetCallback returns 0 and writes nothing at all.
    EXPECT_EQ(ResetCallback(), 0);
    EXPECT_TRUE(capture.lines().empty());

    // SystemError writes its notice once but an error line, with both arguments formatted, on
    // every call.
    SystemError('x', 0x1F);
    SystemError('x', 0x1F);
    EXPECT_EQ(capture.count("[SystemError] not implemented"), 1);
    EXPECT_EQ(capture.count("[E][tesk/src/tesk/libetc:"), 2);
    EXPECT_EQ(capture.count("SystemError('x', 0x1F)"), 2);

    // A sector carries the XOR of its first 127 bytes in the last; clearing
    // a card and sealing a sector share the notices of the calls they use.
    capture.clear();
    uint8_t sector[kCardSectorSize];
    for (int i = 0; i < kCardSectorSize - 1; i++) {
        sector[i] = 0xFF;
    }
    // 127 bytes of 0xFF is an odd count, so their XOR in the last byte is 0xFF.
    EXPECT_EQ(_card_sector_write(0, 3, sector), 0);
    EXPECT_EQ(sector[kCardSectorSize - 1], 0xFF);
    // For bytes 0..126 the XOR of 0..n with n mod 4 == 2 is n+1, giving 127 = 0x7F.
    for (int i = 0; i < kCardSectorSize - 1; i++) {
        sector[i] = (uint8_t)i;
    }
    _card_sector_write(0, 3, sector);
    EXPECT_EQ(sector[kCardSectorSize - 1], 0x7F); // 0 ^ 1 ^ ... ^ 126
    EXPECT_EQ(_card_clear(0), 0);
    // Both sector writes and the clear together leave a single notice each for `_new_card` and
    // `_card_write`.
    EXPECT_EQ(capture.count("[_new_card] not implemented"), 1);
    EXPECT_EQ(capture.count("[_card_write] not implemented"), 1);
}

TEST_F(SdkStubsTest, CardChannelsNamePortZeroOrOneAndSlotsZeroToThree)
{
    struct Case {
        int32_t channel;
        int32_t expected;
    };
    // High nibble is the port and low nibble the slot, so 0x13 is port 1 slot 3. 0x04 has slot 4,
    // 0x20 has port 2, and negative channels are refused with 0.
    const Case cases[] = {{0x00, 1}, {0x01, 1}, {0x10, 1}, {0x13, 1}, {0x04, 0}, {0x08, 0}, {0x20, 0}, {-1, 0}, {-16, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(_card_info(c.channel), c.expected);
        EXPECT_EQ(_card_load(c.channel), c.expected);
    }
}

} // namespace
