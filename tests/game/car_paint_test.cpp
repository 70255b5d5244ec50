// Car paint on hand-made images: which words each paint writes (slots
// listed by hand from the image layout), the colours worked by hand from
// the paint's light and dark 5-bit channels, and the upload of the current
// car slot's image.
#include "data/car_model.h"
#include "data/le_read.h"
#include "game/car/car_paint.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/game/upload_recorder.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr size_t kImageBytes = 2 * kCarImageWords;

// The word indices a paint writes, listed by hand: base + slot + stop.
std::set<uint32_t> PrimaryWords(void)
{
    std::set<uint32_t> words = {14513, 15089, 15090, 15091, 15092, 15093};
    for (uint32_t start : {14385u, 14449u, 14577u, 14641u, 14769u, 14961u, 15025u, 15153u, 15217u}) {
        words.insert({start, start + 1, start + 2});
    }
    for (uint32_t start : {14705u, 14833u, 14897u, 15409u}) {
        words.insert({start, start + 1, start + 2, start + 3});
    }
    return words;
}
std::set<uint32_t> SecondaryWords(void)
{
    std::set<uint32_t> words = {15094, 15095, 15096, 15097, 15098};
    for (uint32_t start : {14388u, 14452u, 14580u, 14772u, 14964u, 15028u, 15156u, 15220u}) {
        words.insert({start, start + 1, start + 2});
    }
    for (uint32_t start : {14709u, 14837u, 14901u, 15413u}) {
        words.insert({start, start + 1, start + 2, start + 3});
    }
    return words;
}

std::set<uint32_t> ChangedWords(const std::vector<uint8_t> &image, size_t at)
{
    std::set<uint32_t> changed;
    for (uint32_t w = 0; w < kCarImageWords; w++) {
        if (LeRead16(&image[at + 2 * w]) != 0) {
            changed.insert(w);
        }
    }
    return changed;
}

uint32_t Word(const std::vector<uint8_t> &image, size_t at, uint32_t w)
{
    return LeRead16(&image[at + 2 * w]);
}

TEST(CarPaintTest, PaintsWriteExactlyTheirSlots)
{
    std::vector<uint8_t> image(kImageBytes, 0);
    ApplyPrimaryBodyColor(0, image.data());
    EXPECT_EQ(ChangedWords(image, 0), PrimaryWords());
    std::fill(image.begin(), image.end(), 0);
    ApplySecondaryBodyColor(17, image.data());
    EXPECT_EQ(ChangedWords(image, 0), SecondaryWords());
    // The secondary's light and dark are paint 17's.
    EXPECT_EQ(Word(image, 0, 14388), 0xA5ABu);
    EXPECT_EQ(Word(image, 0, 14390), 0x8CA4u);
    EXPECT_EQ(Word(image, 0, 15098), 0x8CA4u);
}

// Paint 0: light 0xBE73 (19, 19, 15), dark 0x9929 (9, 9, 6). Halves (9, 9, 7)
// and (4, 4, 3); middle (13, 13, 10) = 0xA9AD. Thirds: 2 x 28 / 3 = 18 and
// 2 x 21 / 3 = 14 give 0xBA52; 28 / 3 = 9 and 21 / 3 = 7 give 0x9D29. Five
// stops: (9, 9, 7) + (6, 6, 5) = 0xB1EF and (4, 4, 3) + (6, 6, 5) = 0xA14A.
TEST(CarPaintTest, PaintZeroColoursWorkedByHand)
{
    // An odd byte address: words are written byte by byte.
    std::vector<uint8_t> image(kImageBytes + 1, 0);
    const size_t at = 1;
    ApplyPrimaryBodyColor(0, image.data() + at);
    EXPECT_EQ(image[0], 0);
    const uint32_t three[3] = {0xBE73, 0xA9AD, 0x9929};
    for (uint32_t start : {14385u, 14449u, 15217u}) {
        for (uint32_t k = 0; k < 3; k++) {
            EXPECT_EQ(Word(image, at, start + k), three[k]) << start + k;
        }
    }
    EXPECT_EQ(Word(image, at, 14513), 0xBE73u);
    const uint32_t four[4] = {0xBE73, 0xBA52, 0x9D29, 0x9929};
    for (uint32_t start : {14705u, 15409u}) {
        for (uint32_t k = 0; k < 4; k++) {
            EXPECT_EQ(Word(image, at, start + k), four[k]) << start + k;
        }
    }
    const uint32_t five[5] = {0xBE73, 0xB1EF, 0xA9AD, 0xA14A, 0x9929};
    for (uint32_t k = 0; k < 5; k++) {
        EXPECT_EQ(Word(image, at, 15089 + k), five[k]) << 15089 + k;
    }
    // The secondary puts the same gradients at its own places.
    ApplySecondaryBodyColor(0, image.data() + at);
    EXPECT_EQ(Word(image, at, 14388), 0xBE73u);
    EXPECT_EQ(Word(image, at, 14389), 0xA9ADu);
    EXPECT_EQ(Word(image, at, 15414), 0xBA52u);
    EXPECT_EQ(Word(image, at, 15416), 0x9929u);
    EXPECT_EQ(Word(image, at, 15095), 0xB1EFu);
    EXPECT_EQ(image[at + 2 * 15416 + 1], 0x99) << "the high byte of the last word written";
    EXPECT_EQ(Word(image, at, 15417), 0u);
}

