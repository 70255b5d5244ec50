// The native renderer's GPU tests over a small world: the asset layer started
// over a cache of the test's meshes (one catalog entry, no mods) with a
// material source of the test's own, everything stopped again after each
// test.
#pragma once

#include "modern/modern_assets.h"
#include "modern/modern_native_gpu.h"
#include "modern/native_importer.h"
#include "modern/native_textures.h"
#include "port/base/runtime_config.h"
#include "tests/modern/native_cache_rows.h"
#include "tests/modern/native_shader_kit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace zvnative {

class NativeWorldTest : public NativeShaderTest {
protected:
    // Each instance given must be resident once the layer is up.
    void StartAssets(const std::vector<NativeCacheRow> &rows, std::initializer_list<RenderInstance> resident,
                     ModernNativeMaterialSource source)
    {
        RuntimeConfigReset();
        NativeCacheFolder content;
        content.rows = rows;
        content.catalog = {{0, {"t/a.rgba"}}};
        ASSERT_EQ(NativeCacheWrite(m_dir.sub("cache"), content), 1);
        ASSERT_TRUE(Store("modern.assets", m_dir.sub("cache").c_str()));
        ASSERT_TRUE(Store("mods.directory", ""));
        zvtest::StderrCapture quiet;
        NativeAssetImporterInit();
        ASSERT_EQ(ModernAssetsInit(), 1) << quiet.take();
        for (const RenderInstance &instance : resident) {
            ASSERT_NE(ModernAssetsFind(&instance), nullptr) << instance.kind;
        }
        ModernNativeTextureSourceForTests(source);
    }
    void TearDown() override
    {
        ModernNativeGpuShutdown();
        ModernNativeTextureSourceForTests(nullptr);
        ModernNativeTextureClockForTests(nullptr);
        {
            zvtest::StderrCapture quiet;
            ModernAssetsShutdown();
        }
        RuntimeConfigReset();
        NativeShaderTest::TearDown();
    }

    zvtest::TempDir m_dir;
};

} // namespace zvnative
