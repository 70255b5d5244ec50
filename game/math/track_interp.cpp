// The installed track's centre line between two points.
#include "game/math/game_math.h"
#include "game/track/track_points.h"

static int HasTrack(void)
{
    return g_TrackPoints != nullptr && g_TrackPointCount > 0;
}

// A point index as the game's 32-bit arithmetic leaves it (i ± 1 or 2 taken
// in 64 bits and cut to the low 32), wrapped into 0..count-1.
static int32_t WrapIndex(int64_t i)
{
    const int32_t index = (int32_t)(uint32_t)i;
    int32_t wrapped = index % g_TrackPointCount;
    return wrapped < 0 ? wrapped + g_TrackPointCount : wrapped;
}

int32_t InterpolateTrackAngle(int32_t i, int32_t f)
{
    if (!HasTrack()) {
        return 0;
    }
    const TrackPoint p = TrackPointAt(WrapIndex(i));
    const TrackPoint q = TrackPointAt(WrapIndex((int64_t)i + 1));
    return BlendAngle(p.heading, q.heading, f);
}

int32_t SmoothTrackAngle(int32_t i, int32_t f)
{
    const int32_t mid = InterpolateTrackAngle(i, f);
    const int32_t behind = InterpolateTrackAngle((int32_t)(uint32_t)((int64_t)i - 2), f);
    const int32_t ahead = InterpolateTrackAngle((int32_t)(uint32_t)((int64_t)i + 2), f);
    return BlendAngle(BlendAngle(mid, behind, 512), BlendAngle(mid, ahead, 512), 512);
}

// (a × g + b × f) / divisor with the sum kept to 32 bits.
static int32_t Blend32(int32_t a, int32_t b, int32_t g, int32_t f, int32_t divisor)
{
    const int32_t sum = (int32_t)(uint32_t)((int64_t)a * g + (int64_t)b * f);
    return sum / divisor;
}

void InterpolateTrackPoint(int32_t i, GteVector *out, int32_t f)
{
    if (out == nullptr) {
        return;
    }
    if (!HasTrack()) {
        out->x = out->y = out->z = 0;
        return;
    }
    const TrackPoint p = TrackPointAt(WrapIndex(i));
    const TrackPoint q = TrackPointAt(WrapIndex((int64_t)i + 1));
    const int32_t g = (int32_t)(uint32_t)(1024 - (int64_t)f);
    out->x = Blend32(p.x, q.x, g, f, 1024);
    out->y = Blend32(p.y, q.y, g, f, 2048);
    out->z = Blend32(p.z, q.z, g, f, 1024);
}
