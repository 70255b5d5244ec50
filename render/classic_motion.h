// Classic motion: the captured classic frame moved toward the next one.
#pragma once

// Forgets the prepared pair of captures and zeroes the statistics.
void ClassicMotionReset(void);
