// A texture written as a PPM: a known picture uploaded, written, and the
// file's bytes compared with the picture's colours; the refusals.
#include "modern/modern_frame.h"
#include "tests/modern/native_shader_kit.h"
#include "tests/support/temp_dir.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 37, kHeight = 5;

// The values i × 7 + 3 wrap modulo 256, so neighbouring channels differ and the alpha bytes, which
// the file leaves out, are not all alike.
std::vector<uint8_t> Picture(void)
{
    std::vector<uint8_t> rgba((size_t)kWidth * kHeight * 4);
    for (size_t i = 0; i < rgba.size(); i++) {
        rgba[i] = (uint8_t)(i * 7 + 3);
    }
    return rgba;
}

class ModernPpmTest : public zvnative::NativeShaderTest {
protected:
    zvtest::TempDir m_dir;
};

// The expected file is the P6 header for 37 by 5 with maximum 255, then each pixel's first three
// bytes in order, with alpha skipped.
TEST_F(ModernPpmTest, WritesTheHeaderAndEveryPixelsColour)
{
    const std::vector<uint8_t> rgba = Picture();
    SDL_GPUTexture *texture = Texture(kWidth, kHeight, rgba);
    ASSERT_NE(texture, nullptr);
    const std::string path = m_dir.sub("frame.ppm");
    ASSERT_EQ(ModernWriteTexturePpm(device, texture, kWidth, kHeight, path.c_str()), 1);
    std::string expected = "P6\n37 5\n255\n";
    for (size_t i = 0; i < rgba.size(); i += 4) {
        expected.append((const char *)&rgba[i], 3);
    }
    EXPECT_TRUE(zvtest::ReadFile(path) == expected);
}

// Every refusal returns 0, and none may create the file at the good path; that is checked once
// after all cases. The 2^30-pixel case is 32768 squared.
TEST_F(ModernPpmTest, RefusesWhatCannotBeWritten)
{
    SDL_GPUTexture *texture = Texture(kWidth, kHeight, Picture());
    ASSERT_NE(texture, nullptr);
    const std::string good = m_dir.sub("refused.ppm");
    // The folders under the temporary directory are never created, so opening this path fails.
    const std::string missingFolder = m_dir.sub("no/such/folder.ppm");
    const struct {
        const char *name;
        bool texture;
        int32_t width, height;
        const char *path;
    } cases[] = {
        {"no texture", false, kWidth, kHeight, good.c_str()},
        {"zero width", true, 0, kHeight, good.c_str()},
        {"negative height", true, kWidth, -1, good.c_str()},
        {"2^30 pixels", true, 1 << 15, 1 << 15, good.c_str()},
        {"no path", true, kWidth, kHeight, nullptr},
        {"empty path", true, kWidth, kHeight, ""},
        {"missing folder", true, kWidth, kHeight, missingFolder.c_str()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ModernWriteTexturePpm(device, c.texture ? texture : nullptr, c.width, c.height, c.path), 0)
            << c.name;
    }
    EXPECT_FALSE(zvtest::PathExists(good));
}

} // namespace
