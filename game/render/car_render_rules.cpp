// The small rules car drawing uses to pick distances, level of detail and
// model banks.
#include "game/render/render_state.h"

enum {
    kCarCloseDistance = 3328, // below: assembled part by part
    kCarFarDistance = 9471,   // above: the far model
};

// The model turned half a turn about its own Y axis.
void FlipMatrixXZColumns(GteMatrix *out, const GteMatrix *in)
{
    *out = *in;
    for (int row = 0; row < 3; row++) {
        out->m[row][0] = (int16_t)-in->m[row][0];
        out->m[row][2] = (int16_t)-in->m[row][2];
    }
}

int32_t CarRenderManhattanDistance(int32_t ax, int32_t az, int32_t bx, int32_t bz)
{
    const int64_t dx = (int64_t)ax - bx, dz = (int64_t)az - bz;
    const int64_t sum = (dx < 0 ? -dx : dx) + (dz < 0 ? -dz : dz);
    return sum > INT32_MAX ? INT32_MAX : (int32_t)sum;
}

// 0 not drawn, 1 close, 2 middle, 3 far.
int32_t ClassifyCarRenderRange(int32_t depth, int32_t distance)
{
    if (depth < 0) {
        return 0;
    }
    if (distance < kCarCloseDistance) {
        return 1;
    }
    return distance > kCarFarDistance ? 3 : 2;
}

int32_t ResolveCarModelBank(int32_t base, int32_t offset, int32_t count)
{
    const int64_t bank = (int64_t)base + offset;
    return bank >= 0 && bank < count ? (int32_t)bank : 1;
}
