// The uniform blocks of the native draw sets, filled from the prepared
// world: the camera (rows of the world-to-view rotation, projection terms,
// fog), a resident local draw's placement, a span's instance constants, a
// material with the lamp patches of its car, the scene light with the
// spot lights the camera may see, the sky colours and the lamp glows.
#include "modern/material_word.h"
#include "modern/native_draw_rules.h"

#include "modern/render_material.h"
#include "render/car_lights.h"

#include <math.h>
#include <string.h>

static const float kDecalLift = 2.0f;              // units along the placed normal
static const float kLampTextureSide = 256.0f;      // lamp rectangles are in texels of this side
static const float kSkyConsoleLines = 240.0f;      // the console screen the sky grid is measured on
static const float kGlowNearest = 1.0f;            // a lamp this near gives no glow
static const float kGlowFacingMin = 0.1f;          // nor one seen from this far behind
static const float kGlowForward = 3.0f;            // the glow sits this far in front of the lamp
// Glow size grows by this much per unit of distance, then is clamped to the minimum and maximum.
// At distance 200 it is 8.
static const float kGlowSizePerDistance = 0.04f;
static const float kGlowSizeMin = 6.0f, kGlowSizeMax = 12.0f;
static const float kGlowStrength = 0.65f;

static void Set4(float out[4], float x, float y, float z, float w)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

// The w argument fills the fourth lane, letting a flag or scalar travel beside a vector.
static void SetVec(float out[4], const RenderVec3 &v, float w)
{
    Set4(out, v.x, v.y, v.z, w);
}

void ModernNativeRotate(RenderVec3 *out, const RenderVec3 *v, const RenderTransform *transform)
{
    // The prepared view of a camera at the origin is exactly the rotation
    // the CPU culling uses.
    RenderCamera camera = {};
    // Clearing the position makes the result depend on the transform's orientation alone, so it
    // turns directions as well as offsets.
    camera.transform = *transform;
    camera.transform.position = RenderVec3{0.0f, 0.0f, 0.0f};
    RenderPreparedView view;
    RenderPrepareView(&view, &camera, 1.0f);
    RenderWorldToViewPrepared(&view, v, out);
}

int ModernNativeBuildCamera(const RenderCamera *camera, NativeCamera *out, float aspect, int32_t cpuFog)
{
    // The block is zeroed first, so on failure it stays empty, and fogRange stays zero unless the
    // range test below passes.
    memset(out, 0, sizeof(*out));
    float sx = 0.0f, sy = 0.0f, a = 0.0f, b = 0.0f;
    if (!RenderPerspectiveScales(camera, &sx, &sy, aspect) || !RenderPerspectiveDepthTerms(camera, &a, &b)) {
        return 0;
    }
    SetVec(out->position, camera->transform.position, 0.0f);
    const RenderVec3 axes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    float *rows[3] = {out->viewRow0, out->viewRow1, out->viewRow2};
    // Turning each world axis gives one column of the world-to-view rotation, so component i of
    // turned axis j lands in row i, column j.
    for (int32_t column = 0; column < 3; column++) {
        RenderVec3 turned;
        ModernNativeRotate(&turned, &axes[column], &camera->transform);
        rows[0][column] = turned.x;
        rows[1][column] = turned.y;
        rows[2][column] = turned.z;
    }
    Set4(out->projection, sx, sy, a, b);
    // The fog colour's w lane carries cpuFog as 1 or 0.
    SetVec(out->fogColor, camera->fogColor, cpuFog ? 1.0f : 0.0f);
    const float fogNear = camera->fogNear, fogFar = camera->fogFar;
    // Packs near, far, 1/near and 1/near - 1/far. For near 10 and far 50 that is 10, 50, 0.1,
    // 0.08. A NaN, infinite, non-positive or reversed range leaves the lane zero.
    if (isfinite(fogNear) && isfinite(fogFar) && fogNear > 0.0f && fogNear < fogFar) {
        Set4(out->fogRange, fogNear, fogFar, 1.0f / fogNear, 1.0f / fogNear - 1.0f / fogFar);
    }
    return 1;
}

