// A builder disc whose archive carries the oval course at a track-pack
// number: the pack comes back through the archive index and installs with
// the lap the builder reports.
#include "data/archive_index.h"
#include "data/host_disc.h"
#include "data/track_pack.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "tests/data/disc_fixture.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TrackOvalDiscTest = zvtest::DiscTest;

TEST_F(TrackOvalDiscTest, TheArchiveCarriesTheOvalAtATrackPackNumber)
{
    // Class 1, course 2 of the disc tracks: 88 + 8 + 4.
    const int k_Asset = 100;
    TrackOvalSpec spec;
    spec.turn = 1;
    spec.startIndex = 9;
    const TrackOvalBuilt built = TrackOvalBuild(spec);
    zvtest::TempDir directory;
    DiscBuilderOptions options;
    options.outputs = kDiscOutputCue;
    options.movieCount = 1;
    options.archiveAssets.resize(k_Asset + 1);
    options.archiveAssets[k_Asset] = {"track-runtime-pack", built.pack.bytes};
    DiscBuilderManifest manifest;
    ASSERT_TRUE(zvtest::BuildDisc(options, directory.sub("disc"), &manifest));
    ASSERT_EQ(HostOpenDiscImage(manifest.cuePath.c_str()), 1);
    ArchiveIndexEntry index[kArchiveIndexEntries];
    ASSERT_EQ(HostLoadArchiveIndex(index, kArchiveIndexEntries), 1);
    ASSERT_EQ(index[k_Asset].size, built.pack.bytes.size());
    std::vector<uint8_t> pack(index[k_Asset].size + 4);
    ASSERT_GT(HostLoadAsset(index[k_Asset].offset, (int32_t)index[k_Asset].size, pack.data()), 0);
    EXPECT_TRUE(std::equal(built.pack.bytes.begin(), built.pack.bytes.end(), pack.begin()));
    ASSERT_EQ(InstallTrackRuntimeAssetPack(pack.data(), index[k_Asset].size, k_Asset, 1), 1);
    EXPECT_EQ(g_TrackPointCount, built.pointCount);
    EXPECT_EQ(g_TrackLength, built.lapLength);
    EXPECT_EQ(g_TrackSectionCount, built.sectionCount);
    UninstallTrackData();
}

} // namespace
