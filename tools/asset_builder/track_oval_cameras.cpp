#include "tools/asset_builder/track_oval_cameras.h"

#include "data/le_read.h"

#include <math.h>
#include <stddef.h>

const TrackOvalCameraPlan k_TrackOvalCameraPlan[kOvalCameraCount] = {
    {2, 0},  // fixed node
    {3, 6},  // path
    {3, 12}, // path again: the second continues from the first
    {4, 18}, // sliding node
    {5, 24}, // orbit
    {0, 30}, // in-car
    {1, 36}, // chase
};

namespace {

void Put(std::vector<uint8_t> &bytes, size_t at, int32_t value)
{
    LeWrite32(bytes.data() + at, (uint32_t)value);
}

// A point beside the centre line at the middle of a section (sections count
// the forward lap from the line at point startIndex + 1, toward lower
// indices), lateral units to the left of increasing indices and raised.
void Beside(const TrackOvalSpec &spec, const TrackOvalBuilt &built, double section, double along, int32_t lateral,
            int32_t rise, int32_t out[3])
{
    double line = 0;
    for (int32_t k = 0; k <= spec.startIndex; k++) {
        line += k < spec.straightPoints || (k >= spec.straightPoints + spec.arcPoints &&
                                            k < 2 * spec.straightPoints + spec.arcPoints)
                    ? built.straightSegmentLength
                    : built.arcSegmentLength;
    }
    const double distance = line - (section * 256 + 128) + along;
    const TrackOvalPlace place = TrackOvalCentreLine(spec, built, distance);
    const double h = place.heading * 2 * 3.14159265358979323846 / 4096;
    out[0] = (int32_t)lround(place.x - sin(h) * lateral);
    out[1] = -rise;
    out[2] = (int32_t)lround(place.z + cos(h) * lateral);
}

void PutCamera(std::vector<uint8_t> &bytes, size_t at, const TrackOvalSpec &spec, const TrackOvalBuilt &built,
               const TrackOvalCameraPlan &plan, int32_t which)
{
    int32_t a[3] = {}, b[3] = {};
    switch (plan.mode) {
    case 2: // 600 outside, 300 up; half way to a point 30 above the car's pivot
        Beside(spec, built, plan.section, 0, -600, 300, a);
        for (int k = 0; k < 3; k++) {
            Put(bytes, at + 4 * (size_t)k, a[k]);
        }
        Put(bytes, at + 12, 5000);
        Put(bytes, at + 16, 0);
        Put(bytes, at + 20, -30);
        Put(bytes, at + 24, 0);
        break;
    case 3: { // pitch, yaw, roll; distance; pivot offset; duration
        const int32_t k_Paths[2][8] = {{100, 512, 0, 400, 0, -40, 0, 30}, {200, 3584, 64, 600, 20, -60, 10, 45}};
        for (int k = 0; k < 8; k++) {
            Put(bytes, at + (k < 3 ? 4 * (size_t)k : 12 + 4 * (size_t)(k - 3)), k_Paths[which & 1][k]);
        }
        break;
    }
    case 4: // from 500 before to 500 after the section, 400 outside, 200 up
        Beside(spec, built, plan.section, 500, -400, 200, a);
        Beside(spec, built, plan.section, -500, -400, 200, b);
        for (int k = 0; k < 3; k++) {
            Put(bytes, at + 4 * (size_t)k, a[k]);
            Put(bytes, at + 16 + 4 * (size_t)k, b[k]);
        }
        Put(bytes, at + 12, -20);
        Put(bytes, at + 28, 60);
        break;
    default: // in-car, chase and orbit read nothing of their record
        break;
    }
    LeWrite16(bytes.data() + at + 32, (uint32_t)plan.mode);
    LeWrite16(bytes.data() + at + 34, (uint32_t)plan.section);
}

} // namespace

std::vector<uint8_t> TrackOvalBuildCameras(const TrackOvalSpec &spec, const TrackOvalBuilt &built)
{
    std::vector<uint8_t> cameras(12 + 3 * (size_t)kOvalCameraListBytes);
    for (int32_t list = 0; list < 3; list++) {
        const size_t at = 12 + (size_t)kOvalCameraListBytes * (size_t)list;
        Put(cameras, 4 * (size_t)list, (int32_t)at);
        int32_t paths = 0;
        for (int32_t i = 0; i < kOvalCameraCount; i++) {
            const TrackOvalCameraPlan &plan = k_TrackOvalCameraPlan[i];
            PutCamera(cameras, at + 36 * (size_t)i, spec, built, plan, plan.mode == 3 ? paths++ : 0);
        }
        LeWrite16(cameras.data() + at + 36 * kOvalCameraCount + 34, 0xFFFF);
    }
    return cameras;
}
