// A fresh emulated sound processor, sound libraries and CD drive, with no
// audio device: the test renders frames itself. Header only: the support
// library does not link the SDK; include it from tests that do.
#pragma once

#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libetc.h"
#include "tesk/src/tesk/libsnd.h"
#include "tesk/src/tesk/libspu.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"

namespace zvtest {

// Everything as at process start, then the processor started offline.
inline void SoundStartOffline(void)
{
    Tesk_AudioSetOfflineForTests(1);
    Tesk_CdResetForTests();
    Tesk_SpuResetForTests();
    Tesk_SpuLibResetForTests();
    Tesk_SndResetForTests();
    Tesk_RcntResetForTests();
    Tesk_EventsResetForTests();
    Tesk_PcmMusicUnload();
    Tesk_ResetNoticesForTests();
    Tesk_SpuInit();
}

inline void SoundStopOffline(void)
{
    Tesk_SndResetForTests();
    Tesk_SpuLibResetForTests();
    Tesk_CdResetForTests();
    Tesk_SpuResetForTests();
    Tesk_RcntResetForTests();
    Tesk_AudioSetOfflineForTests(0);
}

} // namespace zvtest
