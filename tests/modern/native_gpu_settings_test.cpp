// The native renderer's start-up settings and its buffers' growth rule,
// values worked from the rule: doubling from 65,536, and 112,000,000 in
// place of a doubling once a size above 56,000,000 is still short.
#include "modern/modern_native_local.h"
#include "port/base/runtime_config.h"
#include "tests/support/test_environment.h"

#include <SDL3/SDL_stdinc.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NativeGpuGrowth, DoublesThenJumpsToTheMaximum)
{
    const struct {
        uint32_t current, required, size;
    } cases[] = {
        {65536, 65536, 65536},
        {65536, 65537, 131072},
        {0, 1, 65536}, // none yet: starts at 65,536
        {65536, 60000000, 67108864},
        {65536, 70000000, 112000000}, // 67,108,864 is above 56,000,000
        {131072, 112000000, 112000000},
        {65536, 112000001, 0}, // beyond the CPU array
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ModernNativeGrowSize(c.current, c.required), c.size) << c.current << " for " << c.required;
    }
}

class NativeGpuSettings : public ::testing::Test {
protected:
    void SetUp() override { RuntimeConfigReset(); }
    void TearDown() override
    {
        SDL_unsetenv_unsafe("ZORV_PORT_NATIVE_CPU_FOG");
        RuntimeConfigReset();
    }
    // Reads the settings with the fog variable (null: unset) set where
    // SDL's copy of the environment sees it; the line.
    std::string Read(const char *fog)
    {
        if (fog != nullptr) {
            SDL_setenv_unsafe("ZORV_PORT_NATIVE_CPU_FOG", fog, 1);
        } else {
            SDL_unsetenv_unsafe("ZORV_PORT_NATIVE_CPU_FOG");
        }
        zvtest::StderrCapture capture;
        ModernNativeReadSettings();
        return capture.take();
    }
};

TEST_F(NativeGpuSettings, CpuFogOnlyForExactlyOne)
{
    const struct {
        const char *value;
        int32_t cpuFog;
    } cases[] = {{"1", 1}, {"1x", 0}, {"true", 0}, {"0", 0}, {"", 0}, {nullptr, 0}};
    for (const auto &c : cases) {
        const std::string line = Read(c.value);
        const ModernNativeGpuState *n = ModernNativeGpuStateForChecks();
        EXPECT_EQ(n->cpuFogReference, c.cpuFog) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(line, c.cpuFog ? "zorv-port: native fog=cpu-reference\n" : "zorv-port: native fog=gpu\n");
        // The world index buffer needs GPU fog.
        EXPECT_EQ(n->worldVertexLimit, c.cpuFog ? 0 : 1000000);
    }
}

TEST_F(NativeGpuSettings, GeometryKeys)
{
    Read(nullptr);
    const ModernNativeGpuState *n = ModernNativeGpuStateForChecks();
    EXPECT_EQ(n->cpuGeometryReference, 0);
    EXPECT_EQ(n->residentGeometryEnabled, 1);
    EXPECT_EQ(n->residentGeometryLimit, 512);

    ASSERT_TRUE(Store("diagnostics.modern_geometry_limit", "600")); // out of range
    ASSERT_TRUE(Store("diagnostics.modern_world_vertex_limit", "250000"));
    Read(nullptr);
    EXPECT_EQ(n->residentGeometryLimit, 512);
    EXPECT_EQ(n->worldVertexLimit, 250000);

    ASSERT_TRUE(Store("diagnostics.modern_geometry_limit", "100"));
    ASSERT_TRUE(Store("diagnostics.modern_uncached_geometry", "1"));
    ASSERT_TRUE(Store("diagnostics.modern_cpu_geometry", "1"));
    Read(nullptr);
    EXPECT_EQ(n->residentGeometryLimit, 100);
    EXPECT_EQ(n->cpuGeometryReference, 1);
    EXPECT_EQ(n->residentGeometryEnabled, 0);
    EXPECT_EQ(n->worldVertexLimit, 0); // no resident geometry, no world pack
}

} // namespace
