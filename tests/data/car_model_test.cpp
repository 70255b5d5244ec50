// Car model assets and the two car model slots: the builder's minimal asset
// with one field changed at a time, installation with body colours, the
// relocation to the asset base before a race, the geometry comparison and
// car runtime packs.
#include "data/asset_install.h"
#include "data/car_model.h"
#include "data/host_state_asset.h"
#include "data/le_read.h"
#include "game/car/car_tables.h"
#include "game/render/render_state.h"
#include "tests/data/asset_fixture.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

using assettest::AssetTest;
using assettest::GpuLogText;

// The minimal car model asset: a 32-byte header with the bank size 148 at
// 24, the bank offset 40 at 32, the image offset 188 at 36, the bank from
// 40 and the 32,768-byte image from 188; 32,956 bytes.
static AssetBytes MinimalCar(uint16_t seed = 7)
{
    // The seed varies only the image: GeometryComparison expects the banks built with seeds 1 and
    // 2 to compare equal.
    return AssetBuildCarModelAsset(AssetBuildMinimalModelBank(), seed);
}

// One mutation of the minimal asset: when offset is nonzero, value is written there as a
// little-endian word, then the asset is resized by sizeChange; the remaining fields are the
// expected results.
struct CarCase {
    const char *name;
    size_t offset;
    uint32_t value;
    int64_t sizeChange; // bytes added (or cut) at the end
    int serialized;     // IsValidSerializedCarModelAsset
    // Also the expected result of InstallCarModelAsset, which accepts exactly what
    // IsValidCarModelAsset accepts in these cases.
    int whole;          // with the model bank
};

TEST_F(AssetTest, CarModelAssetRules)
{
    const AssetBytes car = MinimalCar();
    // 188 + 32,768 = 32,956: the image runs to the end of the asset with nothing after it.
    ASSERT_EQ(car.size(), 32956u);
    // The 147 and 257 cases pass the serialized check but fail the whole one, so only the whole
    // check reads inside the bank; the two size cases put the upper limit at 0x20000 bytes.
    const CarCase cases[] = {
        {"as built", 0, 0, 0, 1, 1},
        {"image one byte short", 0, 0, -1, 0, 0},
        {"asset of 0x20000 bytes", 0, 0, 0x20000 - 32956, 1, 1},
        {"asset of 0x20001 bytes", 0, 0, 0x20001 - 32956, 0, 0},
        {"bank size negative", 24, 0xFFFFFFFC, 0, 0, 0},
        {"bank size past the asset", 24, 0x7FFFFFF0, 0, 0, 0},
        {"bank offset 44", 32, 44, 0, 0, 0},
        {"image offset not after the bank", 36, 192, 0, 0, 0},
        {"bank size 152 leaves the image short", 24, 152, 0, 0, 0},
        {"bank size 147 cuts the bank", 24, 147, 0, 1, 0},
        {"bank count 257", 40, 257, 0, 1, 0},
    };
    for (const CarCase &c : cases) {
        AssetBytes mutant = car;
        if (c.offset != 0) {
            LeWrite32(mutant.data() + c.offset, c.value);
            // Example: bank size 152 moves the image offset to 192, leaving 32,764 image bytes,
            // four short; bank size 147 moves it to 187. The negative and oversized sizes leave
            // the image offset at 188.
            if (c.offset == 24 && c.value < 0x10000) {
                LeWrite32(mutant.data() + 36, c.value + 40); // keep the image offset in step
            }
        }
        // The size goes through int64_t so that a negative sizeChange cuts bytes off the end.
        mutant.resize((size_t)((int64_t)mutant.size() + c.sizeChange));
        EXPECT_EQ(IsValidSerializedCarModelAsset(mutant.data(), mutant.size()), c.serialized) << c.name;
        EXPECT_EQ(IsValidCarModelAsset(mutant.data(), mutant.size()), c.whole) << c.name;
        // Car 11 lies outside the range 0 to 9 that BodyColoursOnlyForCarsZeroToNine shows being
        // painted, so installing writes no colours into the mutant.
        EXPECT_EQ(InstallCarModelAsset(mutant.data(), mutant.size(), 1, 11, kModelOwnerUnknown), c.whole) << c.name;
        // Clears the slots after each case so a successful install cannot carry into the next one.
        assettest::ResetInstallations();
    }
    // Too short even to reach the bank at offset 40.
    EXPECT_FALSE(IsValidSerializedCarModelAsset(car.data(), 39));
}

