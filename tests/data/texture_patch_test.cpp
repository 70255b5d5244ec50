// Legacy texture patches: texels rewritten from PNGs in the texture's own
// format (values worked by hand from the 5-bit rules), the index grammar,
// and each sidecar and picture fault with its message.
#include "data/texture_patch.h"
#include "tests/data/png_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// Encodes an RGBA PNG with row 0 Paeth-filtered, row 1 Sub-filtered and later rows unfiltered.
// With no row above, Paeth's prediction reduces to the left byte (b = c = 0 gives p = a), so row 0
// is predicted as Sub would.
std::string Png(uint32_t width, uint32_t height, const std::vector<Rgba> &pixels, uint8_t interlace = 0)
{
    zvtest::PngFixture png;
    png.width = width;
    png.height = height;
    png.interlace = interlace;
    for (const Rgba &p : pixels) {
        png.pixels.insert(png.pixels.end(), {p.r, p.g, p.b, p.a});
    }
    png.filters = {4, 1};
    return zvtest::EncodePng(png);
}

class TexturePatchTest : public ::testing::Test {
protected:
    // Each test starts with the textures folder and its cars subfolder inside a fresh temporary
    // directory.
    void SetUp() override { zvtest::MakeDirectories(m_dir.sub("textures/cars")); }

    void Index(const std::string &text) { zvtest::WriteFile(m_dir.sub("textures/index.txt"), text); }
    void File(const std::string &name, const std::string &bytes) { zvtest::WriteFile(m_dir.sub("textures/" + name), bytes); }

    // Runs TexturePatchAsset on the whole buffer while stderr is captured into said. The tests
    // expect the number of textures patched for the asset, 0 when nothing changed or the input is
    // refused, and -1 without an index file.
    int32_t Patch(int32_t asset, std::vector<uint8_t> &bytes, std::string *said)
    {
        zvtest::StderrCapture capture;
        int32_t result = TexturePatchAsset(m_dir.path().c_str(), asset, bytes.data(), bytes.size());
        *said = capture.take();
        return result;
    }

    // Messages about files begin with the program tag and the textures folder's path.
    std::string Prefix() const { return "zorv-port: " + m_dir.sub("textures/"); }

    zvtest::TempDir m_dir;
};

// Texels are stored little-endian, low byte first.
void Put16(std::vector<uint8_t> &bytes, size_t at, uint16_t v)
{
    bytes[at] = (uint8_t)v;
    bytes[at + 1] = (uint8_t)(v >> 8);
}

uint16_t Get16(const std::vector<uint8_t> &bytes, size_t at)
{
    return (uint16_t)(bytes[at] | bytes[at + 1] << 8);
}

TEST_F(TexturePatchTest, SixteenBitTexels)
{
    // The comment line, the blank line and the padded spaces around the first entry are all
    // accepted.
    Index("# patches\n\n  7   cars/body.json  \n8 cars/body.json\n");
    // Each of the 2 rows takes pixel_bytes / height = 8 bytes from offset 8, of which the 3 texels
    // use 6. Texel i therefore sits at 8 + (i / 3) * 8 + (i % 3) * 2.
    File("cars/body.json", "{\"asset\":7,\"pixels_offset\":8,\"pixel_bytes\":16,\"depth\":16,\"width\":3,\"height\":2}");
    std::vector<uint8_t> asset(32, 0xEE);
    const uint16_t texels[6] = {0x001F, 0x8000, 0x0000, 0x7FFF, 0x0421, 0x8421};
    for (int i = 0; i < 6; i++) {
        Put16(asset, 8 + (i / 3) * 8 + (i % 3) * 2, texels[i]);
    }
    File("cars/body.png", Png(3, 2,
                              {{255, 0, 0, 255},   // the texel's own colour: left alone
                               {255, 255, 255, 255}, // white over black with the semi-transparency bit
                               {0, 0, 0, 255},     // opaque black over transparent
                               {9, 9, 9, 0},       // transparent
                               {8, 8, 8, 255},     // 0x0421 expands to 8, 8, 8
                               {16, 0, 0, 200}}));  // red 2, bit 15 kept
    std::string said;
    std::vector<uint8_t> before = asset;
    EXPECT_EQ(Patch(7, asset, &said), 1);
    EXPECT_EQ(said, "");
    // Bits 0 to 4 hold red, and bit 15 is kept from the old texel. White over 0x8000 becomes
    // 0x7FFF | 0x8000. Opaque black becomes 0x0001 because 0x0000 is what the transparent pixel
    // writes. Red 16 scales to 16 * 31 / 255 ≈ 1.95, rounded to 2, giving 0x8002 over 0x8421.
    const uint16_t expected[6] = {0x001F, 0xFFFF, 0x0001, 0x0000, 0x0421, 0x8002};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(Get16(asset, 8 + (i / 3) * 8 + (i % 3) * 2), expected[i]) << i;
    }
    // Bytes 0 and 7 lie before the pixels, 14 and 15 are the unused end of row 0, and 30 and 31
    // lie past the 16 bytes the rows cover.
    for (size_t i : {0u, 7u, 14u, 15u, 30u, 31u}) {
        EXPECT_EQ(asset[i], 0xEE) << "outside the rows, byte " << i;
    }
    std::vector<uint8_t> other = before;
    // Asset 9 has no index line, so nothing is written.
    EXPECT_EQ(Patch(9, other, &said), 0) << "no line for asset 9";
    EXPECT_EQ(other, before);
}

