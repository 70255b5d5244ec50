// The race's replay: the ring the race records into and the playback that
// follows a finished race (scene 17).
// Stand-in until the replay lands: nothing is recorded and nothing plays.
#pragma once

// Race start: empties the ring.
void ResetReplayWriteCursor(void);
// Last step of every unpaused race frame.
void RecordReplayFrame(void);
// End of the finished fade: prepares playback.
void BeginReplay(void);
