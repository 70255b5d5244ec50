#include "game/data/game_data.h"

// Our own authored tables. Keep this module data-only: no behaviour, one
// section per table, each marked with the module that reads it.

// ---- Mirror badge styles (read by game/render, the rear-view mirror) ----
// Our own: the maker code of each car, which picks its badge.
const uint8_t g_CarMirrorBadgeStyles[kCarMirrorBadgeStyleBytes] = {
    1, 1, 1, 0, 2, 2, 2, 3, 3, 3, 1, 2, 3, 0, 0, 0,
};

// ---- Default race record names (read by game/race/race_records) ----
// The project's own names.
const char g_DefaultRecordNames[kDefaultRecordNameCount][kDefaultRecordNameLength + 1] = {
    "ZORVIK", "VEKARA", "ZEVKOR", "RAVZEK", "KOVRAZ",
};
