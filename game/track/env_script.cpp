/*
 * Validates and installs the environment script image, an 8-byte header of sky row base and length
 * followed by 48-byte cues that end in a start frame of -1. Installing publishes the globals that
 * UpdateEnvironment and SeekEnvironmentScript read. The globals keep pointers into the caller's
 * image, so the image must outlive the script's use.
 */
#include "game/track/env_script.h"

#include "data/le_read.h"

int32_t g_SkyRowBase;
int32_t g_EnvScriptLength;
const uint8_t *g_EnvScriptCues;
int32_t g_EnvScriptClock;
const uint8_t *g_EnvScriptCursor;
int32_t g_EnvScriptEnabled;

int IsValidEnvironmentScript(const uint8_t *image, uint64_t size)
{
    if (image == nullptr || size < kEnvScriptMinSize || size > INT32_MAX) {
        return 0;
    }
    int32_t length = LeReadS32(image + 4);
    // The sky row base must be 0..3 and the length positive. The first cue's start, at offset 8,
    // must be frame 0, so a cue at or before any clock value exists.
    if (LeRead32(image) > 3 || length <= 0 || LeReadS32(image + 8) != 0) {
        return 0;
    }
    // Only whole 48-byte slots count: a 104-byte image gives (104 - 8) / 48 = 2 slots, one cue and
    // its terminator.
    uint64_t slots = (size - kEnvScriptHeaderSize) / kEnvScriptCueSize;
    int64_t previous = -1;
    for (uint64_t i = 0; i < slots; i++) {
        const uint8_t *cue = image + kEnvScriptHeaderSize + i * kEnvScriptCueSize;
        int32_t frame = LeReadS32(cue);
        // A -1 start ends the list, and it is accepted only after at least one cue.
        if (frame == -1) {
            return i > 0;
        }
        // Starts must rise strictly and stay below the length, and each cue's mode at +44 must be
        // at most 4.
        if (frame <= previous || frame < 0 || frame >= length || LeRead16(cue + 44) > kEnvScriptModeMax) {
            return 0;
        }
        previous = frame;
    }
    // Without a terminator inside the image the script is rejected, since readers walk cues until
    // a negative start.
    return 0;
}

int SetEnvironmentScript(const uint8_t *image, uint64_t size)
{
    if (!IsValidEnvironmentScript(image, size)) {
        g_SkyRowBase = 0;
        g_EnvScriptLength = 0;
        g_EnvScriptClock = 0;
        g_EnvScriptCues = nullptr;
        g_EnvScriptCursor = nullptr;
        g_EnvScriptEnabled = 0;
        return 0;
    }
    g_SkyRowBase = LeReadS32(image);
    g_EnvScriptLength = LeReadS32(image + 4);
    g_EnvScriptCues = image + kEnvScriptHeaderSize;
    // The cursor must not keep pointing into the pack this one replaced.
    g_EnvScriptCursor = g_EnvScriptCues;
    g_EnvScriptEnabled = 0;
    return 1;
}
