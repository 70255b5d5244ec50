#pragma once

// Tables the game needs that the disc does not carry in a form we read.
// Every value here is our own: authored for this project, not taken from
// any release of the game. Each table says which module reads it.

#include <stdint.h>
