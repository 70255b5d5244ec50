#include "game/race/records.h"

// Stand-in until the records land: there are no tables yet.
void InitRecordTables(void)
{
}