TEST_F(TexturePatchTest, ExactExportChangesNothing)
{
    Index("7 a.json\n");
    File("a.json", "{\"asset\":7,\"pixels_offset\":0,\"pixel_bytes\":4,\"depth\":16,\"width\":2,\"height\":1}");
    std::vector<uint8_t> asset(4);
    Put16(asset, 0, 0x1234 & 0x7FFF);
    Put16(asset, 2, 0);
    uint16_t c = 0x1234;
    // Turns a 5-bit value into 8 bits rounded to nearest: 1 gives (255 + 15) / 31 = 8, and 31
    // gives 255. These are the values the PNG must hold for the texel to come back unchanged.
    auto expand = [](int v) { return (uint8_t)((v * 255 + 15) / 31); };
    File("a.png", Png(2, 1, {{expand(c & 31), expand((c >> 5) & 31), expand((c >> 10) & 31), 255}, {0, 0, 0, 0}}));
    std::vector<uint8_t> before = asset;
    std::string said;
    // Exact values, plus a transparent pixel over a zero texel, change nothing, so the count is 0.
    EXPECT_EQ(Patch(7, asset, &said), 0);
    EXPECT_EQ(asset, before);
}

TEST_F(TexturePatchTest, PalettedTexels)
{
    // Both lines name asset 7, and each sidecar is applied and counted.
    Index("7 four.json\n7 eight.json\n");
    // Four bits over a palette of zeros: every opaque pixel writes index 0
    // and counts as outside the palette.
    File("four.json", "{\"asset\":7,\"pixels_offset\":0,\"pixel_bytes\":1,\"depth\":4,\"width\":2,\"height\":1,"
                      "\"clut\":{\"colours\":16,\"offset\":4}}");
    File("four.png", Png(2, 1, {{255, 0, 0, 255}, {0, 0, 255, 255}}));
    // Eight bits: nearest of red, green, blue (entry 0 is skipped).
    File("eight.json", "{\"asset\":7,\"pixels_offset\":1,\"pixel_bytes\":3,\"depth\":8,\"width\":3,\"height\":1,"
                       "\"colours\":4,\"offset\":36}");
    // eight.json gives colours and offset at the top level rather than inside clut.
    File("eight.png", Png(3, 1, {{250, 10, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 0}}));
    // Byte 0 holds four's two 4-bit indices and bytes 1 to 3 hold eight's indices. Four's 16-entry
    // palette fills bytes 4 to 35 with zeros. Eight's palette from byte 36 is 0x7C00, red 0x001F,
    // green 0x03E0 and blue 0x7C00.
    std::vector<uint8_t> asset(44, 0);
    asset[0] = 0x21;
    asset[1] = 3;
    asset[2] = 3;
    asset[3] = 3;
    Put16(asset, 36, 0x7C00);
    Put16(asset, 38, 0x001F);
    Put16(asset, 40, 0x03E0);
    Put16(asset, 42, 0x7C00);
    std::string said;
    EXPECT_EQ(Patch(7, asset, &said), 2);
    EXPECT_EQ(asset[0], 0x00);
    // The distance is squared channel differences: 5 * 5 + 10 * 10 against red expanded to (255,
    // 0, 0).
    EXPECT_EQ(asset[1], 1) << "red, distance 25 + 100";
    // Green matches exactly, so only the red pixel counts as outside eight's palette.
    EXPECT_EQ(asset[2], 2);
    EXPECT_EQ(asset[3], 0) << "transparent";
    EXPECT_EQ(said, Prefix() + "four.png has 2 pixels outside its palette; the closest colour was used\n" + Prefix() +
                        "eight.png has 1 pixels outside its palette; the closest colour was used\n");
}

// Each line is tried as the whole index. a.json is "{}", so even a valid line ends in a
// missing-fields message and Patch returns 0; only the presence of the index-line message tells
// the cases apart.
TEST_F(TexturePatchTest, IndexGrammar)
{
    struct Case {
        const char *line;
        bool valid;
    } cases[] = {
        {"7 a.json", true},  {"7\ta.json\r", true},   {"135 a.json", false},  {"7 .json", false},
        {"7 ../a.json", false}, {"7 a/../b.json", false}, {"7 a.png", false},   {"7 a.json b", false},
        {"x7 a.json", false}, {"7a.json", false},     {"7 a b.json", false},  {"7 a:b.json", false},
        {"7 /a.json", false},
    };
    File("a.json", "{}");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Index(std::string(c.line) + "\n");
        std::vector<uint8_t> asset(8);
        std::string said;
        EXPECT_EQ(Patch(7, asset, &said), 0);
        EXPECT_EQ(said.find("invalid legacy texture index line") != std::string::npos, !c.valid) << said;
    }
    // 2 + 507 + 5 = 514 characters, past the 510 the reader takes.
    Index("7 " + std::string(507, 'a') + ".json\n");
    std::vector<uint8_t> asset(8);
    std::string said;
    Patch(7, asset, &said);
    // This message carries no file path.
    EXPECT_EQ(said, "zorv-port: invalid legacy texture index line\n") << "longer than 510";
    // With no index file at all, the result is -1.
    zvtest::RemoveTree(m_dir.sub("textures/index.txt"));
    EXPECT_EQ(Patch(7, asset, &said), -1);
}

