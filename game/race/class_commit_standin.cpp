// Stand-in until class progression lands: a finished round commits nothing
// and no series is ever cleared.
#include "game/race/class_progress.h"

int32_t g_ClassCompleted;
int32_t g_ClassPromoted;
int32_t g_ClassResultPlace;
int32_t g_SeriesCleared;

void CommitClassProgress(void)
{
}
