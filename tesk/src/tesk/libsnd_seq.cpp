#include "tesk/src/tesk/libsnd_local.h"
void SndSequencerReset(void) {}
void SndSequenceVolume(int32_t owner, int32_t *left, int32_t *right) { (void)owner; *left = 127; *right = 127; }
