// The direct boot: the game's own asset loads in order, from the held boot
// logo straight into the race entry.
#include "port/scenario_local.h"

// Stand-in until the direct boot lands.
void ScenarioDirectBoot(void)
{
}
