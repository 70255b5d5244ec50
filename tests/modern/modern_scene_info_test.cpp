// The scene info text of a small capture and a tiny world (one moving
// course object, one terrain cell, a camera), every line worked by hand.
#include "game/track/environment.h"
#include "game/track/track_texture_swap.h"
#include "modern/modern_diagnostics.h"
#include "render/frame_capture.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>

namespace {

// The capture: one model draw and two terrain records.
std::unique_ptr<CaptureSnapshot> SmallCapture(void)
{
    // Each field gets a distinct value so that it can be found in kCaptureLines; for example,
    // camera 100,-200,300 becomes "camera pos=100,-200,300".
    auto c = std::make_unique<CaptureSnapshot>();
    c->frame = 42;
    c->scene = 11;
    c->timer = 7;
    c->displayHeight = 240;
    c->camera[0] = 100;
    c->camera[1] = -200;
    c->camera[2] = 300;
    // The chained assignment sets all three diagonal entries. m[2][0] = -5 prints as the first
    // entry of the third group, "-5 0 4096", so the view matrix is written row by row.
    c->cameraMatrix.m[0][0] = c->cameraMatrix.m[1][1] = c->cameraMatrix.m[2][2] = 4096;
    c->cameraMatrix.m[2][0] = -5;
    c->cameraMatrix.t[0] = 1;
    c->cameraMatrix.t[1] = 2;
    c->cameraMatrix.t[2] = 3;
    c->drawCount = 1;
    c->draws[0].mode = 1;
    c->draws[0].modelId = 17;
    c->draws[0].table = 1;
    c->draws[0].otIndex = 300;
    c->draws[0].depthShift = 2;
    // These three registers come out, in order, as "trans=10,20,30" on the draw[0] line.
    c->draws[0].geometry.control[5] = 10; // the translation registers
    c->draws[0].geometry.control[6] = 20;
    c->draws[0].geometry.control[7] = 30;
    // Only terrain[0] gets cells. terrain[1] keeps a cell count of 0 and flags of 0, so it prints
    // "cells=0" and "cell0=none", and flags=1 on terrain[0] prints as "mirror=1".
    c->terrainCount = 2;
    c->terrain[0].flags = 1;
    c->terrain[0].depthShift = 3;
    c->terrain[0].cellCount = 2;
    // The four values print as "cell0=5,6,7#9", with the fourth after the '#'.
    c->terrain[0].cells[0] = TerrainCellDraw{5, 6, 7, 9};
    c->terrain[1].depthShift = 1;
    c->faceCount = 12;
    c->packetCount = 34;
    return c;
}

// Writes the scene info into a memory stream and returns its bytes. open_memstream only settles
// data and size at fclose, so the string is built after the stream is closed, and the buffer is
// freed with free.
std::string Text(const CaptureSnapshot *capture, const RenderWorld *world)
{
    char *data = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&data, &size);
    EXPECT_NE(file, nullptr);
    // The arguments 320, 240, 60, 1 and 426.6667f show up as "target=320x240", "fps=60",
    // "modernImage=1" and "logicalW=426.7", the width rounded to one decimal. A result of 1 means
    // the write succeeded.
    EXPECT_EQ(ModernWriteSceneInfoWorld(file, capture, 320, 240, 60, 1, 426.6667f, world), 1);
    fclose(file);
    std::string text(data, size);
    free(data);
    return text;
}

// The trackTextures line comes from the globals that SetUp sets, not from the capture, and nothing
// is printed for draw or terrain slots past their counts.
const char *const kCaptureLines = "frame=42 scene=11 timer=7 displayHeight=240\n"
                                  "modernImage=1 target=320x240 logicalW=426.7 fps=60\n"
                                  "camera pos=100,-200,300\n"
                                  "view=[4096 0 0 / 0 4096 0 / -5 0 4096] t=1,2,3\n"
                                  "trackTextures wanted=1 cursor=128 target=256 envMode4=0\n"
                                  "draws=1 terrain=2 faces=12 packets=34\n"
                                  "draw[0] kind=1 model=17 mirror=0 table=1 otBase=300 shift=2 trans=10,20,30\n"
                                  "terrain[0] mirror=1 cells=2 shift=3 cell0=5,6,7#9\n"
                                  "terrain[1] mirror=0 cells=0 shift=1 cell0=none\n";

class ModernSceneInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These values reappear as "wanted=1 cursor=128 target=256 envMode4=0" in kCaptureLines.
        g_TrackTexturePageWanted = 1;
        g_TrackTextureCursorRow = 128;
        g_TrackTextureTargetRow = 256;
        g_IsEnvironmentMode4 = 0;
    }
    void TearDown() override
    {
        // Only the three track-texture globals are reset here; the environment flag keeps the 0
        // that SetUp gave it.
        g_TrackTexturePageWanted = 0;
        g_TrackTextureCursorRow = 0;
        g_TrackTextureTargetRow = 0;
    }
};

TEST_F(ModernSceneInfoTest, WithoutAWorldTheCaptureLinesEndWithUnavailable)
{
    const auto capture = SmallCapture();
    // With a null world the capture lines are followed by one "nativeWorld unavailable" line.
    EXPECT_EQ(Text(capture.get(), nullptr), std::string(kCaptureLines) + "nativeWorld unavailable\n");
}

TEST_F(ModernSceneInfoTest, TheWorldsMovingObjectsAndCameraFollow)
{
    const auto capture = SmallCapture();
    RenderInstance instances[2] = {};
    // A terrain cell, not listed, then the cube: moving object 2.
    instances[0].id = kRenderIdTerrainCell + 3;
    instances[0].kind = kAssetKindTerrain;
    instances[1].id = kRenderIdMovingObject + 2;
    instances[1].kind = kAssetKindCourse;
    instances[1].subId = 4;
    instances[1].textureMode = 1;
    instances[1].pass = kRenderPassMain;
    // The expected "flags=22" is this OR as the writer prints it.
    instances[1].renderFlags = kRenderFlagFog | kRenderFlagDecal;
    instances[1].current.position = RenderVec3{1.0f, -2.0f, 3.5f};
    RenderWorld world = {};
    // In the expected text, instance index 1 gives nativeDynamic[1], the moving-object id gives
    // entity=30002, subId gives mesh=4, textureMode gives variant=1, and the main pass gives
    // pass=0. "dynamic=1" counts only the moving object, so the terrain cell is counted in
    // instances=2 but not listed.
    world.frame = 99;
    world.instances = instances;
    world.instanceCapacity = 2;
    world.instanceCount = 2;
    world.hasCamera = 1;
    world.camera.transform.position = RenderVec3{1, 2, 3};
    world.camera.transform.hasQuaternion = 1;
    // Quaternion index 1 and index 3 land second and fourth in "orientation=0,0.5,0,0.75".
    world.camera.transform.quaternion[1] = 0.5f;
    world.camera.transform.quaternion[3] = 0.75f;
    world.camera.near = 0.5f;
    world.camera.far = 1000.0f;
    world.camera.fovDegrees = 60.0f;
    const std::string worldLines = "nativeDynamic[1] entity=30002 mesh=4 variant=1 pass=0 flags=22 pos=1.0,-2.0,3.5\n"
                                   "nativeWorld frame=99 instances=2 dynamic=1\n";
    EXPECT_EQ(Text(capture.get(), &world),
              kCaptureLines + worldLines +
                  "nativeCamera pos=1,2,3 orientation=0,0.5,0,0.75 near=0.5 far=1000 fov=60\n");
    // Without a quaternion the Euler angles, here none: no turn at all.
    world.camera.transform.hasQuaternion = 0;
    EXPECT_EQ(Text(capture.get(), &world),
              kCaptureLines + worldLines + "nativeCamera pos=1,2,3 orientation=0,0,0,1 near=0.5 far=1000 fov=60\n");
    // Without a camera the nativeCamera line is left out entirely, and the other world lines stay
    // the same.
    world.hasCamera = 0;
    EXPECT_EQ(Text(capture.get(), &world), kCaptureLines + worldLines);
}

TEST_F(ModernSceneInfoTest, ListsAtMost64Draws)
{
    auto capture = SmallCapture();
    // The count is raised to 70, but the listing stops after 64 draws, the last being draw[63].
    capture->drawCount = 70;
    const std::string text = Text(capture.get(), nullptr);
    size_t draws = 0;
    // Each listed draw starts its own line with "draw[", so counting "\ndraw[" counts draw lines
    // and nothing else.
    for (size_t at = text.find("\ndraw["); at != std::string::npos; at = text.find("\ndraw[", at + 1)) {
        draws++;
    }
    EXPECT_EQ(draws, 64u);
    EXPECT_NE(text.find("\ndraw[63] "), std::string::npos);
}

} // namespace
