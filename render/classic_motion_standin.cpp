/*
 * Answers every classic motion call as though no pair were ever prepared: reset and prepare do
 * nothing, coordinates come back untouched with 0, the match count is 0 and the stats are all
 * zero.
 */
#include "render/classic_motion.h"

// Stand-in until classic motion lands: nothing is ever prepared, so nothing
// moves.
void ClassicMotionReset(void)
{
}

void ClassicMotionPrepare(const CaptureSnapshot *previous, const CaptureClassicSource *previousSources,
                          const CaptureSnapshot *current, const CaptureClassicSource *currentSources)
{
    (void)previous;
    (void)previousSources;
    (void)current;
    (void)currentSources;
}

int ClassicMotionCoordinates(int32_t packetIndex, float *xs, float *ys, float t)
{
    (void)packetIndex;
    (void)xs;
    (void)ys;
    (void)t;
    return 0;
}

int32_t ClassicMotionMatchCount(void)
{
    return 0;
}

void ClassicMotionGetStats(ClassicMotionStats *out)
{
    *out = ClassicMotionStats{};
}
