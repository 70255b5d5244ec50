// The track's environment script: sky row base, length and timed cues.
#pragma once

#include <stdint.h>

enum {
    kEnvScriptHeaderSize = 8,
    kEnvScriptCueSize = 48,
    kEnvScriptMinSize = 104, // the header and two cue slots
    kEnvScriptModeMax = 4,
};

extern int32_t g_SkyRowBase; // 0..3
extern int32_t g_EnvScriptLength; // frames
extern const uint8_t *g_EnvScriptCues; // 48-byte cues, may sit at any byte offset
extern int32_t g_EnvScriptClock;
extern const uint8_t *g_EnvScriptCursor;
extern int32_t g_EnvScriptEnabled;

int IsValidEnvironmentScript(const uint8_t *image, uint64_t size);
// Installs the row base, length and cues, points the cursor at the first cue
// and clears the enabled flag (a seek sets both); the clock is left alone.
// On a rejected script clears all six.
int SetEnvironmentScript(const uint8_t *image, uint64_t size);
