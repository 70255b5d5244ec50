// The oval's camera image: three lists (forward races, reverse races,
// outside races) of the same seven cameras spread round the lap, using all
// six modes, two path cameras in a row among them.
#pragma once

#include "tools/asset_builder/track_oval_builder.h"

#include <stdint.h>
#include <vector>

enum {
    kOvalCameraCount = 7,
    kOvalCameraListBytes = 36 * (kOvalCameraCount + 1), // the cameras and the end record
};

// Mode and section of camera i of every list.
struct TrackOvalCameraPlan {
    int32_t mode;
    int32_t section;
};
extern const TrackOvalCameraPlan k_TrackOvalCameraPlan[kOvalCameraCount];

// Needs the built road's lap length; the records stand beside the centre
// line at their sections.
std::vector<uint8_t> TrackOvalBuildCameras(const TrackOvalSpec &spec, const TrackOvalBuilt &built);
