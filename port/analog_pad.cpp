#include "port/analog_pad.h"

// Stand-in until analog input lands: the keyboard's pad frame stays.
void PortSampleAnalogPad(void)
{
}
