// What the importer makes of data an installer accepted: each kind asked
// under the number the data was installed as; every mesh that imports must
// open as an image of four vertices and six indices a face. The importer is
// ready once and emptied after every input, its report lines dropped.
#pragma once

#include "fuzz/fuzz_quiet.h"
#include "modern/native_importer.h"
#include "render/render_world.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

inline void FuzzImportKinds(uint32_t asset, const uint32_t *kinds, uint32_t kindCount)
{
    static const int s_ready = NativeAssetImporterInit();
    (void)s_ready;
    FuzzQuietBegin();
    for (uint32_t n = 0; n < kindCount; n++) {
        RenderInstance instance;
        memset(&instance, 0, sizeof(instance));
        instance.assetId = asset;
        instance.kind = kinds[n];
        const RuntimeCachedMesh *found = NativeAssetImporterFind(&instance);
        if (!found) {
            continue;
        }
        RuntimeMesh mesh;
        const uint32_t faces = found->mesh.indexCount / 6;
        if (!RuntimeMeshOpen(&mesh, found->image, found->imageSize) || faces == 0 ||
            mesh.indexCount != 6 * faces || mesh.vertexCount != 4 * faces) {
            abort();
        }
    }
    NativeAssetImporterShutdown();
    NativeAssetImporterInit();
    FuzzQuietEnd();
}