TEST_F(AssetTest, InstallFillsTheSlotAndItsModelBank)
{
    AssetBytes car = MinimalCar();
    // Only slots 0 and 1 exist: 2 and -1 are refused.
    EXPECT_FALSE(InstallCarModelAsset(car.data(), car.size(), 2, 0, kModelOwnerUnknown));
    EXPECT_FALSE(InstallCarModelAsset(car.data(), car.size(), -1, 0, kModelOwnerUnknown));
    ASSERT_TRUE(InstallCarModelAsset(car.data(), car.size(), 1, 12, kModelOwnerUnknown));
    ASSERT_NE(g_CarModelSlots[1], nullptr);
    EXPECT_EQ(memcmp(g_CarModelSlots[1]->header, car.data(), 32), 0);
    // The slot points into the caller's buffer, at the bank offset 40 and the image offset 188, so
    // that buffer has to outlive the installation.
    EXPECT_EQ(g_CarModelSlots[1]->modelBank, car.data() + 40);
    EXPECT_EQ(g_CarModelSlots[1]->image, car.data() + 188);
    EXPECT_EQ(g_CarImageSlots[1], car.data() + 188);
    // Maps the slot back to the start of the serialized asset.
    EXPECT_EQ(FindSerializedCarModelAsset(g_CarModelSlots[1]), car.data());
    EXPECT_EQ(g_ModelBanks[1].count, 2);
    // The first model sits 84 bytes into the bank; RelocateTest finds the second at 108.
    EXPECT_EQ(g_ModelBanks[1].models[0], car.data() + 40 + 84);
    // Installing into slot 1 leaves slot 0 empty.
    EXPECT_EQ(g_CarModelSlots[0], nullptr);
    EXPECT_EQ(GpuLogText(), "") << "installing does not upload the image";
}

TEST_F(AssetTest, BodyColoursOnlyForCarsZeroToNine)
{
    // Every slot gets colours 3 and 5, so a painted car shows a change in its palette words.
    CarSlotTable table{};
    for (CarSlot &slot : table.cars) {
        slot.bodyColour = 3;
        slot.secondColour = 5;
    }
    const AssetBytes pristine = MinimalCar();
    struct {
        int32_t car;
        bool painted;
        bool withTable;
    } cases[] = {{0, true, true}, {9, true, true}, {10, false, true}, {12, false, true},
                 {-1, false, true}, {4, false, false}};
    for (const auto &c : cases) {
        // The last case runs with no table at all: car 4 is in range but stays unpainted.
        g_CarTable = c.withTable ? &table : nullptr;
        AssetBytes car = pristine;
        // Slot 0 is installed over in each case; a fresh copy of the pristine asset keeps the
        // cases apart.
        ASSERT_TRUE(InstallCarModelAsset(car.data(), car.size(), 0, c.car, kModelOwnerUnknown)) << c.car;
        // Only the palette area, image words 14384 .. 15416, is written.
        const size_t image = 188, first = image + 2 * 14384, end = image + 2 * 15417;
        // end is one word past 15416, so first = 188 + 28,768 = 28,956 and end = 188 + 30,834 =
        // 31,022.
        const bool changed = memcmp(car.data() + first, pristine.data() + first, end - first) != 0;
        EXPECT_EQ(changed, c.painted) << c.car;
        EXPECT_EQ(memcmp(car.data() + end, pristine.data() + end, car.size() - end), 0) << c.car;
        EXPECT_EQ(memcmp(car.data(), pristine.data(), first), 0) << c.car;
    }
    // Clears the global pointer to the stack table before the table goes out of scope.
    g_CarTable = nullptr;
}

TEST_F(AssetTest, SelectAndUploadSlots)
{
    AssetBytes car = MinimalCar();
    ASSERT_TRUE(InstallCarModelAsset(car.data(), car.size(), 0, 11, kModelOwnerUnknown));
    SelectCarModelSlot(0);
    EXPECT_EQ(g_CarModelAsset, g_CarModelSlots[0]);
    SelectCarModelSlot(1); // empty: keeps the current car model
    EXPECT_EQ(g_CarModelAsset, g_CarModelSlots[0]);
    // Slot 2 does not exist and likewise keeps the current model.
    SelectCarModelSlot(2);
    EXPECT_EQ(g_CarModelAsset, g_CarModelSlots[0]);

    // Uploading an empty or a nonexistent slot sends nothing to the GPU.
    UploadCarImage(1);
    UploadCarImage(2);
    EXPECT_EQ(GpuLogText(), "");
    UploadCarImage(0);
    EXPECT_EQ(GpuLogText(), "L 704 0 64 256\n") << "no DrawSync after the car image";
    // The upload takes its pixels straight from the image inside the installed asset.
    EXPECT_EQ(assettest::GpuLog()[0].pixels, car.data() + 188);

    // Clearing the slot that holds the current model also drops the current model, the slot's
    // asset index and its model bank.
    ClearCarModelSlot(0);
    EXPECT_EQ(g_CarModelAsset, nullptr);
    EXPECT_EQ(g_CarModelSlots[0], nullptr);
    EXPECT_EQ(g_CarImageSlots[0], nullptr);
    EXPECT_EQ(g_CarModelSlotAssetIndex[0], -1);
    EXPECT_EQ(g_ModelBanks[0].count, 0);
    EXPECT_EQ(g_ModelBanks[0].models[0], nullptr);
}

