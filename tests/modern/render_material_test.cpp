// The one-line material property text: what it accepts, and that a refused
// text leaves the material exactly as it was.
#include "modern/render_material.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// Checks the material defaults and the parser of the one-line property text: a lighting word, an
// alpha-mode word, then nine decimal numbers for roughness, metallic, four base-colour channels
// and three emissive channels, separated by spaces only. Each grammar case starts from a default
// material with one field changed, and a refused text is compared byte for byte with a copy taken
// before the call. Further tests bound a single number to 63 characters, show that the given
// length rather than a terminator ends the text, and switch LC_NUMERIC to a decimal-comma locale
// to show the numbers are still read with a point.
TEST(RenderMaterial, Defaults)
{
    RenderMaterial material;
    // Filling the struct with 0x5A first shows that the default call writes each checked field
    // instead of leaving whatever the memory held.
    memset(&material, 0x5A, sizeof(material));
    RenderMaterialDefault(&material);
    EXPECT_EQ(material.texture.text, nullptr);
    EXPECT_EQ(material.texture.length, 0u);
    EXPECT_EQ(material.secondaryTexture.text, nullptr);
    for (float c : material.baseColor) {
        EXPECT_EQ(c, 1.0f);
    }
    for (float c : material.emissive) {
        EXPECT_EQ(c, 0.0f);
    }
    EXPECT_EQ(material.roughness, 1.0f);
    EXPECT_EQ(material.metallic, 0.0f);
    EXPECT_EQ(material.lighting, kMaterialLightingInherit);
    EXPECT_EQ(material.alphaMode, kMaterialAlphaAuto);
}

TEST(RenderMaterial, AcceptedTextSetsEveryField)
{
    RenderMaterial material;
    RenderMaterialDefault(&material);
    const char path[] = "textures/a.png";
    material.texture = {path, strlen(path)};
    // Leading, trailing and repeated spaces are accepted, and so are the number forms 1, 1e-1 and
    // .75; in order they give roughness 0.25, metallic 0.5, base colour 0.125 0.375 1 0 and
    // emissive 0.1 0.75 0.0625.
    const char text[] = "  unlit   blend 0.25 0.5 0.125 0.375 1 0 1e-1 .75 0.0625  ";
    ASSERT_EQ(RenderMaterialParseProperties(text, strlen(text), &material), 1);
    EXPECT_EQ(material.lighting, kMaterialLightingUnlit);
    EXPECT_EQ(material.alphaMode, kMaterialAlphaBlend);
    EXPECT_EQ(material.roughness, 0.25f);
    EXPECT_EQ(material.metallic, 0.5f);
    EXPECT_EQ(material.baseColor[0], 0.125f);
    EXPECT_EQ(material.baseColor[1], 0.375f);
    EXPECT_EQ(material.baseColor[2], 1.0f);
    EXPECT_EQ(material.baseColor[3], 0.0f);
    // 1e-1 is compared exactly with 0.1f because both round to the same float.
    EXPECT_EQ(material.emissive[0], 0.1f);
    EXPECT_EQ(material.emissive[1], 0.75f);
    EXPECT_EQ(material.emissive[2], 0.0625f);
    EXPECT_EQ(material.texture.text, path) << "the paths are kept";
}

