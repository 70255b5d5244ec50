// The route cursor. It trusts nothing it is given: the cursor, the counts
// and every segment length the reader answers are checked before use, and
// the cursor is written back only when the whole step succeeded.
#include "port/debug_route.h"

#include "game/math/int_wrap.h"

#include <stddef.h>

enum {
    kRouteMaxPoints = 65535,
    kRouteMaxSegment = 65535,
    kRouteMaxOffset = 65535,
    kRouteMaxSpeed = 100000,
    kRouteMaxDivisor = 1000,
    kRouteTurn = 4096,
    kRouteHalfTurn = 2048,
    kRouteAngleMask = 4095,
    // The car's heading turns the other way from the track's and starts a
    // quarter turn off; driving toward decreasing indices adds a half turn.
    kRouteForwardHeadingBase = 1024,
    kRouteBackwardHeadingBase = 3072,
};

static int RouteCursorValid(const DebugRoute *route, int32_t pointCount, int32_t direction, int32_t speed,
                            int32_t divisor)
{
    return pointCount >= 2 && pointCount <= kRouteMaxPoints && route->pointIndex >= 0 &&
           route->pointIndex < pointCount && (direction == 1 || direction == -1) && divisor >= 1 &&
           divisor <= kRouteMaxDivisor && speed >= 0 && speed <= kRouteMaxSpeed && route->offset >= 0 &&
           route->offset <= kRouteMaxOffset && route->pointsPassed >= 0 && route->pointsPassed < pointCount &&
           route->remainder >= 0 && route->remainder < divisor;
}

// a + (b - a) x t / n, truncating toward zero, in the 32-bit result the
// game's registers would hold.
static int32_t RouteLerp(int32_t a, int32_t b, int32_t t, int32_t n)
{
    return IntWrap32((int64_t)a + ((int64_t)b - a) * t / n);
}

int DebugRouteAdvance(DebugRoute *route, int32_t pointCount, int32_t direction, int32_t speed, int32_t divisor,
                      DebugRoutePointReader reader, const void *data, DebugRoutePose *pose)
{
    if (route == nullptr || reader == nullptr || pose == nullptr ||
        !RouteCursorValid(route, pointCount, direction, speed, divisor)) {
        return 0;
    }
    DebugRoute r = *route;
    const int32_t t = r.remainder + speed;
    r.remainder = t % divisor;
    const int32_t step = t / divisor;
    r.offset += step;
    r.distance += (uint64_t)step;

    DebugRoutePoint p;
    DebugRoutePoint q;
    int32_t length;
    for (;;) {
        const int32_t next = IntModNonNeg((int64_t)r.pointIndex + direction, pointCount);
        reader(data, r.pointIndex, &p);
        reader(data, next, &q);
        length = direction == 1 ? p.segmentLength : q.segmentLength;
        if (length < 1 || length > kRouteMaxSegment) {
            return 0;
        }
        if (r.offset < length) {
            break;
        }
        r.pointIndex = next;
        r.offset -= length;
        r.pointsPassed++;
        if (r.pointsPassed == pointCount) {
            r.laps = IntWrap32((int64_t)r.laps + 1);
            r.pointsPassed = 0;
        }
    }

    const int32_t ph = p.heading & kRouteAngleMask;
    const int32_t qh = q.heading & kRouteAngleMask;
    const int32_t dh = IntModNonNeg((int64_t)qh - ph + kRouteHalfTurn, kRouteTurn) - kRouteHalfTurn;
    const int32_t h = RouteLerp(ph, ph + dh, r.offset, length);
    const int32_t base = direction == 1 ? kRouteForwardHeadingBase : kRouteBackwardHeadingBase;
    pose->x = RouteLerp(p.x, q.x, r.offset, length);
    pose->z = RouteLerp(p.z, q.z, r.offset, length);
    pose->heading = IntModNonNeg((int64_t)base - h, kRouteTurn);
    *route = r;
    return 1;
}