TEST_F(AssetTest, PublishNeedsEveryPointer)
{
    uint8_t asset[4] = {}, header[32] = {1, 2, 3}, bank[4] = {}, image[4] = {};
    // Each of the four pointers must be non-null and the slot 0 or 1; any one failing refuses the
    // publish.
    EXPECT_FALSE(PublishCarModelSlot(nullptr, header, bank, image, 0));
    EXPECT_FALSE(PublishCarModelSlot(asset, nullptr, bank, image, 0));
    EXPECT_FALSE(PublishCarModelSlot(asset, header, nullptr, image, 0));
    EXPECT_FALSE(PublishCarModelSlot(asset, header, bank, nullptr, 0));
    EXPECT_FALSE(PublishCarModelSlot(asset, header, bank, image, 2));
    ASSERT_TRUE(PublishCarModelSlot(asset, header, bank, image, 1));
    EXPECT_EQ(g_CarModelSlots[1]->header[2], 3);
    EXPECT_EQ(g_CarModelSlots[1]->modelBank, bank);
    // The slot maps back to the asset pointer given at publish, not to the separate header.
    EXPECT_EQ(FindSerializedCarModelAsset(g_CarModelSlots[1]), asset);
    EXPECT_EQ(FindSerializedCarModelAsset(nullptr), nullptr);
}

// A car in slot 1 at 0x40000 into the asset area, moved to the asset base.
class RelocateTest : public AssetTest {
protected:
    // Places a copy of the car 0x40000 into the asset area, installs it in slot 1 as owner 20 and
    // makes slot 1 the current car.
    void SetUp() override
    {
        AssetTest::SetUp();
        car = MinimalCar();
        area = AssetMemoryArea();
        asset = area + 0x40000;
        memcpy(asset, car.data(), car.size());
        ASSERT_TRUE(InstallCarModelAsset(asset, car.size(), 1, 11, 20)); // asset 10 + 2 × 5
        // Set by hand; MovesHeaderAndBankToTheBase expects relocation to carry it to slot 0.
        g_CarModelSlotAssetIndex[1] = 5;
        SelectCarModelSlot(1);
        g_CarModelSlot = 1;
    }
    void TearDown() override
    {
        // The first 0x80000 bytes cover both the base and the copy at 0x40000, which ends at
        // 0x480BC.
        memset(area, 0, 0x80000);
        AssetTest::TearDown();
    }
    AssetBytes car;
    uint8_t *area = nullptr;
    uint8_t *asset = nullptr;
};

TEST_F(RelocateTest, MovesHeaderAndBankToTheBase)
{
    // Relocation moves the current car from slot 1 to slot 0 at the asset base.
    ASSERT_TRUE(RelocateCarModel());
    // Header and bank, the asset's first 188 bytes, are copied to the base; the image is not.
    EXPECT_EQ(memcmp(area, car.data(), 188), 0);
    EXPECT_EQ(g_CarModelAsset, g_CarModelSlots[0]);
    EXPECT_EQ(g_CarModelSlots[0]->modelBank, area + 40);
    EXPECT_EQ(memcmp(g_CarModelSlots[0]->header, car.data(), 32), 0);
    // Model pointers are rebased onto the copied bank: the second model keeps its offset of 108
    // into the bank.
    EXPECT_EQ(g_ModelBanks[0].models[1], area + 40 + 108);
    // The load cursor sits right after the copied bank, 188 bytes into the area.
    EXPECT_EQ(g_AssetLoadCursor, area + 188);
    EXPECT_EQ(g_CarModelSlotAssetIndex[0], 5);
    EXPECT_EQ(g_ModelBanks[0].owner, 20); // the importer takes it for car asset 20 only
    EXPECT_EQ(g_CarModelSlot, 0);
    // Race loads write from the cursor on: nothing of slot 0 points there.
    EXPECT_EQ(g_CarModelSlots[0]->image, nullptr);
    EXPECT_EQ(g_CarImageSlots[0], nullptr);
    EXPECT_EQ(FindSerializedCarModelAsset(g_CarModelSlots[0]), nullptr);
    // With no image pointer, uploading slot 0 sends nothing.
    UploadCarImage(0);
    EXPECT_EQ(GpuLogText(), "");
}