TEST(RenderMaterial, Grammar)
{
    struct Case {
        const char *text;
        int accepted;
    } cases[] = {
        {"lit opaque 0.5 0 1 1 1 1 0 0 0", 1},
        {"inherit auto 1 1 1 1 1 1 1 1 1", 1},
        {"unlit mask 0 0 0 0 0 0 0 0 0", 1},
        {"lit opaque 0.5 0 1 1 1 1 0 0 0 0", 0},   // a tenth number
        {"lit opaque 0.5 0 1 1 1 1 0 0", 0},       // eight
        {"lit opaque 1.5 0 1 1 1 1 0 0 0", 0},     // out of range
        {"lit opaque -0.1 0 1 1 1 1 0 0 0", 0},
        {"Lit opaque 0.5 0 1 1 1 1 0 0 0", 0},     // capital letter
        {"lit opaque 0.5\t0 1 1 1 1 0 0 0", 0},    // a tab is no separator
        {"lit opaque nan 0 1 1 1 1 0 0 0", 0},
        {"lit opaque inf 0 1 1 1 1 0 0 0", 0},
        {"lit opaque 0x0.8p0 0 1 1 1 1 0 0 0", 0}, // not decimal
        {"lit opaque 0.5x 0 1 1 1 1 0 0 0", 0},
        {"lit opaque 0.5 0 1 1 1 1 0 0 .", 0},
        {"lit opaque +0.5 0 1 1 1 1 0 0 0", 1},   // a sign, as the C conversion reads it
        {"lit opaque +-0.5 0 1 1 1 1 0 0 0", 0},
        {"lit opaque + 0 1 1 1 1 0 0 0", 0},
        {"lit opaque 1e-50 0 1 1 1 1 0 0 0", 1},  // underflows to 0
        {"lit opaque 1e50 0 1 1 1 1 0 0 0", 0},   // overflows to infinity
        {"lit opaque 1e 0 1 1 1 1 0 0 0", 0},
        {"lit opaque 5e-1 0 1 1 1 1 0 0 0", 1},
        {"lit translucent 0.5 0 1 1 1 1 0 0 0", 0},
        {"", 0},
        {"lit", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        RenderMaterial material;
        RenderMaterialDefault(&material);
        // A roughness other than the default makes a refused text that still wrote its first
        // number visible in the byte comparison below.
        material.roughness = 0.75f;
        RenderMaterial before = material;
        int result = RenderMaterialParseProperties(c.text, strlen(c.text), &material);
        EXPECT_EQ(result, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(memcmp(&material, &before, sizeof(material)), 0) << "a refused text changes nothing";
        }
    }
}

TEST(RenderMaterial, LongestNumber)
{
    // 63 characters is the longest number; 64 is refused.
    for (size_t length : {63u, 64u}) {
        // Every number built here means 0.5: "0.5" followed by zeros up to 63 or 64 characters in
        // all.
        std::string number = "0.5" + std::string(length - 3, '0');
        std::string text = "lit opaque " + number + " 0 1 1 1 1 0 0 0";
        RenderMaterial material;
        RenderMaterialDefault(&material);
        EXPECT_EQ(RenderMaterialParseProperties(text.data(), text.size(), &material), length == 63 ? 1 : 0) << length;
    }
}

TEST(RenderMaterial, LengthBoundsTheText)
{
    // The text's length, not a terminator, ends it: the tail after it is not read.
    const char text[] = "lit opaque 0.5 0 1 1 1 1 0 0 0 junk";
    RenderMaterial material;
    RenderMaterialDefault(&material);
    // Five characters fewer cut off " junk", so the text ends after the ninth number; with the
    // whole length the junk becomes a tenth field and is refused.
    EXPECT_EQ(RenderMaterialParseProperties(text, strlen(text) - 5, &material), 1);
    EXPECT_EQ(RenderMaterialParseProperties(text, strlen(text), &material), 0);
    // A null text of zero length is refused rather than read.
    EXPECT_EQ(RenderMaterialParseProperties(nullptr, 0, &material), 0);
}

// Switches LC_NUMERIC to a German locale, whose decimal point is a comma:
// the machine's own when it has one, else one compiled by localedef into a
// folder of the test's. Gives the locale back on destruction.
class DecimalCommaLocale {
public:
    // The installed locale is tried first; only when setlocale refuses it is one compiled into the
    // temporary folder.
    DecimalCommaLocale()
    {
        if (setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
            return;
        }
        const char *path = getenv("PATH");
        // localedef runs through /bin/sh with PATH passed on so it can be found, falling back to
        // /usr/bin:/bin when PATH is unset, and "$0" receives the output folder.
        zvtest::ChildResult made = zvtest::RunChild(
            "/bin/sh", {"-c", "exec localedef -i de_DE -f UTF-8 \"$0\"", m_dir.sub("de_DE.UTF-8")},
            {std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin")}, "/");
        EXPECT_EQ(made.status, 0) << made.err;
        // LOCPATH makes the following setlocale look for the compiled locale in the temporary
        // folder.
        setenv("LOCPATH", m_dir.path().c_str(), 1);
        setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    // Members are destroyed after this body runs, so the locale and LOCPATH are reset before the
    // temporary folder goes away.
    ~DecimalCommaLocale()
    {
        setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
    }
    // A locale counts as set only when the C library now reports a comma as the decimal point.
    static bool active() { return strcmp(localeconv()->decimal_point, ",") == 0; }

private:
    zvtest::TempDir m_dir;
};

TEST(RenderMaterial, NumbersIgnoreTheUserLocale)
{
    DecimalCommaLocale locale;
    ASSERT_TRUE(DecimalCommaLocale::active()) << "no locale with a decimal comma could be set";
    // The C library itself now reads "0,5" as 0.5, so the parser's results below cannot be
    // explained by the current locale's number reading.
    ASSERT_EQ(strtod("0,5", nullptr), 0.5) << "the C library reads a decimal comma now";
    RenderMaterial material;
    RenderMaterialDefault(&material);
    const char point[] = "lit opaque 0.5 0 1 1 1 1 0 0 0";
    ASSERT_EQ(RenderMaterialParseProperties(point, strlen(point), &material), 1);
    EXPECT_EQ(material.roughness, 0.5f);
    const char comma[] = "lit opaque 0,5 0 1 1 1 1 0 0 0";
    // The comma form is refused and roughness keeps the 0.5 from the text with a point.
    EXPECT_EQ(RenderMaterialParseProperties(comma, strlen(comma), &material), 0);
    EXPECT_EQ(material.roughness, 0.5f);
}

} // namespace
