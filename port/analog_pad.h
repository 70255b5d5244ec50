// Analog devices (wheel, gamepad) driving the first pad as a twist controller.
#pragma once

void PortSampleAnalogPad(void);
