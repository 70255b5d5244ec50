// Snapshots: the copy into an owned array, and the snapshot file written
// and read back, read in every older version as a fixture writer makes it
// from the table of what each version added, and refused when hostile.
#include "render/render_snapshot.h"

#include "tests/support/render_snapshot_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

using zvtest::PathExists;
using zvtest::ReadFile;
using zvtest::TempDir;
using zvtest::WriteFile;

std::string Text(const std::vector<uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Records equal byte for byte but for the array and its capacity.
void ExpectSameWorld(const RenderWorld &got, const RenderWorld &want, const std::string &what)
{
    // The pointer and capacity are blanked in both copies, so memcmp covers every other byte of
    // the record, any padding included; a read or copied snapshot keeps its array elsewhere and
    // may size it differently.
    RenderWorld a = got, b = want;
    a.instances = b.instances = nullptr;
    a.instanceCapacity = b.instanceCapacity = 0;
    EXPECT_EQ(memcmp(&a, &b, sizeof(a)), 0) << what << ": the world record";
    // ASSERT rather than EXPECT, so the loop below never reads past the shorter array when the
    // counts differ.
    ASSERT_EQ(got.instanceCount, want.instanceCount) << what;
    for (uint32_t i = 0; i < got.instanceCount; i++) {
        EXPECT_EQ(memcmp(&got.instances[i], &want.instances[i], sizeof(RenderInstance)), 0) << what << ": instance "
                                                                                                  << i;
    }
}

// Each test starts from the rich world over m_array, with three instances and two spot lights, and
// a file path inside a fresh temporary folder.
class SnapshotFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        zvfixture::RichWorld(&m_snapshot.world, m_array, 3, 2);
        m_path = m_dir.sub("world.zvf");
    }

    // The rich world's file as our writer writes it.
    std::vector<uint8_t> Written()
    {
        // EXPECT and not ASSERT, because a helper that returns a value cannot use ASSERT; a failed
        // write is still reported.
        EXPECT_EQ(RenderWorldSnapshotWrite(m_path.c_str(), &m_snapshot), 1);
        const std::string text = ReadFile(m_path);
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // The bytes go to their own input file, so a read never disturbs the file the writer made at
    // m_path.
    int32_t ReadBytes(const std::vector<uint8_t> &bytes, RenderWorldSnapshot *into)
    {
        const std::string path = m_dir.sub("input.zvf");
        WriteFile(path, Text(bytes));
        return RenderWorldSnapshotRead(path.c_str(), into);
    }

    TempDir m_dir;
    std::string m_path;
    std::vector<RenderInstance> m_array;
    RenderWorldSnapshot m_snapshot = {}; // the array is m_array's, never released
};

TEST_F(SnapshotFile, RichWorldRoundTripsAndEmptyOneIs859Bytes)
{
    const std::vector<uint8_t> bytes = Written();
    // The writer's bytes must match the fixture's version-11 file for the same world byte for
    // byte.
    EXPECT_EQ(bytes, zvfixture::SnapshotFile(m_snapshot.world, 11)) << "the writer against the fixture";
    EXPECT_FALSE(PathExists(m_path + ".tmp"));
    RenderWorldSnapshot back = {};
    ASSERT_EQ(RenderWorldSnapshotRead(m_path.c_str(), &back), 1);
    ExpectSameWorld(back.world, m_snapshot.world, "round trip");
    // A read sizes its array to exactly the file's count, here 3.
    EXPECT_EQ(back.world.instanceCapacity, 3u);
    // The read world points into the snapshot's owned array, which only RenderWorldSnapshotRelease
    // frees.
    EXPECT_EQ(back.world.instances, back.ownedInstances);
    RenderWorldSnapshotRelease(&back);

    RenderWorldSnapshot empty = {};
    // A world with no array and capacity 0: no instances and no spot lights beyond those
    // RenderWorldInit sets.
    RenderWorldInit(&empty.world, nullptr, 0);
    ASSERT_EQ(RenderWorldSnapshotWrite(m_path.c_str(), &empty), 1);
    EXPECT_EQ(ReadFile(m_path).size(), 859u); // 8 + 4 + 8 + 36 + 4 x 195 + 1 + 8 + 2 + 8 + 4
}

