#include "game/menu/menu_text.h"

// Placeholder texts of our own; nothing here is read from the disc. At start
// the content options may put the Japanese-release texts in their place.

enum { kMenuTextDefaultPrologueRows = 14 };

const char *g_NativeCarNames[kNativeCarCount] = {
    "Car 01", "Car 02", "Car 03", "Car 04", "Car 05", "Car 06", "Car 07",
    "Car 08", "Car 09", "Car 10", "Car 11", "Car 12", "Car 13",
};

// Fourteen rows in use; the last three slots stay empty so the extended
// prologue can be installed in place.
PrologueLine g_PrologueLines[kPrologueLineCapacity] = {
    {ProloguePosition(24, 24), "Prologue line 01 (placeholder)"},
    {ProloguePosition(24, 38), "Prologue line 02 (placeholder)"},
    {ProloguePosition(24, 52), "Prologue line 03 (placeholder)"},
    {ProloguePosition(24, 66), "Prologue line 04 (placeholder)"},
    {ProloguePosition(24, 80), "Prologue line 05 (placeholder)"},
    {ProloguePosition(24, 94), "Prologue line 06 (placeholder)"},
    {ProloguePosition(24, 108), "Prologue line 07 (placeholder)"},
    {ProloguePosition(24, 122), "Prologue line 08 (placeholder)"},
    {ProloguePosition(24, 136), "Prologue line 09 (placeholder)"},
    {ProloguePosition(24, 150), "Prologue line 10 (placeholder)"},
    {ProloguePosition(24, 164), "Prologue line 11 (placeholder)"},
    {ProloguePosition(24, 178), "Prologue line 12 (placeholder)"},
    {ProloguePosition(24, 192), "Prologue line 13 (placeholder)"},
    {ProloguePosition(24, 206), "Prologue line 14 (placeholder)"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
};

int32_t g_PrologueLineCount = kMenuTextDefaultPrologueRows;
