#include "game/track/track_points.h"

const TrackPoint *g_TrackPoints;
int32_t g_TrackPointCount;