// Each version read from the fixture: the fields it has, and for the rest
// the value each version's table gives.
TEST_F(SnapshotFile, EveryVersionReadsWithItsDefaults)
{
    const RenderWorld &rich = m_snapshot.world;
    // For each version the expected world is the rich world with every field that version lacks
    // reset to the value the reader supplies for it.
    for (uint32_t version = 1; version <= 11; version++) {
        RenderWorld want = rich;
        // The expected instances are a copy, so the resets below never touch m_array, which later
        // versions of the loop still read.
        std::vector<RenderInstance> wantInstances(rich.instances, rich.instances + rich.instanceCount);
        want.instances = wantInstances.data();
        if (version < 3) {
            RenderDirectionalLightDefault(&want.light);
        }
        for (RenderCamera *c : {&want.camera, &want.previousCamera, &want.mirrorCamera, &want.previousMirrorCamera}) {
            if (version < 2) {
                // Before version 2 the three other sky bands equal skyTop, and the asset id is all
                // ones.
                c->skyMiddle = c->skyHorizon = c->skyBottom = c->skyTop;
                c->skyAssetId = 0xFFFFFFFFu;
            }
            if (version < 5) {
                c->skyRow = 0;
            }
            if (version < 6) {
                memset(c->skyGrid, 0, sizeof(c->skyGrid));
            }
            if (version < 7) {
                c->hasPanorama = 0;
                memset(&c->panorama, 0, sizeof(c->panorama));
            }
            if (version < 11) {
                c->cockpitView = 0;
            }
        }
        for (RenderInstance &i : wantInstances) {
            if (version < 4) {
                i.environmentLight = 0.0f;
            }
            if (version < 9) {
                i.lights.headLevel = i.lights.tailLevel = i.lights.brakeLevel = 0.0f;
                i.lights.lit = 0;
            }
            if (version < 10) {
                i.lights.darkTime = 0.0f;
            }
        }
        if (version < 8) {
            want.spotLightCount = 0;
            memset(want.spotLights, 0, sizeof(want.spotLights));
        }
        RenderWorldSnapshot got = {};
        // The fixture writes the file as that version would, from its table of fields.
        ASSERT_EQ(ReadBytes(zvfixture::SnapshotFile(rich, version), &got), 1) << "version " << version;
        ExpectSameWorld(got.world, want, "version " + std::to_string(version));
        RenderWorldSnapshotRelease(&got);
    }
}

// Offsets in the rich world's version-11 file: 20 header bytes, a 36-byte
// light, 195-byte cameras, instances of 177 bytes from 855 (three), spot
// lights of 48 after their count.
enum {
    kCamera0 = 56,
    kHasQuaternion0 = kCamera0 + 52,
    kHasPanorama0 = kCamera0 + 177,
    kPanorama0 = kHasPanorama0 + 1,
    kCockpit0 = kCamera0 + 194,
    // 847 = 56 + 4 × 195 + 1 + 8 + 2; the count runs eight bytes to 855, where the instances
    // start; in the empty file the spot count follows at once: 855 + 4 = 859.
    kInstanceCount = 847,
    kInstance0 = 855,
    kKind0 = kInstance0 + 8,
    kPass0 = kInstance0 + 156,
    kLit0 = kInstance0 + 172,
    // 855 + 3 × 177 = 1386.
    kSpotCount = kInstance0 + 3 * 177,
    kSpot0CosOuter = kSpotCount + 4 + 28,
    kSpot0CosInner = kSpotCount + 4 + 44,
};

