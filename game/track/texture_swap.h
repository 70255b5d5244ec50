// The track texture page swap, spread over frames.
#pragma once

// Once a frame: exchanges rows toward the wanted page until the frame's
// time is spent.
void StepTrackTextureSwap(void);
