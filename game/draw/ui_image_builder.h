// Lays out a script image from symbolic scripts: each step's primitive
// descriptor and motion record from offset 0 on, each script's records at
// its table's address, padded to the table's count with end records of the
// script's length. References are console addresses based at 0x8007FB50.
#pragma once

#include "game/data/game_data.h"
#include "game/draw/draw_scripts.h"

#include <stdint.h>

// 1 when everything fit: the descriptors and motion records end before the
// first table, and every script leaves room for an end record in its table.
// The image is zero-filled first.
int UiImageBuild(uint8_t *image, const UiAuthoredScript *scripts, const UiScriptTableRow *rows, int32_t count);
// The project's own image, for the game's 38 tables.
int UiImageBuildAuthored(uint8_t *image);