TEST_F(RelocateTest, SecondCallLeavesWhatTheFirstLeft)
{
    ASSERT_TRUE(RelocateCarModel());
    // The snapshot and the first 0x1000 bytes are taken after the first call, so the second call
    // must change neither.
    const assettest::RegistrySnapshot once = assettest::TakeRegistrySnapshot();
    std::vector<uint8_t> base(area, area + 0x1000);
    ASSERT_TRUE(RelocateCarModel());
    EXPECT_TRUE(assettest::TakeRegistrySnapshot() == once);
    EXPECT_EQ(memcmp(base.data(), area, base.size()), 0);
}

// Each case damages one thing after a normal install; the base with no room leaves 100 bytes of
// the load buffer, fewer than the 188 that header and bank take, and the base 1000 bytes into the
// asset lies inside the image, which starts at 188.
TEST_F(RelocateTest, RefusesWhatItCannotMoveSafely)
{
    struct {
        const char *name;
        void (*arrange)(uint8_t *area, uint8_t *asset);
    } cases[] = {
        {"no current car model", [](uint8_t *, uint8_t *) { g_CarModelAsset = nullptr; }},
        {"bank count 257", [](uint8_t *, uint8_t *asset) { LeWrite32(asset + 40, 257); }},
        {"image offset changed", [](uint8_t *, uint8_t *asset) { LeWrite32(asset + 36, 200); }},
        {"base with no room", [](uint8_t *, uint8_t *) { g_AssetBase = g_LoadBuffer + kLoadBufferBytes - 100; }},
        {"base outside every region", [](uint8_t *, uint8_t *) { g_AssetBase = nullptr; }},
        {"base inside the image", [](uint8_t *, uint8_t *asset) { g_AssetBase = asset + 1000; }},
    };
    // The asset as installed, copied back before each case so one case's damage does not reach the
    // next.
    const std::vector<uint8_t> pristine(asset, asset + car.size());
    for (const auto &c : cases) {
        memcpy(asset, pristine.data(), pristine.size());
        assettest::ResetInstallations();
        // Reinstalled with an unknown owner for each case, then made current before the case
        // damages something.
        ASSERT_TRUE(InstallCarModelAsset(asset, car.size(), 1, 11, kModelOwnerUnknown));
        SelectCarModelSlot(1);
        c.arrange(area, asset);
        const assettest::RegistrySnapshot before = assettest::TakeRegistrySnapshot();
        EXPECT_FALSE(RelocateCarModel()) << c.name;
        // A refused relocation leaves the registry as the snapshot before the call recorded it.
        EXPECT_TRUE(assettest::TakeRegistrySnapshot() == before) << c.name;
    }
}

