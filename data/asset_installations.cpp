// Installations whose memory a load has written over: the registries must
// not keep pointing there, whatever the new asset turns out to be.
#include "data/asset_install.h"
#include "data/car_model.h"
#include "game/track/env_script.h"
#include "game/track/track_cameras.h"
#include "game/track/track_events.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"

#include <string.h>

static int PointsInto(const void *pointer, const uint8_t *start, uint64_t size)
{
    const uintptr_t at = (uintptr_t)pointer;
    return pointer != nullptr && at >= (uintptr_t)start && at - (uintptr_t)start < size;
}

void ClearInstallationsIn(const uint8_t *start, uint64_t size)
{
    if (start == nullptr || size == 0) {
        return;
    }
    for (int32_t slot = 0; slot < kModelBankSlots; slot++) {
        const ModelBank &bank = g_ModelBanks[slot];
        int hit = PointsInto(bank.vertices, start, size) || PointsInto(bank.normals, start, size);
        for (int32_t i = 0; i < bank.count && !hit; i++) {
            hit = PointsInto(bank.models[i], start, size);
        }
        if (hit) {
            ClearModelBank(slot);
        }
    }
    for (int32_t i = 0; i < g_CourseModelCount; i++) {
        if (PointsInto(g_NativeCourseModels[i].vertices, start, size) ||
            PointsInto(g_NativeCourseModels[i].faces, start, size)) {
            memset(g_NativeCourseModels, 0, sizeof(g_NativeCourseModels));
            g_CourseModelCount = 0;
            g_CourseModelOwner = kModelOwnerUnknown;
            break;
        }
    }
    // The installed track's road, events, cameras and script are read in
    // place, so a load over any of them takes the whole track away.
    if (PointsInto(g_TrackPoints, start, size) || PointsInto(g_TrackEventData, start, size) ||
        PointsInto(g_TrackCameras, start, size) || PointsInto(g_EnvScriptCues, start, size)) {
        UninstallTrackData();
    }
    if (PointsInto(g_TrackTextureShadow, start, size)) {
        g_TrackTextureShadow = nullptr;
    }
    for (int32_t slot = 0; slot < kCarModelSlots; slot++) {
        const CarModelAsset *record = g_CarModelSlots[slot];
        if (record != nullptr &&
            (PointsInto(FindSerializedCarModelAsset(record), start, size) ||
             PointsInto(record->modelBank, start, size) || PointsInto(record->image, start, size))) {
            ClearCarModelSlot(slot);
        }
    }
}
