#include "game/data/game_data.h"

// Our own authored tables. Keep this module data-only: no behaviour, one
// section per table, each marked with the module that reads it.