TEST_F(SnapshotFile, HostileFilesAreRefusedAndChangeNothing)
{
    const std::vector<uint8_t> good = Written();
    // The size check ties the offsets above to the writer: 1386 + 4 + 2 × 48 = 1486.
    ASSERT_EQ(good.size(), (size_t)kSpotCount + 4 + 2 * 48);
    // Copies the good file and overwrites bytes from offset at, so each case differs from a valid
    // file in one field only.
    auto patched = [&](uint32_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> bytes = good;
        memcpy(bytes.data() + at, with.data(), with.size());
        return bytes;
    };
    const float cosOuter = 0.5f;
    uint8_t cosBytes[4];
    // The host bytes of 0.5, written over cosInner; the case name says it then equals cosOuter.
    memcpy(cosBytes, &cosOuter, 4);
    // The file is cut at the spot count and rebuilt with 73 well-formed spots, so only the count
    // is out of range.
    std::vector<uint8_t> spots73 = good;
    spots73.resize(kSpotCount);
    zvfixture::SnapshotBytes extra;
    extra.U32(73);
    for (int32_t i = 0; i < 73; i++) {
        extra.Spot(m_snapshot.world.spotLights[0]);
    }
    spots73.insert(spots73.end(), extra.bytes.begin(), extra.bytes.end());
    std::vector<uint8_t> longer = good, shorter = good, magic = good;
    longer.push_back(0);
    shorter.pop_back();
    // Byte 6 lies in the magic, inside the 8 bytes ahead of the version at offset 8.
    magic[6] = 'N';

    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"version 0", patched(8, {0, 0, 0, 0})},
        {"version 12", patched(8, {12, 0, 0, 0})},
        {"a wrong magic", magic},
        {"one extra byte", longer},
        {"one byte short", shorter},
        {"only the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"an empty file", {}},
        {"a count beyond the file", patched(kInstanceCount, {4, 0, 0, 0})},
        {"a count of 4 billion", patched(kInstanceCount, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"a count above a million", patched(kInstanceCount, {0x41, 0x42, 0x0F, 0})},
        {"kind 5", patched(kKind0, {5, 0, 0, 0})},
        {"pass 2", patched(kPass0, {2, 0, 0, 0})},
        {"lit 2", patched(kLit0, {2})},
        {"hasQuaternion 2", patched(kHasQuaternion0, {2})},
        {"73 spot lights", spots73},
        {"a spot with cosInner = cosOuter", patched(kSpot0CosInner, std::vector<uint8_t>(cosBytes, cosBytes + 4))},
        {"a spot with cosOuter below -1", patched(kSpot0CosOuter, {0, 0, 0x80, 0xC0})},
        {"panorama entry 8", patched(kPanorama0 + 5, {8})},
        {"hasPanorama 2", patched(kHasPanorama0, {2})},
        {"cockpitView 2", patched(kCockpit0, {2})},
    };
    RenderWorldSnapshot kept = {};
    // kept holds the good world first; every refused read must leave both its owned array pointer
    // and its world as they were.
    ASSERT_EQ(ReadBytes(good, &kept), 1);
    const RenderInstance *array = kept.ownedInstances;
    for (const Case &c : cases) {
        const int32_t accepted = ReadBytes(c.bytes, &kept);
        EXPECT_EQ(accepted, 0) << c.name;
        // If a case is wrongly accepted, the good world is read back, so later cases still compare
        // against it.
        if (accepted) {
            ReadBytes(good, &kept); // back to the good world for the next case
            array = kept.ownedInstances;
            continue;
        }
        EXPECT_EQ(kept.ownedInstances, array) << c.name;
        ExpectSameWorld(kept.world, m_snapshot.world, c.name);
    }
    EXPECT_EQ(RenderWorldSnapshotRead(m_dir.sub("missing").c_str(), &kept), 0);
    EXPECT_EQ(RenderWorldSnapshotRead(m_dir.path().c_str(), &kept), 0) << "a folder";
    const std::string pipe = m_dir.sub("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A FIFO with no writer: the test would hang if the read waited for one.
    EXPECT_EQ(RenderWorldSnapshotRead(pipe.c_str(), &kept), 0) << "a pipe nobody writes, without waiting";
    // A panorama entry above 7 is only data while there is no panorama.
    std::vector<uint8_t> unused = patched(kHasPanorama0, {0});
    // With hasPanorama cleared, entry byte 200 is accepted.
    unused[kPanorama0] = 200;
    EXPECT_EQ(ReadBytes(unused, &kept), 1);
    RenderWorldSnapshotRelease(&kept);
}

TEST_F(SnapshotFile, WritesNeverLeaveATemporary)
{
    const std::string temporary = m_path + ".tmp";
    // A file already at the temporary name is left as it was, and the write reports 0 without
    // creating the target.
    WriteFile(temporary, "someone else's");
    EXPECT_EQ(RenderWorldSnapshotWrite(m_path.c_str(), &m_snapshot), 0);
    EXPECT_EQ(ReadFile(temporary), "someone else's");
    EXPECT_FALSE(PathExists(m_path));
    remove(temporary.c_str());

    // A refused camera is refused before any file is made: the next write
    // to the same path goes through.
    m_snapshot.world.previousMirrorCamera.hasPanorama = 2;
    EXPECT_EQ(RenderWorldSnapshotWrite(m_path.c_str(), &m_snapshot), 0);
    EXPECT_FALSE(PathExists(temporary));
    m_snapshot.world.previousMirrorCamera.hasPanorama = 1;
    m_snapshot.world.camera.panorama.entry[0] = 8;
    EXPECT_EQ(RenderWorldSnapshotWrite(m_path.c_str(), &m_snapshot), 0);
    m_snapshot.world.camera.panorama.entry[0] = 0;
    m_snapshot.world.spotLightCount = 73;
    EXPECT_EQ(RenderWorldSnapshotWrite(m_path.c_str(), &m_snapshot), 0);
    m_snapshot.world.spotLightCount = 2;
    m_snapshot.world.instanceCount = 4; // beyond its capacity
    EXPECT_EQ(RenderWorldSnapshotWrite(m_path.c_str(), &m_snapshot), 0);
    m_snapshot.world.instanceCount = 3;
    EXPECT_FALSE(PathExists(temporary));
    // With every value restored the write succeeds, so the refused writes left nothing at the
    // temporary name in the way.
    EXPECT_EQ(RenderWorldSnapshotWrite(m_path.c_str(), &m_snapshot), 1);

    // A folder nothing can be made in; a name taken by a folder, where the
    // temporary is written and the rename fails.
    EXPECT_EQ(RenderWorldSnapshotWrite("/proc/zv-snapshot.zvf", &m_snapshot), 0);
    EXPECT_FALSE(PathExists("/proc/zv-snapshot.zvf.tmp"));
    const std::string folder = m_dir.sub("taken");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteFile(folder + "/inside", "x");
    // The target is a folder that is not empty: the rename onto it fails, and the written
    // temporary is removed.
    EXPECT_EQ(RenderWorldSnapshotWrite(folder.c_str(), &m_snapshot), 0);
    EXPECT_FALSE(PathExists(folder + ".tmp"));
}

TEST(RenderSnapshotCopy, ReusesAnArrayLargeEnoughAndGrowsExactly)
{
    RenderWorld source;
    std::vector<RenderInstance> sourceArray;
    // The source has ten instances and one spot light.
    zvfixture::RichWorld(&source, sourceArray, 10, 1);

    RenderWorldSnapshot snapshot = {};
    RenderWorld big;
    std::vector<RenderInstance> bigArray;
    zvfixture::RichWorld(&big, bigArray, 64, 0);
    ASSERT_EQ(RenderWorldSnapshotCopy(&snapshot, &big), 1);
    // The first copy makes an owned array of exactly 64, separate from the source's vector.
    ASSERT_EQ(snapshot.world.instanceCapacity, 64u);
    const RenderInstance *owned = snapshot.ownedInstances;
    EXPECT_NE(owned, bigArray.data());

    // Ten instances fit in 64: the same array is reused and the capacity stays 64.
    ASSERT_EQ(RenderWorldSnapshotCopy(&snapshot, &source), 1);
    EXPECT_EQ(snapshot.ownedInstances, owned);
    EXPECT_EQ(snapshot.world.instances, owned);
    EXPECT_EQ(snapshot.world.instanceCapacity, 64u);
    ExpectSameWorld(snapshot.world, source, "into 64");

    // The snapshot's own world as the source: copied in place.
    ASSERT_EQ(RenderWorldSnapshotCopy(&snapshot, &snapshot.world), 1);
    ExpectSameWorld(snapshot.world, source, "onto itself");

    // A world over the snapshot's own array from its second entry on: the
    // copy overlaps itself.
    RenderWorld inside = snapshot.world;
    inside.instances = snapshot.ownedInstances + 1;
    inside.instanceCount = inside.instanceCapacity = 9;
    ASSERT_EQ(RenderWorldSnapshotCopy(&snapshot, &inside), 1);
    EXPECT_EQ(snapshot.world.instanceCount, 9u);
    EXPECT_EQ(memcmp(snapshot.ownedInstances, sourceArray.data() + 1, 9 * sizeof(RenderInstance)), 0);

    // No instances: the array and its capacity stay.
    RenderWorld none;
    RenderWorldInit(&none, nullptr, 0);
    ASSERT_EQ(RenderWorldSnapshotCopy(&snapshot, &none), 1);
    EXPECT_EQ(snapshot.ownedInstances, owned);
    EXPECT_EQ(snapshot.world.instanceCapacity, 64u);
    EXPECT_EQ(snapshot.world.instanceCount, 0u);

    // More than it holds: an array of exactly the count.
    RenderWorld more;
    std::vector<RenderInstance> moreArray;
    zvfixture::RichWorld(&more, moreArray, 70, 0);
    // 70 exceeds the 64 held, so the array grows to exactly 70, not more.
    ASSERT_EQ(RenderWorldSnapshotCopy(&snapshot, &more), 1);
    EXPECT_EQ(snapshot.world.instanceCapacity, 70u);
    ExpectSameWorld(snapshot.world, more, "grown");

    // Refused: a count above the capacity, instances without an array.
    more.instanceCount = 71;
    EXPECT_EQ(RenderWorldSnapshotCopy(&snapshot, &more), 0);
    more.instanceCount = 70;
    more.instances = nullptr;
    EXPECT_EQ(RenderWorldSnapshotCopy(&snapshot, &more), 0);
    EXPECT_EQ(RenderWorldSnapshotCopy(nullptr, &source), 0);
    more.instances = moreArray.data();
    // After three refused copies the snapshot still equals the last accepted source.
    ExpectSameWorld(snapshot.world, more, "a refused copy changes nothing");

    RenderWorldSnapshotRelease(&snapshot);
    // Release frees the owned array and leaves a null pointer and a zero count.
    EXPECT_EQ(snapshot.ownedInstances, nullptr);
    EXPECT_EQ(snapshot.world.instanceCount, 0u);
}

} // namespace
