// A time-attack race on the disc builder's archive entries, installed as
// the round screen and the race load leave them on a builder disc: the
// round-screen image (the HUD's and pause menu's art), the player car's
// model asset and runtime pack (its specification and image), and the
// course's texture pack and runtime pack (the road over the ground). The
// geometry unit starts as the main loop starts it. Scene 11 is run, so the
// race is at scene 12 and frame 0; LeaveBuilderDiscRace undoes it all.
#pragma once

#include "data/asset_install.h"
#include "data/asset_loader.h"
#include "data/car_model.h"
#include "data/host_state_asset.h"
#include "data/track_pack.h"
#include "game/car/car_identity.h"
#include "game/car/car_spec.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/track/track_model.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/game/gpu/oval_race.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/showroom_builder.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace zvgame {

enum { kDiscRaceRoundImage = 85 }; // the round screen's image outside the grand prix

inline ::testing::AssertionResult EnterBuilderDiscRace(int32_t car, int32_t course)
{
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    InitGeom();
    // Installed assets are used in place: they live as long as the program.
    static std::vector<uint8_t> s_round, s_model, s_runtime, s_textures, s_track;
    const int32_t variant = GetCarAssetIndex(car, 0);
    const int32_t textures = AssetCourseTexturePack(AssetCourseValue(0, course), 0);
    if (variant < 0 || textures < 0) {
        return ::testing::AssertionFailure() << "no archive entries for car " << car << " on course " << course;
    }
    s_round = AssetBuildArchiveEntry(kDiscRaceRoundImage);
    s_model = AssetBuildArchiveEntry(kAssetShowroomCarModelFirst + 2 * variant);
    s_runtime = AssetBuildArchiveEntry(kAssetShowroomCarModelFirst + 1 + 2 * variant);
    s_textures = AssetBuildArchiveEntry(textures);
    s_track = AssetBuildArchiveEntry(textures + 1);
    CarRuntimePack pack;
    if (!UploadImageAsset(s_round.data(), s_round.size()) ||
        !InstallCarModelAsset(s_model.data(), s_model.size(), 0, -1, kModelOwnerUnknown) ||
        !CarRuntimePackOpen(s_runtime.data(), s_runtime.size(), &pack) ||
        !UploadImageAsset(pack.images, pack.imageSize) ||
        !InstallTrackTextureAssetPack(s_textures.data(), s_textures.size()) ||
        InstallTrackRuntimeAssetPack(s_track.data(), s_track.size(), textures + 1, 1) != 1) {
        return ::testing::AssertionFailure() << "an archive entry was refused";
    }
    SelectCarModelSlot(0);
    g_GrandPrixClass = 0;
    g_PlayerCarIndex = car;
    return EnterTimeAttackRace(pack.specification, AssetCourseValue(0, course));
}

inline void LeaveBuilderDiscRace(void)
{
    EndFrame();
    UninstallTrackData();
    ClearCarModelSlot(0);
    g_TrackTextureShadow = nullptr;
    g_AssetLoadCursor = nullptr;
    g_CarSpec = nullptr;
    Tesk_GteResetForTests();
}

} // namespace zvgame
