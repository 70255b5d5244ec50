// A texture written as an image file: a 4 x 3 picture of known texels
// uploaded, written as PPM and as raw RGBA, and the files' bytes compared
// with bytes worked from the texels; the refusals, which leave nothing.
#include "modern/modern_diagnostics.h"
#include "tests/modern/native_shader_kit.h"
#include "tests/support/temp_dir.h"

#include <dirent.h>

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

int EntriesIn(const std::string &path)
{
    int count = 0;
    DIR *dir = opendir(path.c_str());
    for (dirent *e = dir != nullptr ? readdir(dir) : nullptr; e != nullptr; e = readdir(dir)) {
        count += e->d_name[0] != '.' || (e->d_name[1] != '\0' && e->d_name[1] != '.') ? 1 : 0;
    }
    if (dir != nullptr) {
        closedir(dir);
    }
    return count;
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
    EXPECT_EQ(EntriesIn(m_dir.path()), 2) << "no temporaries left";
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
    }
    EXPECT_EQ(ModernWriteTexturePpm(nullptr, texture, kWidth, kHeight, good.c_str()), 0);
    EXPECT_EQ(EntriesIn(m_dir.path()), 0);
}

} // namespace
