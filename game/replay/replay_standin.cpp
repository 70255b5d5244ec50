// Stand-in until the replay lands: nothing is recorded and nothing plays.
#include "game/replay/replay.h"

void ResetReplayWriteCursor(void)
{
}

void RecordReplayFrame(void)
{
}

void BeginReplay(void)
{
}
