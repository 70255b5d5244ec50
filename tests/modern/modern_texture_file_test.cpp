// A texture written as an image file: a 4 x 3 picture of known texels
// uploaded, written as PPM and as raw RGBA, and the files' bytes compared
// with bytes worked from the texels; written as PNG and read back by the
// program's PNG reader and by ffmpeg; the refusals, which leave nothing.
#include "data/png_reader.h"
#include "modern/modern_diagnostics.h"
#include "tests/modern/native_shader_kit.h"
#include "tests/support/ffmpeg_decode.h"
#include "tests/support/temp_dir.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 4, kHeight = 3;

// Texel i (row major) is (10 i + 1, 10 i + 2, 10 i + 3, 200 + i).
std::vector<uint8_t> Picture(void)
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < kWidth * kHeight; i++) {
        rgba.insert(rgba.end(), {(uint8_t)(10 * i + 1), (uint8_t)(10 * i + 2), (uint8_t)(10 * i + 3),
                                 (uint8_t)(200 + i)});
    }
    return rgba;
}

class ModernTextureFileTest : public zvnative::NativeShaderTest {
protected:
    zvtest::TempDir m_dir;
};

TEST_F(ModernTextureFileTest, WritesThePpmAndTheRgbaBytesExactly)
{
    SDL_GPUTexture *texture = Texture(kWidth, kHeight, Picture());
    ASSERT_NE(texture, nullptr);
    const std::string ppm = m_dir.sub("frame.ppm"), rgba = m_dir.sub("frame.rgba");
    ASSERT_EQ(ModernWriteTexturePpm(device, texture, kWidth, kHeight, ppm.c_str()), 1);
    ASSERT_EQ(ModernWriteTextureRgba(device, texture, kWidth, kHeight, rgba.c_str()), 1);
    const uint8_t expectedRgb[] = {1,  2,  3,  11, 12, 13, 21, 22, 23, 31,  32,  33,  41,  42,  43,  51,  52,  53,
                                   61, 62, 63, 71, 72, 73, 81, 82, 83, 91,  92,  93,  101, 102, 103, 111, 112, 113};
    EXPECT_TRUE(zvtest::ReadFile(ppm) == "P6\n4 3\n255\n" + std::string((const char *)expectedRgb, 36));
    const std::vector<uint8_t> picture = Picture();
    EXPECT_TRUE(zvtest::ReadFile(rgba) == std::string((const char *)picture.data(), picture.size()));
    // Replacing an existing file works; creating exclusively does not.
    zvtest::WriteFile(ppm, "old");
    EXPECT_EQ(ModernWriteTexturePpm(device, texture, kWidth, kHeight, ppm.c_str()), 1);
    EXPECT_EQ(zvtest::ReadFile(ppm).size(), 11u + 36u);
    zvtest::WriteFile(ppm, "old");
    EXPECT_EQ(ModernWriteTextureFile(device, texture, kWidth, kHeight, ppm.c_str(), kModernImagePpm, 1), 0);
    EXPECT_EQ(zvtest::ReadFile(ppm), "old");
    EXPECT_EQ(zvtest::FolderEntries(m_dir.path()).size(), 2u) << "no temporaries left";
}

// The PNG holds the texels' RGB (8-bit RGB, colour type 2, as the PNG
// standard lays out the header), alpha dropped: the program's PNG reader
// reads them opaque, ffmpeg reads the same bytes.
TEST_F(ModernTextureFileTest, WritesAPngThatReadersReadBackExactly)
{
    SDL_GPUTexture *texture = Texture(kWidth, kHeight, Picture());
    ASSERT_NE(texture, nullptr);
    const std::string png = m_dir.sub("frame.png");
    ASSERT_EQ(ModernWriteTextureFile(device, texture, kWidth, kHeight, png.c_str(), kModernImagePng, 0), 1);
    const std::string file = zvtest::ReadFile(png);
    ASSERT_GE(file.size(), 26u);
    EXPECT_EQ(file.substr(0, 16), std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
    EXPECT_EQ(file.substr(16, 10), std::string("\0\0\0\x04\0\0\0\x03\x08\x02", 10));
    uint32_t width = 0, height = 0;
    uint8_t *rgba = nullptr;
    const char *reason = "";
    ASSERT_EQ(PngDecodeRgbaWithin((const uint8_t *)file.data(), file.size(), 16, &width, &height, &rgba, &reason), 1)
        << reason;
    std::vector<uint8_t> ours(rgba, rgba + (size_t)width * height * 4);
    free(rgba);
    ASSERT_EQ(width, (uint32_t)kWidth);
    ASSERT_EQ(height, (uint32_t)kHeight);
    std::vector<uint8_t> rgb;
    for (int i = 0; i < kWidth * kHeight; i++) {
        EXPECT_EQ(ours[(size_t)i * 4 + 3], 255) << "texel " << i;
        rgb.insert(rgb.end(), {(uint8_t)(10 * i + 1), (uint8_t)(10 * i + 2), (uint8_t)(10 * i + 3)});
    }
    for (int i = 0; i < kWidth * kHeight; i++) {
        EXPECT_EQ(memcmp(&ours[(size_t)i * 4], &rgb[(size_t)i * 3], 3), 0) << "texel " << i;
    }
    std::vector<uint8_t> theirs;
    std::string error;
    ASSERT_TRUE(zvtest::FfmpegDecodeRgb24(png, &theirs, &error)) << error;
    EXPECT_TRUE(theirs == rgb);
    // Created exclusively, an existing file stays.
    EXPECT_EQ(ModernWriteTextureFile(device, texture, kWidth, kHeight, png.c_str(), kModernImagePng, 1), 0);
    EXPECT_TRUE(zvtest::ReadFile(png) == file);
    EXPECT_EQ(zvtest::FolderEntries(m_dir.path()).size(), 1u) << "no temporaries left";
}

TEST_F(ModernTextureFileTest, RefusesWhatCannotBeWrittenAndLeavesNothing)
{
    SDL_GPUTexture *texture = Texture(kWidth, kHeight, Picture());
    ASSERT_NE(texture, nullptr);
    const std::string good = m_dir.sub("refused.ppm");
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
        SDL_GPUTexture *t = c.texture ? texture : nullptr;
        EXPECT_EQ(ModernWriteTexturePpm(device, t, c.width, c.height, c.path), 0) << c.name;
        EXPECT_EQ(ModernWriteTextureRgba(device, t, c.width, c.height, c.path), 0) << c.name;
        EXPECT_EQ(ModernWriteTextureFile(device, t, c.width, c.height, c.path, kModernImagePng, 0), 0) << c.name;
    }
    EXPECT_EQ(ModernWriteTexturePpm(nullptr, texture, kWidth, kHeight, good.c_str()), 0);
    EXPECT_EQ(zvtest::FolderEntries(m_dir.path()).size(), 0u);
}

} // namespace