TEST_F(AssetTest, GeometryComparison)
{
    const AssetBytes car = MinimalCar(1);
    AssetBytes repainted = MinimalCar(2);
    // Different seeds give different images over the same bank, which compare equal in car mode,
    // mode 0.
    EXPECT_TRUE(CarBankGeometryEqual(car.data(), car.size(), repainted.data(), repainted.size(), 0));
    AssetBytes moved = car;
    moved[40 + 21]++; // a vertex
    EXPECT_FALSE(CarBankGeometryEqual(car.data(), car.size(), moved.data(), moved.size(), 0));
    // Banks that differ only in length.
    AssetBytes longer = car;
    // Bank size 152 against 148 compares unequal even though the first 148 bytes match.
    LeWrite32(longer.data() + 24, 152);
    EXPECT_FALSE(CarBankGeometryEqual(car.data(), car.size(), longer.data(), longer.size(), 0));
    AssetBytes tiny = car;
    // Even against itself, a bank of 11 bytes fails and one of 12 passes, so 12 bytes is the
    // smallest bank compared.
    LeWrite32(tiny.data() + 24, 11);
    EXPECT_FALSE(CarBankGeometryEqual(tiny.data(), tiny.size(), tiny.data(), tiny.size(), 0));
    LeWrite32(tiny.data() + 24, 12);
    EXPECT_TRUE(CarBankGeometryEqual(tiny.data(), tiny.size(), tiny.data(), tiny.size(), 0));
    AssetBytes far = car;
    // A bank offset of 39 fails even against itself, as does an asset cut to 39 bytes on the next
    // line.
    LeWrite32(far.data() + 32, 39);
    EXPECT_FALSE(CarBankGeometryEqual(far.data(), far.size(), far.data(), far.size(), 0));
    EXPECT_FALSE(CarBankGeometryEqual(car.data(), 39, car.data(), car.size(), 0));

    // Track mode: the block between the header offsets at 12 and 16.
    AssetBytes pack(44 + 64, 0);
    // Track mode compares the bytes from the offset at 12 up to the offset at 16, here 48 to 96 of
    // a 108-byte pack whose header takes 44 bytes.
    LeWrite32(pack.data() + 12, 48);
    LeWrite32(pack.data() + 16, 96);
    for (size_t i = 48; i < 96; i++) {
        pack[i] = (uint8_t)i;
    }
    AssetBytes other = pack;
    other[100] = 1; // outside the block
    EXPECT_TRUE(CarBankGeometryEqual(pack.data(), pack.size(), other.data(), other.size(), 1));
    other[60] ^= 1;
    EXPECT_FALSE(CarBankGeometryEqual(pack.data(), pack.size(), other.data(), other.size(), 1));
    other = pack;
    // An end of 200 lies past the pack's 108 bytes.
    LeWrite32(other.data() + 16, 200);
    EXPECT_FALSE(CarBankGeometryEqual(other.data(), other.size(), other.data(), other.size(), 1));
    // 59 - 48 = 11 bytes, one short of the 12 that car mode also needs.
    LeWrite32(other.data() + 16, 59);
    EXPECT_FALSE(CarBankGeometryEqual(other.data(), other.size(), other.data(), other.size(), 1)) << "11 bytes";
    // A start of 40 lies inside the 44-byte header.
    LeWrite32(other.data() + 12, 40);
    LeWrite32(other.data() + 16, 96);
    EXPECT_FALSE(CarBankGeometryEqual(other.data(), other.size(), other.data(), other.size(), 1)) << "in the header";
    EXPECT_FALSE(CarBankGeometryEqual(pack.data(), 43, pack.data(), 43, 1));
}

// The minimal car runtime pack: offsets 20, 372, then the bank header, the
// 892-byte table, the bank body and a one-image chain.
TEST_F(AssetTest, CarRuntimePackRules)
{
    // The builder reports the five offsets it wrote into the 20-byte pack header.
    AssetCarRuntimeLayout layout;
    const AssetBytes pack = AssetBuildCarRuntimePack(&layout);
    ASSERT_EQ(layout.offsets[0], 20u);
    // 372 - 20 = 352 bytes of specification, the only length the cases below accept.
    ASSERT_EQ(layout.offsets[1], 372u);
    ASSERT_EQ(layout.offsets[3] - layout.offsets[2], 892u);
    CarRuntimePack view;
    ASSERT_TRUE(CarRuntimePackOpen(pack.data(), pack.size(), &view));
    EXPECT_EQ(view.specification, pack.data() + 20);
    EXPECT_EQ(view.bankHeader, pack.data() + 372);
    EXPECT_EQ(view.parameterSize, 892u);
    EXPECT_EQ(view.images, pack.data() + layout.offsets[4]);
    EXPECT_EQ(view.imageSize, 48u);

    // Each case rewrites one word of the pack header: field is its byte offset, 0 to 16, for the
    // five offsets in order.
    struct {
        const char *name;
        size_t field;
        uint32_t value;
        int valid;
    } cases[] = {
        {"specification inside the header", 0, 19, 0},
        {"specification of 351 bytes", 0, 21, 0},
        {"specification of 352 bytes from 20", 0, 20, 1},
        {"header before the car specification", 4, 20, 0},
        {"table of 891 bytes", 8, layout.offsets[2] + 1, 0},
        {"table of 892 bytes", 8, layout.offsets[2], 1},
        {"body before the table", 12, layout.offsets[2], 0},
        {"images at the end", 16, (uint32_t)pack.size(), 0},
        {"images not a chain", 16, layout.offsets[4] + 4, 0},
    };
    for (const auto &c : cases) {
        AssetBytes mutant = pack;
        LeWrite32(mutant.data() + c.field, c.value);
        EXPECT_EQ(IsValidCarRuntimePack(mutant.data(), mutant.size()), c.valid) << c.name;
    }
    // 19 bytes cannot hold the 20-byte header.
    EXPECT_FALSE(IsValidCarRuntimePack(pack.data(), 19));
}

} // namespace
