// Host input turned into pad frames for the SDK's pad library.
#pragma once

// Drains the host's events and stores both ports' frames with Tesk_PadsSet.
void Tesk_PadsPoll(void);

// Starts the host gamepad subsystem.
void MyPadInit(void);
