// What a span is drawn with and which neighbours join its draw call.
// Classes are drawn in order: opaque scenery, decals over it, opaque cars,
// then everything blended; a class keeps the spans' array order, so
// neighbours that agree in everything the GPU sees become one draw.
#include "modern/modern_native_local.h"
#include "modern/material_word.h"
#include "modern/native_draw_rules.h"

#include <string.h>

enum : uint32_t {
    kCarMaterialFirst = 0x4000, // car materials that take the clear coat
    kCarMaterialLast = 0x4FFF,
};

int ModernNativeSpanIsCar(const RenderNativeDraw *span)
{
    return span->assetSet == kAssetKindModel || span->assetSet == kAssetKindTrackModel1;
}

uint64_t ModernNativeLampSource(const RenderNativeDraw *span)
{
    return ModernNativeSpanIsCar(span) && span->component == 0 ? span->sourceEntity : kNativeNoLampSource;
}

int ModernNativeSpanIsTextured(const RenderNativeDraw *span)
{
    return span->material != -1;
}

uint32_t ModernNativeCoat(const RenderNativeDraw *span)
{
    if (!ModernNativeSpanIsCar(span)) {
        return 1;
    }
    if (span->component == 0) {
        return 2;
    }
    const uint32_t material = (uint32_t)span->material;
    return ModernNativeSpanIsTextured(span) && material >= kCarMaterialFirst && material <= kCarMaterialLast ? 2
                                                                                                                : 0;
}

ModernNativeDrawMaterial ModernNativeClassify(const RenderNativeDraw *span, const ModernNativeTexture *entry)
{
    ModernNativeDrawMaterial out = {nullptr, -1, kNativeClassNone, ModernNativeCoat(span)};
    if (span->count == 0) {
        return out;
    }
    const int32_t opaqueClass = ModernNativeSpanIsCar(span) ? kNativeClassCar : kNativeClassScenery;
    if (!ModernNativeSpanIsTextured(span)) {
        out.pipeline = span->decal ? kNativeColorOpaqueDecal : kNativeColorOpaque;
        out.drawClass = span->decal ? kNativeClassDecal : opaqueClass;
        return out;
    }
    if (entry == nullptr) {
        return out; // still loading: drawn from a later frame on
    }
    out.entry = entry;
    if (entry->blended) {
        out.pipeline = span->decal ? kNativeTexturedTransparentDecal : kNativeTexturedTransparent;
        out.drawClass = kNativeClassBlended;
    } else {
        out.pipeline = span->decal ? kNativeTexturedOpaqueDecal : kNativeTexturedOpaque;
        out.drawClass = span->decal ? kNativeClassDecal : opaqueClass;
    }
    return out;
}

int ModernNativeSameLocal(const RenderNativeDraw *a, const RenderNativeDraw *b)
{
    const uint32_t materialBits = kMaterialWordFogAlways | kMaterialWordFogUnlessMode;
    return memcmp(&a->localTransform, &b->localTransform, sizeof(a->localTransform)) == 0 &&
           (a->instanceFlags & kRenderFlagFog) == (b->instanceFlags & kRenderFlagFog) &&
           (a->materialFlags & materialBits) == (b->materialFlags & materialBits) &&
           (a->variant & 1) == (b->variant & 1) && a->decal == b->decal;
}

int ModernNativeBindingIsLocal(const RenderNativeDraw *span, const ModernNativeGeometryBinding *binding)
{
    return binding->resident && span->meshTemplate != nullptr;
}

// What every draw call needs of its spans alike: the same buffers and
// residency, the next span starting where the call's range ends, and for
// resident local draws the same placement.
static int SameGeometryRun(const RenderNativeDraw *first, const ModernNativeGeometryBinding *firstBinding,
                           uint32_t accumulated, const RenderNativeDraw *next,
                           const ModernNativeGeometryBinding *nextBinding)
{
    if (accumulated % 3 != 0 || nextBinding->vertexBuffer != firstBinding->vertexBuffer ||
        nextBinding->indexBuffer != firstBinding->indexBuffer || nextBinding->resident != firstBinding->resident ||
        (uint64_t)nextBinding->first != (uint64_t)firstBinding->first + accumulated) {
        return 0;
    }
    const int firstLocal = ModernNativeBindingIsLocal(first, firstBinding);
    if (firstLocal != ModernNativeBindingIsLocal(next, nextBinding)) {
        return 0;
    }
    return !firstLocal || ModernNativeSameLocal(first, next);
}

int ModernNativeJoinsDraw(const RenderNativeDraw *first, const ModernNativeDrawMaterial *firstMaterial,
                          const ModernNativeGeometryBinding *firstBinding, uint32_t accumulated,
                          const RenderNativeDraw *next, const ModernNativeDrawMaterial *nextMaterial,
                          const ModernNativeGeometryBinding *nextBinding)
{
    if (nextMaterial->drawClass != firstMaterial->drawClass || nextMaterial->pipeline != firstMaterial->pipeline ||
        nextMaterial->entry != firstMaterial->entry || nextMaterial->coat != firstMaterial->coat) {
        return 0;
    }
    // A coated car part reflects its own car; a car's body carries its own
    // lamps.
    if (firstMaterial->coat != 0 && next->entity != first->entity) {
        return 0;
    }
    if (ModernNativeLampSource(next) != ModernNativeLampSource(first)) {
        return 0;
    }
    if (memcmp(&next->constants, &first->constants, sizeof(first->constants)) != 0) {
        return 0;
    }
    return SameGeometryRun(first, firstBinding, accumulated, next, nextBinding);
}

int ModernNativeJoinsShadowDraw(const RenderNativeDraw *first, const ModernNativeTexture *firstEntry,
                                const ModernNativeGeometryBinding *firstBinding, uint32_t accumulated,
                                const RenderNativeDraw *next, const ModernNativeTexture *nextEntry,
                                const ModernNativeGeometryBinding *nextBinding)
{
    if (nextEntry != firstEntry || ModernNativeSpanIsTextured(next) != ModernNativeSpanIsTextured(first) ||
        memcmp(&next->constants.uvOffset, &first->constants.uvOffset, sizeof(float)) != 0) {
        return 0;
    }
    return SameGeometryRun(first, firstBinding, accumulated, next, nextBinding);
}

ModernNativeWorldUpload ModernNativeWorldUploadRange(int32_t uploaded, uint64_t uploadedGeneration,
                                                     uint32_t uploadedKept, uint64_t generation,
                                                     uint32_t vertexCount)
{
    // The pack keeps its shared vertices in place while its generation
    // stays; everything behind the kept ones (the last transient tail
    // included) may have changed.
    if (uploaded && uploadedGeneration == generation && uploadedKept <= vertexCount) {
        return ModernNativeWorldUpload{uploadedKept, vertexCount - uploadedKept, 0};
    }
    return ModernNativeWorldUpload{0, vertexCount, 1};
}
