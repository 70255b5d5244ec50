// Material catalogs: which texts open and the entries they give, lookups of
// texture variants, and that a refused text leaves the catalog as it was.
#include "modern/material_catalog.h"
#include "tools/asset_builder/native_cache_writer.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// Turns a span into a string; a null text gives the empty string, so an entry with no secondary
// path compares equal to "".
std::string Span(MaterialText text)
{
    return text.text != nullptr ? std::string(text.text, text.length) : std::string();
}

// One entry that a case expects after a successful open; paths is the whole path list as one span,
// inner spaces kept (e.g. "b.png  c/d.png").
struct ExpectedEntry {
    uint32_t number;
    const char *paths;
    const char *secondary;
    float roughness; // 1 by default; version 6 sets it
};

// Each case opens a fresh catalog and checks whether the text is accepted and which entries
// result; a refused text must leave zero entries.
TEST(MaterialCatalog, Texts)
{
    const std::string v4 = "# zorv-rmat v4\n";
    const std::string v5 = "# zorv-rmat v5\n";
    const std::string v6 = "# zorv-rmat v6\n";
    // opens is the expected return of the open call; entries lists, in order of number, what the
    // catalog should hold afterwards.
    struct Case {
        const char *name;
        std::string text;
        int opens;
        std::vector<ExpectedEntry> entries;
    } cases[] = {
        {"version 4, sorted, comments and blank lines skipped", v4 + "9 b.png  c/d.png\n# 1 x\n\n2 a.png\n", 1,
         {{2, "a.png", "", 1.0f}, {9, "b.png  c/d.png", "", 1.0f}}},
        {"version 5 with a secondary path", v5 + "3 a.png | s.png", 1, {{3, "a.png", "s.png", 1.0f}}},
        {"version 5, '-' is no secondary path", v5 + "3 a.png b.png | -  \n", 1, {{3, "a.png b.png", "", 1.0f}}},
        {"version 6 with properties", v6 + "3 a.png | - | lit opaque 0.25 0 1 1 1 1 0 0 0\n", 1,
         {{3, "a.png", "", 0.25f}}},
        {"the header alone", v4, 1, {}},
        {"the largest number", v4 + "4294967295 a.png\n", 1, {{4294967295u, "a.png", "", 1.0f}}},
        {"'|' in version 4", v4 + "3 a.png | s.png\n", 0, {}},
        {"no '|' in version 5", v5 + "3 a.png s.png\n", 0, {}},
        {"no path before '|'", v5 + "3 | s.png\n", 0, {}},
        {"a token after the secondary path", v5 + "3 a.png | s.png t.png\n", 0, {}},
        {"version 6 without its properties", v6 + "3 a.png | -\n", 0, {}},
        {"version 6 with a bad property text", v6 + "3 a.png | - | lit opaque 1.5 0 1 1 1 1 0 0 0\n", 0, {}},
        {"version digit 7", "# zorv-rmat v7\n3 a.png\n", 0, {}},
        {"version digit 7 over a version-6 line",
         "# zorv-rmat v7\n3 a.png | - | lit opaque 0.25 0 1 1 1 1 0 0 0\n", 0, {}},
        {"version digit 3", "# zorv-rmat v3\n3 a.png\n", 0, {}},
        {"no line end after the digit", "# zorv-rmat v4 \n3 a.png\n", 0, {}},
        {"14 bytes", "# zorv-rmat v4", 0, {}},
        {"two lines numbered 3", v4 + "3 a.png\n3 b.png\n", 0, {}},
        {"two identical lines numbered 3", v4 + "3 a.png\n3 a.png\n", 0, {}},
        {"CRLF after the header", "# zorv-rmat v4\r\n3 a.png\r\n", 0, {}},
        {"CRLF after an entry", v4 + "3 a.png\r\n", 0, {}},
        {"CRLF after properties", v6 + "3 a.png | - | lit opaque 0.5 0 1 1 1 1 0 0 0\r\n", 0, {}},
        {"an unsafe path", v4 + "3 a/../b.png\n", 0, {}},
        {"a tab in a path", v4 + "3 a.png\tb.png\n", 0, {}},
        {"an unsafe secondary path", v5 + "3 a.png | /s.png\n", 0, {}},
        {"a number followed by a tab", v4 + "3\ta.png\n", 0, {}},
        {"a number run into the path", v4 + "3a.png\n", 0, {}},
        {"digits only", v4 + "3\n", 0, {}},
        {"a number and no path", v4 + "3 \n", 0, {}},
        {"a leading blank", v4 + " 3 a.png\n", 0, {}},
        {"no number", v4 + "a.png\n", 0, {}},
        {"a number beyond 32 bits", v4 + "4294967296 a.png\n", 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RenderMaterialCatalog catalog = {};
        // The first case writes 9 before 2 yet expects 2 first, so entries are compared by index
        // in ascending number order, not text order.
        ASSERT_EQ(RenderMaterialCatalogOpen(&catalog, c.text.data(), c.text.size()), c.opens);
        ASSERT_EQ(catalog.count, c.entries.size());
        for (uint32_t i = 0; i < catalog.count; i++) {
            const MaterialCatalogEntry &entry = catalog.entries[i];
            EXPECT_EQ(entry.number, c.entries[i].number);
            EXPECT_EQ(Span(entry.paths), c.entries[i].paths);
            EXPECT_EQ(Span(entry.secondary), c.entries[i].secondary);
            EXPECT_EQ(entry.properties.roughness, c.entries[i].roughness);
        }
        // Release runs after refused opens too; either way it must leave a null text and a count
        // of zero.
        RenderMaterialCatalogRelease(&catalog);
        EXPECT_EQ(catalog.text, nullptr);
        EXPECT_EQ(catalog.count, 0u);
    }
}

// The variant picks one path from an entry's space-separated list: number 5 has two paths, so
// variant 0 is "a.png" and variant 1 "dir/b.png".
TEST(MaterialCatalog, FindsVariantsInItsOwnCopy)
{
    std::string text = NativeCatalogText(
        6, {{7, {"x.png"}, "-", "unlit blend 0.5 0.25 1 0 0 1 0 0 0"},
            {5, {"a.png", "dir/b.png"}, "glow.png", "lit mask 0.125 1 0 1 0 0.5 1 1 1"}});
    RenderMaterialCatalog catalog = {};
    ASSERT_EQ(RenderMaterialCatalogOpen(&catalog, text.data(), text.size()), 1);
    // Overwriting the caller's text after opening must not change any lookup, since the catalog
    // keeps its own copy.
    text.assign(text.size(), '?'); // the catalog keeps its own copy

    RenderMaterial material;
    ASSERT_EQ(RenderMaterialCatalogFind(&catalog, 5, 1, &material), 1);
    EXPECT_EQ(Span(material.texture), "dir/b.png");
    EXPECT_EQ(Span(material.secondaryTexture), "glow.png");
    EXPECT_EQ(material.lighting, kMaterialLightingLit);
    EXPECT_EQ(material.alphaMode, kMaterialAlphaMask);
    // Roughness and the other properties come from the version-6 property text; 0.125 is its first
    // number after the lighting and alpha words.
    EXPECT_EQ(material.roughness, 0.125f);
    EXPECT_EQ(material.baseColor[3], 0.5f);
    // The returned spans must point into the catalog's own copy, within text to text plus length.
    EXPECT_GE(material.texture.text, catalog.text);
    EXPECT_LE(material.texture.text + material.texture.length, catalog.text + catalog.length);

    ASSERT_EQ(RenderMaterialCatalogFind(&catalog, 5, 0, &material), 1);
    EXPECT_EQ(Span(material.texture), "a.png");
    ASSERT_EQ(RenderMaterialCatalogFind(&catalog, 7, 0, &material), 1);
    EXPECT_EQ(Span(material.texture), "x.png");
    // A secondary path written as "-" yields an empty span.
    EXPECT_EQ(material.secondaryTexture.length, 0u);

    // Failed lookups cover a variant past the list, the largest variant, and numbers that are
    // absent: 0 below the first, 6 between 5 and 7, 8 past the last. The byte comparison below
    // shows none of them writes to the output.
    RenderMaterial before = material;
    EXPECT_EQ(RenderMaterialCatalogFind(&catalog, 5, 2, &material), 0) << "two paths: no variant 2";
    EXPECT_EQ(RenderMaterialCatalogFind(&catalog, 5, UINT32_MAX, &material), 0);
    for (uint32_t absent : {0u, 6u, 8u}) {
        EXPECT_EQ(RenderMaterialCatalogFind(&catalog, absent, 0, &material), 0) << absent;
    }
    EXPECT_EQ(memcmp(&material, &before, sizeof(material)), 0) << "a failed lookup changes nothing";
    RenderMaterialCatalogRelease(&catalog);
    // After release, the catalog has no entries, so every lookup fails.
    EXPECT_EQ(RenderMaterialCatalogFind(&catalog, 5, 0, &material), 0);
}

// A refused reopen keeps the old copy and entries; an accepted one replaces them entirely.
TEST(MaterialCatalog, FailedReopenKeepsThePreviousEntries)
{
    const std::string first = NativeCatalogText(4, {{3, {"a.png"}}});
    const std::string bad = NativeCatalogText(4, {{4, {"b.png"}}, {4, {"c.png"}}});
    const std::string second = NativeCatalogText(4, {{4, {"b.png"}}});
    RenderMaterialCatalog catalog = {};
    ASSERT_EQ(RenderMaterialCatalogOpen(&catalog, first.data(), first.size()), 1);
    const char *copy = catalog.text;
    // The bad text repeats number 4, which is refused like any duplicate, so the catalog pointer
    // must stay the same.
    EXPECT_EQ(RenderMaterialCatalogOpen(&catalog, bad.data(), bad.size()), 0);
    EXPECT_EQ(catalog.text, copy);
    RenderMaterial material;
    ASSERT_EQ(RenderMaterialCatalogFind(&catalog, 3, 0, &material), 1);
    EXPECT_EQ(Span(material.texture), "a.png");
    EXPECT_EQ(RenderMaterialCatalogFind(&catalog, 4, 0, &material), 0);

    ASSERT_EQ(RenderMaterialCatalogOpen(&catalog, second.data(), second.size()), 1);
    // Number 3 from the first text is gone after the second text is accepted.
    EXPECT_EQ(RenderMaterialCatalogFind(&catalog, 3, 0, &material), 0);
    ASSERT_EQ(RenderMaterialCatalogFind(&catalog, 4, 0, &material), 1);
    EXPECT_EQ(Span(material.texture), "b.png");
    RenderMaterialCatalogRelease(&catalog);
}

// The size limit is inclusive: a text of exactly kMaterialCatalogTextMax bytes opens, and one byte
// more is refused.
TEST(MaterialCatalog, SizeLimit)
{
    // Comment lines fill the text up to the limit exactly, then one byte more.
    std::string text = NativeCatalogText(4, {{1, {"a.png"}}});
    // The comment line adds 1 + (max - size - 3) + 1 bytes, bringing the total to max - 1.
    text += "#" + std::string(kMaterialCatalogTextMax - text.size() - 3, 'x') + "\n";
    ASSERT_EQ(text.size(), (size_t)kMaterialCatalogTextMax - 1);
    // text keeps growing across iterations: the first pass appends one byte to reach max, which
    // opens; the second reaches max + 1, which is refused.
    for (int extra : {1, 2}) {
        text += "\n";
        RenderMaterialCatalog catalog = {};
        EXPECT_EQ(RenderMaterialCatalogOpen(&catalog, text.data(), text.size()), extra == 1 ? 1 : 0) << text.size();
        RenderMaterialCatalogRelease(&catalog);
    }
}

// Parse reads the caller's text in place, without copying, so its spans point into that text and
// last only as long as it does.
TEST(MaterialCatalog, ParseGivesSpansIntoTheCallersText)
{
    const std::string text = NativeCatalogText(5, {{2, {"a.png", "b.png"}, "s.png", ""}});
    RenderMaterial material;
    // Parse fills only what the text gives, so the material starts from its defaults.
    RenderMaterialDefault(&material);
    ASSERT_EQ(RenderMaterialParse(text.data(), text.size(), 2, 1, &material), 1);
    EXPECT_EQ(material.texture.text, text.data() + text.find("b.png"));
    EXPECT_EQ(material.texture.length, 5u);
    EXPECT_EQ(material.secondaryTexture.text, text.data() + text.find("s.png"));
    RenderMaterial before = material;
    // Variant 2 of a two-path entry and a text cut short must both fail and leave the material
    // exactly as it was before.
    EXPECT_EQ(RenderMaterialParse(text.data(), text.size(), 2, 2, &material), 0);
    EXPECT_EQ(RenderMaterialParse(text.data(), text.size() - 30, 2, 0, &material), 0) << "cut inside the header";
    EXPECT_EQ(memcmp(&material, &before, sizeof(material)), 0);
}

} // namespace