void ModernNativeBuildLocal(const RenderNativeDraw *span, NativeLocal *out)
{
    memset(out, 0, sizeof(*out));
    const RenderTransform &t = span->localTransform;
    float rows[9];
    // The matrix path is taken only when a quaternion is present and converts. Otherwise the Euler
    // path is used, and the chosen mode travels in the position's w lane.
    const int matrix = t.hasQuaternion && RenderQuaternionRows(t.quaternion, rows);
    float fog = 0.0f;
    // The instance's fog flag or an always-fog material forces fog on. A fog-unless-mode material
    // fogs only when the variant's low bit is clear: variant 2 gives 1 and variant 3 gives 0.
    if ((span->instanceFlags & kRenderFlagFog) != 0 || (span->materialFlags & kMaterialWordFogAlways) != 0) {
        fog = 1.0f;
    } else if ((span->materialFlags & kMaterialWordFogUnlessMode) != 0) {
        fog = (float)(1 - (span->variant & 1));
    }
    SetVec(out->positionMode, t.position, (float)(matrix ? kNativePlaceMatrix : kNativePlaceEuler));
    SetVec(out->scaleFog, t.scale, fog);
    if (matrix) {
        Set4(out->rotation0, rows[0], rows[1], rows[2], 0.0f);
        Set4(out->rotation1, rows[3], rows[4], rows[5], 0.0f);
        Set4(out->rotation2, rows[6], rows[7], rows[8], 0.0f);
    } else {
        // The Euler path stores the cosines of the three angles in rotation0 and their sines in
        // rotation1. rotation2 stays zero from the clear above.
        const double x = t.eulerDegrees.x * kRenderDegreesToRadians, y = t.eulerDegrees.y * kRenderDegreesToRadians,
                     z = t.eulerDegrees.z * kRenderDegreesToRadians;
        Set4(out->rotation0, (float)cos(x), (float)cos(y), (float)cos(z), 0.0f);
        Set4(out->rotation1, (float)sin(x), (float)sin(y), (float)sin(z), 0.0f);
    }
    // Written after both branches, this sets rotation0's w lane to the decal lift, or clears it
    // for non-decals.
    out->rotation0[3] = span->decal ? kDecalLift : 0.0f;
}

void ModernNativeBuildInstance(const RenderNativeDraw *span, NativeInstance *out)
{
    const RenderNativeDrawConstants &c = span->constants;
    Set4(out->environmentLight, c.environment[0], c.environment[1], c.environment[2], 0.0f);
    Set4(out->properties, c.lighting, c.shadowReception, c.uvOffset, 0.0f);
}

// A shading of -1 keeps the instance's own lighting, 1 forces lit and 0 forces unlit. The surface
// lanes carry roughness, metallic, the alpha mode as a float, and coat.
void ModernMaterialUniformBuild(const RenderMaterial *material, uint32_t coat, NativeMaterial *out)
{
    memset(out, 0, sizeof(*out));
    memcpy(out->baseColor, material->baseColor, sizeof(out->baseColor));
    float shading = -1.0f; // the instance's own lighting
    if (material->lighting == kMaterialLightingLit) {
        shading = 1.0f;
    } else if (material->lighting == kMaterialLightingUnlit) {
        shading = 0.0f;
    }
    Set4(out->emissiveAndShading, material->emissive[0], material->emissive[1], material->emissive[2], shading);
    Set4(out->surface, material->roughness, material->metallic, (float)material->alphaMode, (float)coat);
}

void ModernMaterialUniformCar(const RenderWorld *world, const RenderNativeDraw *span, NativeMaterial *out)
{
    // Leaves out untouched when there is no world, no instance list, or no lamp source for the
    // span.
    if (world == nullptr || world->instances == nullptr || ModernNativeLampSource(span) == kNativeNoLampSource) {
        return;
    }
    for (uint32_t i = 0; i < world->instanceCount; i++) {
        const RenderInstance &instance = world->instances[i];
        // The first instance matching the span's entity, asset, kind, mesh and pass with part 0
        // supplies the lamp state. No match leaves out as it was.
        if (instance.id == span->sourceEntity && instance.part == 0 && instance.assetId == span->assetKey &&
            instance.kind == span->assetSet && instance.subId == span->mesh && instance.pass == span->pass) {
            ModernMaterialUniformLamps(&instance, (uint32_t)span->material, out);
            return;
        }
    }
}

// Compares level kind, lens shape and rectangle but not material; callers check the material
// separately.
static int SameLampPatch(const CarLamp &a, const CarLamp &b)
{
    return a.levelKind == b.levelKind && a.roundLens == b.roundLens && a.u0 == b.u0 && a.v0 == b.v0 &&
           a.u1 == b.u1 && a.v1 == b.v1;
}

