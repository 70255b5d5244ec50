// The prepared meshes table: one look-up per instance of pass 0, answered
// by the instance record's place in the prepared world.
#include "modern/native_prepared_meshes.h"
#include "modern/runtime_mesh.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The resident meshes: an instance of an even id has mesh id / 2, one of
// an odd id none.
RuntimeMesh s_meshes[40];

const RuntimeMesh *Mesh(uint32_t id)
{
    return &s_meshes[id / 2];
}

struct Source {
    uint32_t calls = 0;
    static const RuntimeMesh *Lookup(void *context, const RenderInstance *instance)
    {
        static_cast<Source *>(context)->calls++;
        return instance->id % 2 ? nullptr : Mesh(instance->id);
    }
};

TEST(PreparedMeshes, LooksUpInstancesOfTheMainPassOnce)
{
    std::vector<RenderInstance> instances(5, RenderInstance{});
    const uint32_t ids[] = {0, 1, 2, 4, 6};
    const uint32_t passes[] = {0, 0, 1, 0, 0};
    for (size_t i = 0; i < instances.size(); i++) {
        instances[i].id = ids[i];
        instances[i].pass = passes[i];
    }
    RenderWorld world = {};
    world.instances = instances.data();
    world.instanceCount = 4; // the fifth is not part of the world
    world.instanceCapacity = 5;

    ModernPreparedMeshes table = {};
    Source source;
    ASSERT_EQ(ModernPreparedMeshesPrepare(&table, &world, Source::Lookup, &source), 1);
    EXPECT_EQ(source.calls, 3u); // the mirror-pass instance is not asked about
    const struct {
        const RenderInstance *instance;
        const RuntimeMesh *mesh;
    } cases[] = {
        {&instances[0], Mesh(0)},
        {&instances[1], nullptr}, // no resident mesh
        {&instances[2], nullptr}, // pass 1
        {&instances[3], Mesh(4)},
        {&instances[4], nullptr}, // past the count
        {nullptr, nullptr},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        EXPECT_EQ(ModernPreparedMeshesLookup(&table, cases[i].instance), cases[i].mesh) << i;
    }
    // An equal record elsewhere is not the world's.
    const RenderInstance copy = instances[0];
    EXPECT_EQ(ModernPreparedMeshesLookup(&table, &copy), nullptr);
    ModernPreparedMeshesRelease(&table);
    EXPECT_EQ(ModernPreparedMeshesLookup(&table, &instances[0]), nullptr);
}

TEST(PreparedMeshes, GrowsWithTheWorldAndRefusesMissingArguments)
{
    std::vector<RenderInstance> instances(40, RenderInstance{});
    for (uint32_t i = 0; i < 40; i++) {
        instances[i].id = 2 * i;
    }
    RenderWorld world = {};
    world.instances = instances.data();
    ModernPreparedMeshes table = {};
    Source source;
    for (uint32_t count : {3u, 40u, 10u}) {
        world.instanceCount = count;
        ASSERT_EQ(ModernPreparedMeshesPrepare(&table, &world, Source::Lookup, &source), 1);
        EXPECT_EQ(table.count, count);
        EXPECT_EQ(ModernPreparedMeshesLookup(&table, &instances[count - 1]), Mesh(2 * (count - 1)));
        EXPECT_EQ(ModernPreparedMeshesLookup(&table, &instances[count]), nullptr);
    }
    EXPECT_EQ(table.capacity, 40u); // kept after the shrink
    EXPECT_EQ(ModernPreparedMeshesPrepare(nullptr, &world, Source::Lookup, &source), 0);
    EXPECT_EQ(ModernPreparedMeshesPrepare(&table, nullptr, Source::Lookup, &source), 0);
    EXPECT_EQ(ModernPreparedMeshesPrepare(&table, &world, nullptr, &source), 0);
    ModernPreparedMeshesRelease(&table);
    EXPECT_EQ(table.meshes, nullptr);
}

} // namespace
