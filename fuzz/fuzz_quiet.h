// The lines a parser writes on standard error for every input it refuses
// ("ignoring invalid ...", "... skipping"), dropped while a fuzz target
// calls it: at thousands of inputs a second they filled logs by hundreds of
// megabytes and cost more than the parsing. Only the C stream stderr is
// swapped for /dev/null: libFuzzer keeps the stream it took at start and
// the sanitizers write to the descriptor, so every report still shows.
// ZV_FUZZ_VERBOSE=1 keeps every line (to replay an input).
#pragma once

// stderr to /dev/null until FuzzQuietEnd; nothing when verbose.
void FuzzQuietBegin(void);
void FuzzQuietEnd(void);