void ModernMaterialUniformLamps(const RenderInstance *instance, uint32_t material, NativeMaterial *out)
{
    const CarLamp *table = nullptr;
    const int32_t count = CarLamps(instance, &table);
    ModernMaterialLampPatches(table, count, &instance->lights, material, out);
}

void ModernMaterialLampPatches(const CarLamp *table, int32_t count, const CarLightState *lights, uint32_t material,
                               NativeMaterial *out)
{
    uint32_t patches = 0;
    // Stops once kNativeLampPatches patches are filled; a negative count adds none. Only the slots
    // it fills are written.
    for (int32_t i = 0; i < count && patches < kNativeLampPatches; i++) {
        const CarLamp &lamp = table[i];
        // A lamp without a rectangle lights the road only.
        if (lamp.material != material || lamp.u0 == lamp.u1 || lamp.v0 == lamp.v1) {
            continue;
        }
        // An earlier lamp of this material with the same patch was already added or skipped, so a
        // rectangle is never emitted twice.
        int repeated = 0;
        for (int32_t j = 0; j < i && !repeated; j++) {
            repeated = table[j].material == material && SameLampPatch(table[j], lamp);
        }
        if (repeated) {
            continue;
        }
        const float level = CarLampIntensity(lights, lamp.levelKind);
        NativeLampPatch &patch = out->lamps[patches++];
        // Rectangles are converted from 256-texel coordinates to fractions, so a u0 of 64 becomes
        // 0.25.
        Set4(patch.bounds, lamp.u0 / kLampTextureSide, lamp.v0 / kLampTextureSide, lamp.u1 / kLampTextureSide,
             lamp.v1 / kLampTextureSide);
        // Headlights emit near white scaled by the lamp level. Other lamps emit red, so level 1
        // gives 2.5, 0.025, 0.01. The w lane holds the round-lens flag.
        if (lamp.levelKind == kCarLampHeadlight) {
            Set4(patch.emission, 2.5f * level, 2.35f * level, 2.0f * level, (float)lamp.roundLens);
        } else {
            Set4(patch.emission, 2.5f * level, 0.025f * level, 0.01f * level, (float)lamp.roundLens);
        }
    }
}

void ModernNativeBuildSceneLight(const RenderWorld *world, const RenderCamera *camera, float aspect,
                                 const RenderShadowCascades *cascades, int32_t tile, NativeSceneLight *out)
{
    memset(out, 0, sizeof(*out));
    SetVec(out->direction, world->light.direction, 0.0f);
    SetVec(out->ambient, world->light.ambient, 0.0f);
    SetVec(out->diffuse, world->light.diffuse, 0.0f);
    SetVec(out->skyTop, camera->skyTop, 0.0f);
    SetVec(out->skyHorizon, camera->skyHorizon, 0.0f);
    SetVec(out->skyBottom, camera->skyBottom, 0.0f);
    // Shadow data is filled only with cascades and a positive tile; otherwise the zeroed
    // parameters carry a cascade count of 0. Tile 1024 gives 1/2048 in the second lane. Each
    // cascade contributes three atlas rows.
    if (cascades != nullptr && tile > 0) {
        Set4(out->shadowParams, (float)kNativeCascades, 1.0f / (2.0f * (float)tile), 0.0f, 0.0f);
        for (int32_t c = 0; c < kNativeCascades; c++) {
            out->shadowTexel[c] = cascades->maps[c].texelSize;
            for (int32_t row = 0; row < 3; row++) {
                memcpy(out->shadowRows[c * 3 + row], cascades->atlas[c][row], sizeof(out->shadowRows[0]));
            }
        }
    }
    RenderPreparedView view;
    RenderPrepareView(&view, camera, aspect);
    uint32_t spots = 0;
    // Only the world's first kNativeSpotLights spots are tested. Visible ones are packed densely,
    // so spots past the limit are never considered, even when earlier ones are culled.
    const uint32_t count =
        world->spotLightCount < kNativeSpotLights ? world->spotLightCount : (uint32_t)kNativeSpotLights;
    for (uint32_t i = 0; i < count; i++) {
        const RenderSpotLight &spot = world->spotLights[i];
        if (!RenderSphereInView(&view, aspect, &spot.position, spot.range)) {
            continue;
        }
        NativeSpotLight &to = out->spots[spots++];
        SetVec(to.positionRange, spot.position, spot.range);
        SetVec(to.directionOuter, spot.direction, spot.cosOuter);
        SetVec(to.colorInner, spot.color, spot.cosInner);
    }
    // The visible count goes in the first lane as a float.
    out->spotCount[0] = (float)spots;
}

