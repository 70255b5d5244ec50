// The console library's per-event handlers and the sequencer calls nothing
// here uses: the player handles events itself. Each logs once.
#include "tesk/src/tesk/libsnd_local.h"
#include "tesk/src/tesk/tesk_log.h"

static const char kTeskModule[] = "tesk/src/tesk/libsnd_seq";

// The parameters are left unnamed because none is read; these functions keep no state of their own
// and return nothing the caller could act on.
void _SsSndTempo(int16_t, int16_t, int32_t) { TESK_NOT_IMPLEMENTED(); }
void SsSetMarkCallback(int16_t, int16_t, void (*)(int16_t, int16_t, int16_t)) { TESK_NOT_IMPLEMENTED(); }
void SsSeqSetDecrescendo(int16_t, int16_t, int32_t) { TESK_NOT_IMPLEMENTED(); }
// The only handler here with a result: it always returns -1, so a caller gets a failure value
// rather than a sound index.
int16_t _SsInitSoundSep(int16_t, int32_t, int16_t, const uint8_t *)
{
    TESK_NOT_IMPLEMENTED();
    return -1;
}
void _SsNoteOn(int16_t, int16_t, uint8_t, uint8_t) { TESK_NOT_IMPLEMENTED(); }
void _SsSetProgramChange(int16_t, int16_t, uint8_t) { TESK_NOT_IMPLEMENTED(); }
void _SsGetMetaEvent(int16_t, int16_t, uint8_t) { TESK_NOT_IMPLEMENTED(); }
void _SsSetPitchBend(int16_t, int16_t) { TESK_NOT_IMPLEMENTED(); }
void _SsSetControlChange(int16_t, int16_t, uint8_t) { TESK_NOT_IMPLEMENTED(); }
void _SsContBankChange(int16_t, int16_t) { TESK_NOT_IMPLEMENTED(); }
void _SsContDataEntry(int16_t, int16_t, uint8_t) { TESK_NOT_IMPLEMENTED(); }
void _SsContMainVol(int16_t, int16_t, uint8_t) { TESK_NOT_IMPLEMENTED(); }
void _SsContPanpot(int16_t, int16_t, uint8_t) { TESK_NOT_IMPLEMENTED(); }
void _SsContExpression(int16_t, int16_t, uint8_t) { TESK_NOT_IMPLEMENTED(); }
void _SsContDamper(int16_t, int16_t, uint8_t) { TESK_NOT_IMPLEMENTED(); }
void _SsContExternal(int16_t, int16_t, uint8_t) { TESK_NOT_IMPLEMENTED(); }
void _SsContNrpn1(int16_t, int16_t, uint8_t) { TESK_NOT_IMPLEMENTED(); }
void _SsContNrpn2(int16_t, int16_t, uint8_t) { TESK_NOT_IMPLEMENTED(); }
void _SsContRpn1(int16_t, int16_t, uint8_t) { TESK_NOT_IMPLEMENTED(); }
void _SsContRpn2(int16_t, int16_t, uint8_t) { TESK_NOT_IMPLEMENTED(); }
void _SsContResetAll(int16_t, int16_t) { TESK_NOT_IMPLEMENTED(); }

// Each expansion defines one handler named with the index pasted on, all with the same four
// int16_t parameters and the same body as the handlers above.
#define SND_NRPN_ATTR(n) \
    void _SsSetNrpnVabAttr##n(int16_t, int16_t, int16_t, int16_t) { TESK_NOT_IMPLEMENTED(); }
// Expanded for indices 0 through 19, which defines twenty handlers, _SsSetNrpnVabAttr0 to
// _SsSetNrpnVabAttr19.
SND_NRPN_ATTR(0)
SND_NRPN_ATTR(1)
SND_NRPN_ATTR(2)
SND_NRPN_ATTR(3)
SND_NRPN_ATTR(4)
SND_NRPN_ATTR(5)
SND_NRPN_ATTR(6)
SND_NRPN_ATTR(7)
SND_NRPN_ATTR(8)
SND_NRPN_ATTR(9)
SND_NRPN_ATTR(10)
SND_NRPN_ATTR(11)
SND_NRPN_ATTR(12)
SND_NRPN_ATTR(13)
SND_NRPN_ATTR(14)
SND_NRPN_ATTR(15)
SND_NRPN_ATTR(16)
SND_NRPN_ATTR(17)
SND_NRPN_ATTR(18)
SND_NRPN_ATTR(19)
