#include "tesk/src/tesk/libetc_dma.h"

// Stand-in until the system services land; weak so their definition wins.
__attribute__((weak)) DmaCallbackFunction DMACallback(int channel, DmaCallbackFunction func)
{
    (void)channel;
    (void)func;
    return nullptr;
}
