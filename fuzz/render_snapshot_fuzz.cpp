// World snapshot files on arbitrary bytes, opened by a path as the reader
// opens any file. A file the reader accepts is copied into a second
// snapshot, written again (into the target's private temporary folder) and
// read back: the writer must take whatever the reader accepted, leave no
// temporary behind, and the file must read back into the same world, field
// for field.
//
// Bound: the input's size bounds the instances the reader allocates (the
// count is checked against the bytes left).
#include "render/render_snapshot.h"

#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_temp.h"
#include "tests/support/render_snapshot_fixture.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

static char s_path[4200];
static char s_temporary[4210];

static void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "render_snapshot: %s\n", what);
        abort();
    }
}

// Seeds: a world with every field set, in versions 1 and 8 from the
// fixture writer and in version 11 as the writer writes it; one spot light
// points along no axis.
static void MakeSeeds(FuzzSeedSink *sink)
{
    RenderWorldSnapshot snapshot = {};
    std::vector<RenderInstance> array;
    zvfixture::RichWorld(&snapshot.world, array, 2, 2);
    // Not unit: made unit when read, and once more when read again, which
    // moves its last place.
    snapshot.world.spotLights[1].direction = {0.1f, -0.5f, 0.799999952f};
    FuzzSeedAdd(sink, zvfixture::SnapshotFile(snapshot.world, 1));
    FuzzSeedAdd(sink, zvfixture::SnapshotFile(snapshot.world, 8));
    const std::string path = std::string(sink->folder) + "/world.zvf";
    FuzzSeedExpect(sink, RenderWorldSnapshotWrite(path.c_str(), &snapshot) == 1, "the writer refused the world");
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    FuzzSeedExpect(sink, bytes == zvfixture::SnapshotFile(snapshot.world, 11), "the writer and the fixture differ");
    FuzzSeedAdd(sink, bytes);
    unlink(path.c_str());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    char folder[4096];
    if (!FuzzTempFolder("render-snapshot", folder, sizeof(folder))) {
        abort();
    }
    snprintf(s_path, sizeof(s_path), "%s/world.zvf", folder);
    snprintf(s_temporary, sizeof(s_temporary), "%s.tmp", s_path);
    return 0;
}

// Field for field, but for the spot lights' directions: made unit at every
// read, a direction already unit may move by one unit in the last place.
static bool SameWorld(const RenderWorld &a, const RenderWorld &b)
{
    const float lastPlace = 1.0f / (1 << 23);
    RenderWorld x = a, y = b;
    for (uint32_t i = 0; i < x.spotLightCount && i < kRenderWorldSpotLightMax; i++) {
        const RenderVec3 &u = x.spotLights[i].direction, &v = y.spotLights[i].direction;
        if (fabsf(u.x - v.x) > lastPlace || fabsf(u.y - v.y) > lastPlace || fabsf(u.z - v.z) > lastPlace) {
            return false;
        }
        y.spotLights[i].direction = u;
    }
    x.instances = y.instances = nullptr;
    x.instanceCapacity = y.instanceCapacity = 0;
    return memcmp(&x, &y, sizeof(x)) == 0 && a.instanceCount == b.instanceCount &&
           (a.instanceCount == 0 ||
            memcmp(a.instances, b.instances, (size_t)a.instanceCount * sizeof(RenderInstance)) == 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static RenderWorldSnapshot s_read, s_copy, s_back;
    char input[64];
    const int fd = FuzzMemoryFile(data, size, input, sizeof(input));
    if (fd < 0) {
        return 0;
    }
    const int32_t accepted = RenderWorldSnapshotRead(input, &s_read);
    close(fd);
    if (!accepted) {
        return 0;
    }
    Check(s_read.world.instanceCapacity == s_read.world.instanceCount, "the array is not of exactly the count");
    Check(RenderWorldSnapshotCopy(&s_copy, &s_read.world) == 1, "an accepted world is not copied");
    Check(SameWorld(s_copy.world, s_read.world), "the copy differs");
    unlink(s_path);
    Check(RenderWorldSnapshotWrite(s_path, &s_copy) == 1, "an accepted world is not written");
    Check(access(s_temporary, F_OK) != 0, "the temporary outlived the write");
    Check(RenderWorldSnapshotRead(s_path, &s_back) == 1, "the file written is refused");
    Check(SameWorld(s_back.world, s_read.world), "the file written reads back different");
    unlink(s_path);
    RenderWorldSnapshotRelease(&s_read);
    RenderWorldSnapshotRelease(&s_back);
    return 0;
}
