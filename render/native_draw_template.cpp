// The template route: an instance whose mesh range has a template takes
// the template's spans in order instead of its triangles. In local mode 0
// they are placed into world vertices and merge like triangles; in modes 1
// and 2 each becomes a local draw of its own that names the template, with
// its vertices placed here (1) or only reserved for the GPU to place (2).
#include "render/native_draw_local.h"

#include "render/native_mesh_template.h"

namespace {

// The span the template span joins in local mode 0, or a new one.
RenderNativeDraw *SpanFor(NativeBuildState *state, const NativeInstance *instance, const RenderNativeDraw &source)
{
    const RenderNativeBuild *build = state->build;
    const RenderInstance *in = instance->instance;
    if (build->localMode == kRenderNativeLocalExpand && state->drawCount) {
        RenderNativeDraw *last = &build->draws[state->drawCount - 1];
        if (!last->meshTemplate && RenderNativeSpanMatches(last, in, &instance->constants, source.material,
                                                           source.materialFlags, source.decal, in->textureMode)) {
            return last;
        }
    }
    return RenderNativeOpenSpan(state, instance, &instance->constants, source.material, source.materialFlags,
                                source.decal, in->textureMode);
}

} // namespace

void RenderNativeBuildFromTemplate(NativeBuildState *state, const NativeInstance *instance,
                                   const RenderNativeMeshTemplate *meshTemplate)
{
    const RenderNativeBuild *build = state->build;
    const RenderInstance *in = instance->instance;
    for (uint32_t s = 0; s < meshTemplate->spanCount; s++) {
        const RenderNativeDraw &source = meshTemplate->spans[s];
        uint32_t count = source.count;
        const uint32_t room = build->vertexCapacity - state->vertexCount;
        if (count > room) {
            count = room - room % 3;
        }
        if (count == 0) {
            return;
        }
        RenderNativeDraw *span = SpanFor(state, instance, source);
        if (!span) {
            return; // the span array is full: the build ends
        }
        if (build->localMode != kRenderNativeLocalExpand) {
            span->meshTemplate = meshTemplate;
            span->templateFirst = source.first;
            span->localTransform = in->current;
            span->reserved = build->localMode == kRenderNativeLocalReserved;
        }
        if (build->localMode != kRenderNativeLocalReserved) {
            RenderTransformTemplateVertices(meshTemplate->vertices + source.first, count, &in->current,
                                            instance->rows, in->renderFlags, source.decal,
                                            build->vertices + state->vertexCount);
        }
        state->vertexCount += count;
        span->count += count;
    }
}
