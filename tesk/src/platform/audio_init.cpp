#include "tesk/src/platform/audio.h"

// Stand-in until the audio device lands: the CD library asks for the device
// when the game first sets a CD audio mode; no device opens yet.
int Tesk_AudioInit(void)
{
    return 0;
}
