// Mesh templates. Until templates are built here every car instance takes
// the builder's triangle route.
#include "render/native_mesh_template.h"

const RenderNativeMeshTemplate *RenderNativeMeshTemplateAcquire(RenderNativeMeshTemplateCache **cache,
                                                                const RuntimeMesh *mesh, uint32_t kind,
                                                                uint32_t range)
{
    (void)cache;
    (void)mesh;
    (void)kind;
    (void)range;
    return nullptr;
}