TEST(CarPaintTest, OutOfRangePaintsPaintZero)
{
    for (int32_t which = 0; which < 2; which++) {
        std::vector<uint8_t> zero(kImageBytes, 0xEE), other(kImageBytes, 0xEE);
        ApplyBodyColours(0, zero.data(), which);
        for (int32_t paint : {18, -1, INT32_MIN, 255}) {
            std::fill(other.begin(), other.end(), 0xEE);
            ApplyBodyColours(paint, other.data(), which);
            EXPECT_EQ(other, zero) << paint << " " << which;
        }
        std::fill(other.begin(), other.end(), 0xEE);
        ApplyBodyColours(17, other.data(), which);
        EXPECT_NE(other, zero);
    }
    ApplyPrimaryBodyColor(0, nullptr); // nothing to paint
}

using zvtest::RecordUpload;
std::vector<zvtest::Upload> &s_uploads = zvtest::RecordedUploads();

TEST(CarPaintTest, SettingAPaintUploadsTheCurrentSlotImageOnce)
{
    const GpuCallTable saved = _gpucb;
    _gpucb.addque2 = RecordUpload;
    CarModelAsset *const savedAsset = g_CarModelAsset;
    const int32_t savedSlot = g_CarModelSlot;
    uint8_t *const savedImages[2] = {g_CarImageSlots[0], g_CarImageSlots[1]};
    std::vector<uint8_t> image0(kImageBytes, 0), image1(kImageBytes, 0);
    g_CarImageSlots[0] = image0.data();
    g_CarImageSlots[1] = image1.data();

    g_CarModelSlot = 1;
    s_uploads.clear();
    SetSecondaryBodyColor(17);
    ASSERT_EQ(s_uploads.size(), 1u);
    EXPECT_EQ(s_uploads[0].pixels, image1.data());
    EXPECT_EQ(s_uploads[0].rect.x, 704);
    EXPECT_EQ(s_uploads[0].rect.y, 0);
    EXPECT_EQ(s_uploads[0].rect.w, 64);
    EXPECT_EQ(s_uploads[0].rect.h, 256);
    EXPECT_EQ(ChangedWords(image1, 0), SecondaryWords());
    EXPECT_TRUE(ChangedWords(image0, 0).empty());

    g_CarModelSlot = 0;
    s_uploads.clear();
    SetPrimaryBodyColor(0);
    ASSERT_EQ(s_uploads.size(), 1u);
    EXPECT_EQ(s_uploads[0].pixels, image0.data());
    EXPECT_EQ(ChangedWords(image0, 0), PrimaryWords());

    // After the move to the asset base the slot has no image: nothing.
    g_CarImageSlots[0] = nullptr;
    s_uploads.clear();
    SetPrimaryBodyColor(3);
    g_CarModelSlot = 2;
    SetPrimaryBodyColor(3);
    EXPECT_TRUE(s_uploads.empty());

    g_CarImageSlots[0] = savedImages[0];
    g_CarImageSlots[1] = savedImages[1];
    g_CarModelSlot = savedSlot;
    g_CarModelAsset = savedAsset;
    _gpucb = saved;
}

} // namespace
