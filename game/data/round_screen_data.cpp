// Ours: authored for this project (see round_screen_data.h).
#include "game/data/round_screen_data.h"

// Index 0 names the random choice, so the ten titles sit at 1..10. The array's bound makes an
// initializer with more than eleven names fail to compile.
const char *const g_BgmTrackNames[kBgmTrackNameCount] = {
    "RANDOM",       "FIRST LIGHT", "RED MILE",   "HARBOUR RUN", "STATIC SKY", "NIGHT SHIFT",
    "LOW ORBIT",    "GLASS TOWER", "DUST DEVIL", "OVERDRIVE",   "LAST LAP",
};

const char *const g_CourseNames[kCourseNameCount] = {
    "HARBOUR LOOP",
    "CANYON PASS",
    "NEON DISTRICT",
    "MOUNTAIN RING",
};

// Each row holds six and five names. The first six (0..5) are the grand prix, the last five
// (6..10) the extra grand prix.
const char *const g_GrandPrixNames[kGrandPrixNameCount] = {
    "ROOKIE", "CLUB",   "NATIONAL", "CONTINENTAL", "WORLD",   "MASTERS",
    "STEEL",  "COPPER", "SILVER",   "GOLD",        "PLATINUM",
};
