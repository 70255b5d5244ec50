#include "game/car/car_identity.h"

const int32_t g_CarModelBaseIndex[kCarIdentityCount] = {0, 4, 7, 9, 14, 18, 21, 23, 26, 28, 29, 30, 31};

int32_t CarModelVariantCount(int32_t car)
{
    if (car < 0 || car >= kCarIdentityCount) {
        return 0;
    }
    int32_t next = car + 1 < kCarIdentityCount ? g_CarModelBaseIndex[car + 1] : kCarModelAssetCount;
    return next - g_CarModelBaseIndex[car];
}
