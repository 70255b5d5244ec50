// A builder disc whose archive holds the asset builder's assets: the
// manifest names each entry's kind and each disc course's road, and every
// entry read back through the disc image and the archive index passes the
// validator of its kind. The placeholder form stays as it was.
#include "data/archive_index.h"
#include "data/asset_install.h"
#include "data/car_model.h"
#include "data/host_disc.h"
#include "data/track_pack.h"
#include "game/track/track_points.h"
#include "tests/data/disc_fixture.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AssetDiscTest = zvtest::DiscTest;

using zvtest::ManifestValue;

// The arc kinds a runtime pack's road uses, as bits (1 << kind); 0 for a
// pack or road that does not open.
static uint32_t RoadArcKinds(const std::vector<uint8_t> &pack)
{
    TrackPackBlock blocks[kTrackPackBlockCount];
    RoadView road;
    if (!TrackPackOpen(pack.data(), pack.size(), blocks) ||
        !RoadOpen(blocks[kTrackBlockRoad].data, blocks[kTrackBlockRoad].size, &road)) {
        return 0;
    }
    uint32_t kinds = 0;
    for (uint32_t i = 0; i < road.pointCount; i++) {
        TrackPoint point;
        RoadRead(&road, i, &point);
        if ((point.flags & 3) != 0) {
            kinds |= 1u << (point.flags & 3);
        }
    }
    return kinds;
}

TEST_F(AssetDiscTest, ArchiveOfAssetsReadsBackValid)
{
    zvtest::TempDir directory;
    DiscBuilderOptions options;
    options.outputs = kDiscOutputCue | kDiscOutputFiles;
    options.audioTracks.clear();
    AssetBuilderFillDiscArchive(&options);
    DiscBuilderManifest disc;
    ASSERT_TRUE(zvtest::BuildDisc(options, directory.sub("disc"), &disc));
    const std::string manifest = "\n" + zvtest::ReadFile(disc.manifestPath);
    EXPECT_EQ(ManifestValue(manifest, "archive.0.kind"), "image");
    EXPECT_EQ(ManifestValue(manifest, "archive.10.kind"), "car-model");
    EXPECT_EQ(ManifestValue(manifest, "archive.11.kind"), "car-runtime");
    EXPECT_EQ(ManifestValue(manifest, "archive.86.kind"), "race-voice");
    EXPECT_EQ(ManifestValue(manifest, "archive.133.kind"), "track-texture-pack");
    EXPECT_EQ(ManifestValue(manifest, "archive.134.kind"), "track-runtime-pack");
    // Each disc course's oval: 2 x (8 + 64) points; a lap of two straights of
    // 4000 and 128 arc segments of 2048 sin 2.8125 degrees, 100 rounded.
    for (const char *course : {"course.0", "course.1", "course.2", "course.3"}) {
        EXPECT_EQ(ManifestValue(manifest, course), "points 144 lap_length 20800") << course;
    }
    EXPECT_EQ(ManifestValue(manifest, "course.4"), "");

    ASSERT_EQ(HostOpenDiscImage(disc.cuePath.c_str()), 1);
    ArchiveIndexEntry index[kArchiveIndexEntries];
    ASSERT_EQ(HostLoadArchiveIndex(index, kArchiveIndexEntries), 1);
    int checked = 0;
    int runtimePacks = 0;
    for (int32_t number = 0; number < kArchiveIndexEntries; number++) {
        const std::string kind = AssetArchiveEntryKind(number);
        const AssetBytes expected = AssetBuildArchiveEntry(number);
        EXPECT_EQ(ManifestValue(manifest, "archive." + std::to_string(number) + ".kind"), kind);
        ASSERT_EQ(index[number].size, expected.size()) << number;
        std::vector<uint8_t> bytes(expected.size() + 4);
        const int32_t loaded = HostLoadAsset(index[number].offset, (int32_t)index[number].size, bytes.data());
        ASSERT_EQ(loaded, (int32_t)(expected.size() & ~3u)) << number;
        bytes.resize(expected.size());
        ASSERT_EQ(bytes, expected) << number;
        int valid = 1;
        if (kind == "image") {
            valid = IsValidImageAsset(bytes.data(), bytes.size());
        } else if (kind == "track-texture-pack") {
            valid = IsValidTexturePack(bytes.data(), bytes.size());
        } else if (kind == "car-model") {
            valid = IsValidCarModelAsset(bytes.data(), bytes.size());
        } else if (kind == "car-runtime") {
            valid = IsValidCarRuntimePack(bytes.data(), bytes.size());
        } else if (kind == "track-runtime-pack") {
            valid = IsValidTrackRuntimeAssetPack(bytes.data(), bytes.size(), number, 0);
            // 88 + 8 x class + 2 x course: even courses turn left (arc kind
            // 2), odd ones right (kind 1), in every class.
            const int32_t course = (number - 88) / 2 % 4;
            EXPECT_EQ(RoadArcKinds(bytes), course % 2 == 0 ? 1u << 2 : 1u << 1) << number;
            EXPECT_EQ(bytes.size() % 4, 0u) << "a disc read keeps whole words only";
            runtimePacks++;
        } else {
            continue;
        }
        EXPECT_TRUE(valid) << number << " " << kind;
        checked++;
    }
    // 16 images, 32 car models, 32 car runtime packs, 24 texture packs, 24
    // track runtime packs.
    EXPECT_EQ(checked, 16 + 32 + 32 + 24 + 24);
    EXPECT_EQ(runtimePacks, 24);
}

TEST_F(AssetDiscTest, PlaceholdersKeepTheirBytesBesideAssets)
{
    zvtest::TempDir directory;
    DiscBuilderOptions options;
    options.outputs = kDiscOutputFiles;
    options.audioTracks.clear();
    options.archiveEntryCount = 12;
    DiscBuilderManifest plain;
    ASSERT_TRUE(zvtest::BuildDisc(options, directory.sub("plain"), &plain));
    options.archiveAssets.resize(3);
    options.archiveAssets[1] = {"image", AssetBuildArchiveEntry(1)};
    DiscBuilderManifest mixed;
    ASSERT_TRUE(zvtest::BuildDisc(options, directory.sub("mixed"), &mixed));
    const std::string a = zvtest::ReadFile(plain.archivePath);
    const std::string b = zvtest::ReadFile(mixed.archivePath);
    for (int e = 0; e < 12; e++) {
        EXPECT_EQ(mixed.archiveKinds[e], e == 1 ? "image" : "placeholder") << e;
        if (e != 1) {
            ASSERT_EQ(plain.archiveSizes[e], mixed.archiveSizes[e]) << e;
            EXPECT_EQ(a.substr(plain.archiveStarts[e] * 2048, plain.archiveSizes[e]),
                      b.substr(mixed.archiveStarts[e] * 2048, mixed.archiveSizes[e]))
                << e;
        }
    }
    EXPECT_EQ(mixed.archiveSizes[1], AssetBuildArchiveEntry(1).size());
}

} // namespace
