// The race session and the progress and record tables.
#pragma once

// Start-up: the record tables to their empty state.
void InitRecordTables(void);
