// Capture of each classic frame as the game drew it.
#pragma once

void CaptureFrameBegin(void);
void CaptureFrameEnd(void);
