// Stand-in until custom race selection lands: the rival body of a car
// selection as the race session holds it.
#include "game/race/class_progress.h"
#include "game/race/race_state.h"

enum { kFirstRivalSelectionShown = 12 };

int32_t CustomRaceRivalModelForSelection(int32_t selection)
{
    return selection < kFirstRivalSelectionShown ? -1 : selection - kFirstRivalBodySelection;
}

int32_t CustomRaceRivalModel(void)
{
    if (g_RaceSession.kind != kRaceKindCustom) {
        return -1;
    }
    return CustomRaceRivalModelForSelection(g_RaceSession.carSelection);
}