void ModernNativeBuildSkyColors(const RenderCamera *camera, float aspect, int32_t targetHeight,
                                NativeSkyColors *out)
{
    const float *grid = camera->skyGrid;
    SetVec(out->top, camera->skyTop, 1.0f);
    SetVec(out->middle, camera->skyMiddle, 1.0f);
    SetVec(out->horizon, camera->skyHorizon, 1.0f);
    SetVec(out->bottom, camera->skyBottom, 1.0f);
    // The grid's w lane is 240 times the aspect, so 4:3 gives 320.
    Set4(out->gridOrigin, grid[0], grid[1], grid[5], kSkyConsoleLines * aspect);
    Set4(out->gridBasis, grid[3], grid[4], grid[6], grid[7]);
    // The third lane is 4 when a sky row is set and 1 otherwise, and the fourth is the target
    // height.
    Set4(out->gridParams, grid[2], grid[8], camera->skyRow != 0 ? 4.0f : 1.0f, (float)targetHeight);
}

int ModernNativeBuildGlow(const RenderCamera *camera, const NativeCamera *block, const RenderSpotLight *spot,
                          NativeGlow *glow, NativeGlowColor *color)
{
    const RenderVec3 &eye = camera->transform.position;
    const RenderVec3 toEye{eye.x - spot->position.x, eye.y - spot->position.y, eye.z - spot->position.z};
    const float d = sqrtf(toEye.x * toEye.x + toEye.y * toEye.y + toEye.z * toEye.z);
    // Each test is written as a negated greater-than, so a NaN distance, facing, depth or
    // intensity also rejects the glow.
    if (!(d > kGlowNearest)) {
        return 0;
    }
    const RenderVec3 &dir = spot->direction;
    // facing is the cosine between the spot's direction and the direction to the eye, so a lamp
    // pointed away gives a negative value.
    const float facing = (toEye.x * dir.x + toEye.y * dir.y + toEye.z * dir.z) / d;
    if (!(facing > kGlowFacingMin)) {
        return 0;
    }
    const RenderVec3 offset{spot->position.x + kGlowForward * dir.x - eye.x,
                            spot->position.y + kGlowForward * dir.y - eye.y,
                            spot->position.z + kGlowForward * dir.z - eye.z};
    RenderVec3 view;
    ModernNativeRotate(&view, &offset, &camera->transform);
    const float depth = -view.z;
    if (!(depth > camera->near)) {
        return 0;
    }
    const float intensity = fmaxf(spot->color.x, fmaxf(spot->color.y, spot->color.z));
    if (!(intensity > 0.0f)) {
        return 0;
    }
    // At distance 100 the size clamps up to 6, at 250 it is 10, and at 400 it clamps down to 12.
    const float size = fminf(fmaxf(kGlowSizePerDistance * d, kGlowSizeMin), kGlowSizeMax);
    const float *p = block->projection;
    // Centre and radius use the camera block's projection terms (x scale, y scale, depth terms),
    // with the view depth kept in the centre's w lane.
    Set4(glow->center, view.x * p[0], view.y * p[1], depth * p[2] + p[3], depth);
    Set4(glow->radius, size * p[0], size * p[1], 0.0f, 0.0f);
    // The facing ramp reaches full at 0.6, so facing 0.35 gives 0.5. Fog in front of the lamp
    // fades the glow.
    const float strength = fminf(intensity, 1.0f) * fminf((facing - kGlowFacingMin) * 2.0f, 1.0f) * kGlowStrength *
                           (1.0f - RenderFogFactor(camera, &spot->position));
    // Dividing by the largest channel makes that channel equal to strength. Colour (2,1,0) facing
    // straight on with no fog gives strength 0.65 and a colour of (0.65, 0.325, 0).
    const float scale = strength / intensity;
    Set4(color->color, spot->color.x * scale, spot->color.y * scale, spot->color.z * scale, 0.0f);
    return 1;
}
