// The scene info text of a dump or marker: the capture's header, camera
// and draws, the track texture swap's state, and the prepared world's
// moving course objects and camera.
#include "modern/modern_diagnostics.h"
#include "modern/modern_native_gpu.h"

#include "game/track/environment.h"
#include "game/track/track_texture_swap.h"
#include "render/frame_capture.h"
#include "render/game_render_world.h"
#include "render/render_view.h"

// Draws beyond the first 64 are counted in the header but not listed.
enum : int32_t {
    kSceneInfoDraws = 64,
    kGeometryTranslation = 5, // control registers 5..7: the translation
};

// The track texture fields come from globals, not the capture, so they show the state at writing
// time. Draws and terrain are each clamped to a bound before listing.
static void WriteCaptureInfo(FILE *file, const CaptureSnapshot *c, int32_t width, int32_t height, int32_t fps,
                             int32_t modernImage, float logicalWidth)
{
    const GteMatrix &v = c->cameraMatrix;
    fprintf(file,
            "frame=%u scene=%d timer=%d displayHeight=%d\nmodernImage=%d target=%dx%d logicalW=%.1f fps=%d\n"
            "camera pos=%d,%d,%d\nview=[%d %d %d / %d %d %d / %d %d %d] t=%d,%d,%d\n"
            "trackTextures wanted=%d cursor=%d target=%d envMode4=%d\ndraws=%d terrain=%d faces=%d packets=%d\n",
            c->frame, c->scene, c->timer, c->displayHeight, modernImage, width, height, (double)logicalWidth, fps,
            c->camera[0], c->camera[1], c->camera[2], v.m[0][0], v.m[0][1], v.m[0][2], v.m[1][0], v.m[1][1],
            v.m[1][2], v.m[2][0], v.m[2][1], v.m[2][2], v.t[0], v.t[1], v.t[2], g_TrackTexturePageWanted,
            g_TrackTextureCursorRow, g_TrackTextureTargetRow, g_IsEnvironmentMode4, c->drawCount, c->terrainCount,
            c->faceCount, c->packetCount);
    // For example, drawCount=100 still prints 100 in the header but lists only draw[0] through
    // draw[63].
    const int32_t draws = c->drawCount < kSceneInfoDraws ? c->drawCount : kSceneInfoDraws;
    for (int32_t i = 0; i < draws; i++) {
        const CaptureDraw &d = c->draws[i];
        // t reads three consecutive entries, control[5], [6] and [7].
        const int32_t *t = &d.geometry.control[kGeometryTranslation];
        fprintf(file, "draw[%d] kind=%d model=%d mirror=%d table=%d otBase=%d shift=%d trans=%d,%d,%d\n", i, d.mode,
                d.modelId, d.mirror, d.table, d.otIndex, d.depthShift, t[0], t[1], t[2]);
    }
    // Clamped to the capture's array bound, so a larger count never reads past the array.
    const int32_t terrain = c->terrainCount < kCaptureMaxTerrain ? c->terrainCount : kCaptureMaxTerrain;
    for (int32_t i = 0; i < terrain; i++) {
        const CaptureTerrain &r = c->terrain[i];
        // Only the low bit of the flags is shown as mirror.
        const int32_t mirror = r.flags & 1;
        // Cell 0 is printed only when the entry has cells; otherwise the line says none.
        if (r.cellCount > 0) {
            const TerrainCellDraw &cell = r.cells[0];
            fprintf(file, "terrain[%d] mirror=%d cells=%d shift=%d cell0=%d,%d,%d#%d\n", i, mirror, r.cellCount,
                    r.depthShift, cell.x, cell.y, cell.z, (int32_t)cell.model);
        } else {
            fprintf(file, "terrain[%d] mirror=%d cells=0 shift=%d cell0=none\n", i, mirror, r.depthShift);
        }
    }
}

// Matches only course instances whose id has kRenderIdMovingObject in its upper 16 bits. The lower
// 16 bits may hold anything.
static bool MovingCourseObject(const RenderInstance &instance)
{
    return instance.kind == kAssetKindCourse && (instance.id & 0xFFFF0000u) == kRenderIdMovingObject;
}

// Each moving object is printed first, then one summary line with the total and moving counts,
// then the camera line if the world has a camera.
static void WriteWorldInfo(FILE *file, const RenderWorld *world)
{
    uint32_t dynamic = 0;
    for (uint32_t i = 0; i < world->instanceCount; i++) {
        const RenderInstance &n = world->instances[i];
        if (!MovingCourseObject(n)) {
            continue;
        }
        const RenderVec3 &p = n.current.position;
        // i is the index among all instances, not among the moving ones, so the printed indices
        // can have gaps.
        fprintf(file, "nativeDynamic[%u] entity=%x mesh=%u variant=%u pass=%d flags=%x pos=%.1f,%.1f,%.1f\n", i,
                n.id, n.subId, n.textureMode, (int32_t)n.pass, n.renderFlags, (double)p.x, (double)p.y, (double)p.z);
        dynamic++;
    }
    fprintf(file, "nativeWorld frame=%llu instances=%u dynamic=%u\n", (unsigned long long)world->frame,
            world->instanceCount, dynamic);
    // A world without a camera ends after the summary line.
    if (!world->hasCamera) {
        return;
    }
    const RenderCamera &c = world->camera;
    // %.9g below keeps enough digits to reproduce each float exactly.
    float q[4];
    ModernCameraOrientation(&c, q);
    fprintf(file, "nativeCamera pos=%.9g,%.9g,%.9g orientation=%.9g,%.9g,%.9g,%.9g near=%.9g far=%.9g fov=%.9g\n",
            (double)c.transform.position.x, (double)c.transform.position.y, (double)c.transform.position.z,
            (double)q[0], (double)q[1], (double)q[2], (double)q[3], (double)c.near, (double)c.far,
            (double)c.fovDegrees);
}

// A stored quaternion is copied as-is. Otherwise one is derived from the transform's nine rotation
// values through SceneQuaternion.
void ModernCameraOrientation(const RenderCamera *camera, float quaternion[4])
{
    const RenderTransform &t = camera->transform;
    if (t.hasQuaternion) {
        for (int i = 0; i < 4; i++) {
            quaternion[i] = t.quaternion[i];
        }
        return;
    }
    float rows[9];
    RenderTransformRows(&t, rows);
    SceneQuaternion(rows, quaternion);
}

// Returns 0 if the stream's error flag is set. That flag also covers errors from writes made
// before this call.
int ModernWriteSceneInfoWorld(FILE *file, const CaptureSnapshot *capture, int32_t width, int32_t height,
                              int32_t fps, int32_t modernImage, float logicalWidth, const RenderWorld *world)
{
    WriteCaptureInfo(file, capture, width, height, fps, modernImage, logicalWidth);
    // A missing world still gets a line, so a dump always has a nativeWorld entry.
    if (world == nullptr) {
        fprintf(file, "nativeWorld unavailable\n");
    } else {
        WriteWorldInfo(file, world);
    }
    return ferror(file) ? 0 : 1;
}

// Uses whatever world the native GPU path has prepared, which may be null.
int WriteSceneInfo(FILE *file, const CaptureSnapshot *capture, int32_t width, int32_t height, int32_t fps,
                   int32_t modernImage, float logicalWidth)
{
    return ModernWriteSceneInfoWorld(file, capture, width, height, fps, modernImage, logicalWidth,
                                     ModernNativeGpuPreparedWorld());
}
