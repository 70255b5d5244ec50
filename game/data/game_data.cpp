#include "game/data/game_data.h"

// Our own authored tables. Keep this module data-only: no behaviour, one
// section per table, each marked with the module that reads it.

// ---- Default race record names (read by game/race/race_records) ----
// The project's own names.
const char g_DefaultRecordNames[kDefaultRecordNameCount][kDefaultRecordNameLength + 1] = {
    "ZORVIK", "VEKARA", "ZEVKOR", "RAVZEK", "KOVRAZ",
};
