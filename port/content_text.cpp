#include "port/content_local.h"

// The program's own placeholder texts for the Japanese-release choices, in
// place until the real texts are taken from the disc's own data. Only the
// shape is fixed: five cars have another name, and the extended prologue
// fills all rows, from y 6 down to y 314 (it scrolls past the screen).

const ContentCarName kContentJapaneseCarNames[kContentJapaneseCarNameCount] = {
    {0, "Car 01 JP"}, {4, "Car 05 JP"}, {10, "Car 11 JP"}, {11, "Car 12 JP"}, {12, "Car 13 JP"},
};

const PrologueLine kContentJapanesePrologue[kPrologueLineCapacity] = {
    {ProloguePosition(24, 6), "Extended prologue line 01 (placeholder)"},
    {ProloguePosition(24, 25), "Extended prologue line 02 (placeholder)"},
    {ProloguePosition(24, 44), "Extended prologue line 03 (placeholder)"},
    {ProloguePosition(24, 63), "Extended prologue line 04 (placeholder)"},
    {ProloguePosition(24, 82), "Extended prologue line 05 (placeholder)"},
    {ProloguePosition(24, 101), "Extended prologue line 06 (placeholder)"},
    {ProloguePosition(24, 120), "Extended prologue line 07 (placeholder)"},
    {ProloguePosition(24, 139), "Extended prologue line 08 (placeholder)"},
    {ProloguePosition(24, 158), "Extended prologue line 09 (placeholder)"},
    {ProloguePosition(24, 177), "Extended prologue line 10 (placeholder)"},
    {ProloguePosition(24, 196), "Extended prologue line 11 (placeholder)"},
    {ProloguePosition(24, 215), "Extended prologue line 12 (placeholder)"},
    {ProloguePosition(24, 234), "Extended prologue line 13 (placeholder)"},
    {ProloguePosition(24, 253), "Extended prologue line 14 (placeholder)"},
    {ProloguePosition(24, 272), "Extended prologue line 15 (placeholder)"},
    {ProloguePosition(24, 291), "Extended prologue line 16 (placeholder)"},
    {ProloguePosition(24, 314), "Extended prologue line 17 (placeholder)"},
};
