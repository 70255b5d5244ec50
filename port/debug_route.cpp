#include "port/debug_route.h"

// Stand-in until the route lands.
int DebugRouteAdvance(DebugRoute *route, int32_t pointCount, int32_t direction, int32_t speed, int32_t divisor,
                      DebugRoutePointReader reader, const void *data, DebugRoutePose *pose)
{
    (void)route;
    (void)pointCount;
    (void)direction;
    (void)speed;
    (void)divisor;
    (void)reader;
    (void)data;
    (void)pose;
    return 0;
}
