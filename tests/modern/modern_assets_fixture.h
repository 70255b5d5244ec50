// The native asset layer over folders the asset builder writes: a cache
// with a player car, a track's course, terrain and rival cars, and a mod
// folder whose manifest names mesh parts. The layer, the importer, the
// mods and the settings are reset around every test.
#pragma once

#include "data/mod_assets.h"
#include "modern/modern_assets_local.h"
#include "modern/texture_overrides.h"
#include "port/base/runtime_config.h"
#include "render/render_world.h"
#include "tests/modern/native_cache_rows.h"
#include "tests/modern/native_texture_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"
#include "tools/asset_builder/native_cache_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zvtest {

constexpr uint32_t kCarBindingBit = 0x02000000u;
using zvfixture::CacheRow;
using zvfixture::kTexturedWord;
using zvfixture::RangesMesh;

// A part of one range: triangles whose vertices carry the given words.
inline NativeCacheMesh PartMesh(const std::vector<uint32_t> &words, uint32_t ranges = 1)
{
    NativeCacheMesh mesh;
    for (uint32_t n = 0; n < words.size(); n++) {
        NativeCacheVertex vertex;
        vertex.position[0] = 10.0f + (float)n;
        vertex.position[2] = (float)(n % 3);
        vertex.material = words[n];
        mesh.vertices.push_back(vertex);
        mesh.indices.push_back(n);
    }
    const uint32_t count = (uint32_t)words.size();
    for (uint32_t r = 1; r <= ranges; r++) {
        mesh.boundaries.push_back(count / 3 / ranges * 3 * r);
    }
    return mesh;
}

inline RenderInstance AssetInstance(uint32_t asset, uint32_t kind, uint32_t sub = 0)
{
    RenderInstance instance = ImporterInstance(asset, kind);
    instance.subId = sub;
    return instance;
}

class AssetsTest : public TextureTest {
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        ClearProjectVariables();
        RuntimeConfigReset();
        Store("mods.directory", "");
        Quiet([] { ModernAssetsShutdown(); });
        // Overrides decode as they are asked for, unless a test wants the worker.
        TextureOverrideSynchronousForTests(1);
    }
    void TearDown() override
    {
        Quiet([] { ModernAssetsShutdown(); });
        TextureOverrideSynchronousForTests(0);
        TextureOverrideDecoderForTests(nullptr);
        RuntimeConfigReset();
        TextureTest::TearDown();
    }
    template <typename F> static std::string Quiet(F f)
    {
        StderrCapture capture;
        f();
        return capture.take();
    }
    // Opens the layer with "modern.assets" set (null: unset).
    std::string Open(const char *setting, int *result = nullptr)
    {
        if (setting != nullptr) {
            Store("modern.assets", setting);
        }
        int opened = 0;
        const std::string said = Quiet([&] { opened = ModernAssetsInit(); });
        if (result != nullptr) {
            *result = opened;
        }
        return said;
    }
    void UseMods(const std::string &folder) { Store("mods.directory", folder.c_str()); }
    // Writes the manifest with [meshes] entries and each part made by the builder.
    void WriteMod(const std::string &folder, const std::string &id,
                  const std::vector<std::pair<std::string, NativeCacheMesh>> &parts)
    {
        MakeDirectories(folder + "/meshes");
        // No id line for an empty id: the manifest has no name then.
        std::string manifest = "[mod]\n" + (id.empty() ? "" : "id = \"" + id + "\"\n");
        manifest += "schema_version = 1\n[meshes]\n";
        for (size_t n = 0; n < parts.size(); n++) {
            const std::string file = "meshes/part" + std::to_string(n) + ".rmesh";
            manifest += "\"" + parts[n].first + "\" = \"" + file + "\"\n";
            const AssetBytes image = NativeCacheMeshImage(parts[n].second);
            WriteFile(folder + "/" + file, std::string(image.begin(), image.end()));
        }
        WriteFile(folder + "/mod.toml", manifest);
    }
    TempDir m_dir;
};

} // namespace zvtest
