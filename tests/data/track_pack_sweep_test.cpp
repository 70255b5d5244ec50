// Every byte of the minimal track pack set to 0x00 and to 0xFF in turn: no
// crash (the suite runs under AddressSanitizer), the validator and the
// installer agree, and a rejected pack leaves the installed track as it was.
#include "data/track_pack.h"
#include "tests/data/track_pack_fixture.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <gtest/gtest.h>

namespace {

class TrackPackSweep : public testing::TestWithParam<uint32_t> {};

TEST_P(TrackPackSweep, ValidatorAndInstallerAgreeOnEverySingleByteChange)
{
    RuntimeConfigReset();
    g_GrandPrixSeries = 1;
    TrackPackBuilt installed = TrackPackBuildMinimal(0);
    ASSERT_EQ(InstallTrackRuntimeAssetPack(installed.bytes.data(), installed.bytes.size(), 90, 1), 1);
    TrackInstallSnapshot before = TakeTrackInstallSnapshot();

    TrackPackBuilt built = TrackPackBuildMinimal(GetParam());
    std::vector<uint8_t> pack = built.bytes;
    uint32_t accepted = 0;
    uint32_t rejected = 0;
    for (size_t at = 0; at < pack.size(); at++) {
        for (uint8_t value : {(uint8_t)0x00, (uint8_t)0xFF}) {
            uint8_t saved = pack[at];
            pack[at] = value;
            int valid = IsValidTrackRuntimeAssetPack(pack.data(), pack.size(), 92, 1);
            int done = InstallTrackRuntimeAssetPack(pack.data(), pack.size(), 92, 1);
            ASSERT_EQ(valid, done) << "byte " << at << " = " << (int)value;
            if (done) {
                accepted++;
                // Back to the first track, so each rejection is checked
                // against the same installation.
                ASSERT_EQ(InstallTrackRuntimeAssetPack(installed.bytes.data(), installed.bytes.size(), 90, 1), 1);
                before = TakeTrackInstallSnapshot();
            } else {
                rejected++;
                ASSERT_TRUE(TakeTrackInstallSnapshot().bytes == before.bytes) << "byte " << at << " = " << (int)value;
            }
            pack[at] = saved;
        }
    }
    // Both verdicts occur: the render table and palette take any byte, the
    // header takes none.
    EXPECT_GT(accepted, 0u);
    EXPECT_GT(rejected, 0u);
    g_GrandPrixSeries = 0;
}

// Blocks at 4-aligned offsets, and at offsets one byte apart from them.
INSTANTIATE_TEST_SUITE_P(Gaps, TrackPackSweep, testing::Values(0u, 1u));

} // namespace