TEST_F(TexturePatchTest, FaultMessages)
{
    // valid16 lacks pixel_bytes, so each case supplies its own. 8 gives 4 bytes per row, room for
    // two 16-bit texels. 7 does not divide over 2 rows. 6 leaves 3 bytes per row, too few. 10 runs
    // past the 8-byte asset.
    const std::string valid16 = "\"asset\":7,\"pixels_offset\":0,\"depth\":16,\"width\":2,\"height\":2";
    // A duplicate key, a fraction such as 8.0 and a width of 2^32 are all reported as missing
    // fields. The palette case needs 2 * 2 bytes from offset 7, which run past the asset's 8
    // bytes. A sidecar with no PNG beside it is skipped silently.
    struct Case {
        const char *name;
        std::string sidecar;
        std::string png; // empty: no PNG file
        std::string said;
    } cases[] = {
        {"missing key", "{\"asset\":7}", "", "a.json is missing fields; skipping"},
        {"duplicate key", "{" + valid16 + ",\"pixel_bytes\":8,\"width\":2}", "", "a.json is missing fields; skipping"},
        {"not JSON", "{" + valid16, "", "a.json is missing fields; skipping"},
        {"fractional", "{" + valid16 + ",\"pixel_bytes\":8.0}", "", "a.json is missing fields; skipping"},
        {"width beyond 32 bits", "{\"asset\":7,\"pixels_offset\":0,\"depth\":16,\"width\":4294967296,\"height\":2,"
                                 "\"pixel_bytes\":8}",
         "", "a.json is missing fields; skipping"},
        {"other asset", "{\"asset\":8,\"pixels_offset\":0,\"depth\":16,\"width\":2,\"height\":2,\"pixel_bytes\":8}",
         "", "a.json has invalid texture metadata; skipping"},
        {"depth 5", "{\"asset\":7,\"pixels_offset\":0,\"depth\":5,\"width\":2,\"height\":2,\"pixel_bytes\":8}", "",
         "a.json has invalid texture metadata; skipping"},
        {"rows do not divide", "{" + valid16 + ",\"pixel_bytes\":7}", "", "a.json has invalid texture metadata; skipping"},
        {"stride too short", "{" + valid16 + ",\"pixel_bytes\":6}", "", "a.json has invalid texture storage; skipping"},
        {"8 bits without palette",
         "{\"asset\":7,\"pixels_offset\":0,\"depth\":8,\"width\":2,\"height\":2,\"pixel_bytes\":4}", "",
         "a.json has invalid texture storage; skipping"},
        {"pixels outside", "{" + valid16 + ",\"pixel_bytes\":10}", "", "a.json has pixels outside asset 7"},
        {"huge offset", "{\"asset\":7,\"pixels_offset\":9223372036854775807,\"depth\":16,\"width\":2,\"height\":2,"
                        "\"pixel_bytes\":8}",
         "", "a.json has pixels outside asset 7"},
        {"palette outside", "{" + valid16 + ",\"pixel_bytes\":8,\"colours\":2,\"offset\":7}", "",
         "a.json points at a palette outside asset 7"},
        {"no PNG", "{" + valid16 + ",\"pixel_bytes\":8}", "", ""},
        {"interlaced PNG", "{" + valid16 + ",\"pixel_bytes\":8}", Png(2, 2, std::vector<Rgba>(4), 1),
         "a.png is interlaced"},
        {"wrong size", "{" + valid16 + ",\"pixel_bytes\":8}", Png(2, 1, std::vector<Rgba>(2)),
         "a.png has the wrong dimensions; the size is fixed by the texture"},
        {"not a PNG", "{" + valid16 + ",\"pixel_bytes\":8}", "GIF89a", "a.png is not a PNG"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // a.png is removed first, so a picture from an earlier case cannot reach a case without
        // one.
        zvtest::RemoveTree(m_dir.sub("textures/a.png"));
        Index("7 a.json\n");
        File("a.json", c.sidecar);
        if (!c.png.empty()) {
            File("a.png", c.png);
        }
        std::vector<uint8_t> asset(8, 0x5A);
        std::vector<uint8_t> before = asset;
        std::string said;
        // Every case returns 0, and the 8 bytes of 0x5A must stay as they were.
        EXPECT_EQ(Patch(7, asset, &said), 0);
        // An empty expectation means nothing at all was printed.
        EXPECT_EQ(said, c.said.empty() ? "" : Prefix() + c.said + "\n");
        EXPECT_EQ(asset, before);
    }
}

} // namespace
