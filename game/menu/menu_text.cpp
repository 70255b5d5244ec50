#include "game/menu/menu_text.h"

// Placeholder texts of our own; nothing here is read from the disc. At start
// the content options may put the Japanese-release texts in their place.

enum { kMenuTextDefaultPrologueRows = 14 };

const char *g_NativeCarNames[kNativeCarCount] = {
    "Car 01", "Car 02", "Car 03", "Car 04", "Car 05", "Car 06", "Car 07",
    "Car 08", "Car 09", "Car 10", "Car 11", "Car 12", "Car 13",
};

// Fourteen rows in use at the scene's row positions, each text short enough
// to end inside the 320-pixel screen in the 8-pixel font; the last three
// slots stay empty so the extended prologue can be installed in place.
PrologueLine g_PrologueLines[kPrologueLineCapacity] = {
    {ProloguePosition(36, 6), "Prologue line 01"},
    {ProloguePosition(36, 23), "Prologue line 02"},
    {ProloguePosition(100, 40), "Prologue line 03"},
    {ProloguePosition(24, 66), "Prologue line 04"},
    {ProloguePosition(28, 83), "Prologue line 05"},
    {ProloguePosition(12, 100), "Prologue line 06"},
    {ProloguePosition(32, 116), "Prologue line 07"},
    {ProloguePosition(32, 133), "Prologue line 08"},
    {ProloguePosition(32, 150), "Prologue line 09"},
    {ProloguePosition(112, 166), "Prologue line 10"},
    {ProloguePosition(40, 193), "Prologue line 11"},
    {ProloguePosition(24, 210), "Prologue line 12"},
    {ProloguePosition(52, 226), "Prologue line 13"},
    {ProloguePosition(116, 253), "Prologue line 14"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
};

int32_t g_PrologueLineCount = kMenuTextDefaultPrologueRows;
