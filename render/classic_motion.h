// Classic motion: the captured classic frame moved toward the next one.
#pragma once

#include <stdint.h>

struct CaptureSnapshot;
struct CaptureClassicSource;

struct ClassicMotionStats {
    int32_t polygons, candidates, moving, coursePolygons, courseMoving, faceParents;
};

// Forgets the prepared pair of captures and zeroes the statistics.
void ClassicMotionReset(void);
// The tables for moving the previous capture toward the current one.
void ClassicMotionPrepare(const CaptureSnapshot *previous, const CaptureClassicSource *previousSources,
                          const CaptureSnapshot *current, const CaptureClassicSource *currentSources);
// The screen coordinates of the previous capture's packet moved toward the
// current one by the fraction t: 1 moved, 0 stays.
int ClassicMotionCoordinates(int32_t packetIndex, float *xs, float *ys, float t);
int32_t ClassicMotionMatchCount(void);
void ClassicMotionGetStats(ClassicMotionStats *out);
