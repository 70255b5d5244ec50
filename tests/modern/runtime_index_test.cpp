// The mesh index and the environment index: validity tables of whole texts
// (result and the reported line, counted by hand), and the lookups' spans.
#include "modern/runtime_index.h"
#include "tools/asset_builder/native_cache_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>

namespace {

const std::string kHeader = "# zorv-rmesh-index v2\n";

// valid is the expected result; line is the line number the validator should report, 0 when the
// text is valid.
struct TextCase {
    const char *name;
    std::string text;
    int32_t valid;
    uint32_t line;
};

TEST(RuntimeIndex, VersionOfTheFirstLine)
{
    // A version is read only when its digits are followed directly by a line end of \n, \r or
    // \r\n; leading zeros are allowed (007 gives 7), the value must fit in 32 bits, and 0 means no
    // version could be read.
    const struct {
        std::string text;
        uint32_t version;
    } cases[] = {
        {"# zorv-rmesh-index v2\n", 2},
        {"# zorv-rmesh-index v2\r", 2},
        {"# zorv-rmesh-index v007\r\n", 7},
        {"# zorv-rmesh-index v2", 0},  // no line end after the digit
        {"# zorv-rmesh-index v\n", 0}, // no digit
        {"# zorv-rmesh-index v2 \n", 0},
        {"# zorv-rmesh-index v4294967296\n", 0},
        {"# zorv-rmesh-index v4294967295\n", 4294967295u},
        {"#  zorv-rmesh-index v2\n", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RuntimeIndexVersion(c.text.data(), c.text.size()), c.version) << c.text;
    }
}

TEST(RuntimeIndex, ValidatesWholeTextsAndReportsTheFirstBadLine)
{
    std::string many = kHeader;
    for (uint32_t n = 0; n < 200; n++) {
        many += std::to_string(n) + " terrain t" + std::to_string(n) + ".rmesh t.rmat\n";
    }
    const TextCase cases[] = {
        {"one row", kHeader + "12 model a.rmesh a.rmat\n", 1, 0},
        {"header only", kHeader, 1, 0},
        {"three fields", kHeader + "12 model a.rmesh\n", 0, 2},
        {"five fields", kHeader + "12 model a.rmesh a.rmat x\n", 0, 2},
        {"capital kind", kHeader + "12 Model a.rmesh a.rmat\n", 0, 2},
        {"signed number", kHeader + "+1 model a.rmesh a.rmat\n", 0, 2},
        {"number past 32 bits", kHeader + "4294967296 model a.rmesh a.rmat\n", 0, 2},
        {"largest number", kHeader + "4294967295 model a.rmesh a.rmat\n", 1, 0},
        {"dot-dot segment", kHeader + "12 model m/../a.rmesh a.rmat\n", 0, 2},
        {"leading slash", kHeader + "12 model a.rmesh /a.rmat\n", 0, 2},
        {"comment after blanks, blank line", kHeader + " \t# note\n\t \n12 model a.rmesh a.rmat\n", 1, 0},
        {"blanks round fields", kHeader + "\t12  model\ta.rmesh a.rmat  \n", 1, 0},
        {"\\n ends", "# zorv-rmesh-index v2\n12 model a b\n12 modl a b\n", 0, 3},
        {"\\r ends", "# zorv-rmesh-index v2\r12 model a b\r12 modl a b\r", 0, 3},
        {"\\r\\n ends", "# zorv-rmesh-index v2\r\n12 model a b\r\n12 modl a b\r\n", 0, 3},
        {"last row without a line end", kHeader + "12 model a b", 1, 0},
        {"zero byte", kHeader + std::string("12 model a.rmesh a.rmat\0\n", 25), 0, 2},
        {"zero byte in a comment", kHeader + std::string("# a\0\n", 5), 0, 2},
        {"version 1", "# zorv-rmesh-index v1\n12 model a b\n", 0, 1},
        {"no line end after the version", "# zorv-rmesh-index v2", 0, 1},
        {"model and course of one asset", kHeader + "12 model a b\n12 course c d\n", 1, 0},
        {"repeat at its later line", kHeader + "12 model a b\n12 course c d\n14 model e f\n12 model g h\n", 0, 5},
        {"smallest repeating line", kHeader + "14 model a b\n12 model c d\n12 model e f\n14 model g h\n", 0, 4},
        {"two hundred rows", many, 1, 0},
        {"a repeat past the first growth", many + "3 terrain x.rmesh t.rmat\n", 0, 202},
        {"track-model kinds", kHeader + "90 track-model-1 a b\n90 track-model-2 c d\n", 1, 0},
    };
    for (const TextCase &c : cases) {
        // Starting from 99 shows that the call writes 0 on success instead of leaving the value
        // alone.
        uint32_t line = 99;
        EXPECT_EQ(RuntimeIndexValidate(c.text.data(), c.text.size(), &line), c.valid) << c.name;
        EXPECT_EQ(line, c.line) << c.name;
    }
}

// The walk over the text and the table read once answer alike, on texts
// that were not validated too: the first line naming the key decides.
TEST(RuntimeIndex, FindGivesTheFirstMatchingRowsSpans)
{
    // The text is never validated: the 12 "modl" row has an unknown kind, the first 12 model row
    // is followed by a later one, asset 14's first terrain row has a ".." path before a good row,
    // and the last row uses tabs and has no line end.
    const std::string text = kHeader +
                             "12 modl skipped unchecked\n12 course c.rmesh c.rmat\n12 model m/a.rmesh m.rmat\n"
                             "12 model later.rmesh later.rmat\n14 terrain ../bad x\n14 terrain good.rmesh x\n"
                             "# 15 model commented.rmesh c.rmat\n15\tmodel  tabs.rmesh\t t.rmat";
    RuntimeIndexTable table;
    // The table is built from this unvalidated text and still succeeds.
    ASSERT_EQ(RuntimeIndexTableBuild(&table, text.data(), text.size()), 1);
    using Lookup = std::function<int32_t(uint32_t, uint32_t, RuntimeIndexRow *)>;
    const std::pair<const char *, Lookup> lookups[] = {
        {"walk", [&](uint32_t a, uint32_t k, RuntimeIndexRow *r) { return RuntimeIndexFind(text.data(), text.size(), a, k, r); }},
        {"table", [&](uint32_t a, uint32_t k, RuntimeIndexRow *r) { return RuntimeIndexTableFind(&table, a, k, r); }},
    };
    for (const auto &[name, find] : lookups) {
        SCOPED_TRACE(name);
        RuntimeIndexRow row;
        ASSERT_EQ(find(12, kAssetKindModel, &row), 1);
        EXPECT_EQ(std::string(row.meshPath, row.meshPathLength), "m/a.rmesh");
        EXPECT_EQ(std::string(row.materialPath, row.materialPathLength), "m.rmat");
        // The mesh path is a span into the given text, not a copy, so the text must outlive the
        // row.
        EXPECT_EQ(row.meshPath, text.data() + text.find("m/a.rmesh")) << "a span into the text";
        ASSERT_EQ(find(15, kAssetKindModel, &row), 1);
        EXPECT_EQ(std::string(row.meshPath, row.meshPathLength), "tabs.rmesh");
        EXPECT_EQ(std::string(row.materialPath, row.materialPathLength), "t.rmat");
        EXPECT_EQ(find(12, kAssetKindTerrain, &row), 0);
        // A miss leaves the row's mesh path null.
        EXPECT_EQ(row.meshPath, nullptr);
        // A good 14 terrain row follows, but the first row naming the key decides and it is
        // refused.
        EXPECT_EQ(find(14, kAssetKindTerrain, &row), 0) << "the first row of the key has an unsafe path";
        // Kind 5, which no row of this text uses, finds nothing.
        EXPECT_EQ(find(12, 5, &row), 0);
        EXPECT_EQ(find(11, kAssetKindModel, &row), 0);
        EXPECT_EQ(find(16, kAssetKindModel, &row), 0);
    }
    RuntimeIndexTableRelease(&table);
    EXPECT_EQ(table.keys, nullptr);
}

// Random valid indexes, built with their answers known: every row is found
// with its own paths and every other key is absent, through the table.
TEST(RuntimeIndex, TableAnswersRandomIndexes)
{
    // A fixed seed makes every run build the same sixty texts.
    std::mt19937 random(20261215);
    const char *const endings[] = {"\n", "\r", "\r\n"};
    for (int trial = 0; trial < 60; trial++) {
        SCOPED_TRACE(trial);
        std::map<std::pair<uint32_t, uint32_t>, std::string> rows; // key -> mesh path
        // The header's line end cycles through the three endings by trial.
        std::string text = "# zorv-rmesh-index v2" + std::string(endings[trial % 3]);
        const uint32_t count = random() % 400;
        // With at most 600 assets and up to 400 rows, keys often share an asset, so many assets
        // carry several kinds.
        const uint32_t assets = 1 + random() % 600; // few assets: every kind of one often
        for (uint32_t n = 0; n < count; n++) {
            const uint32_t asset = random() % assets, kind = random() % kAssetKindCount;
            // A key already used is skipped, so the text stays valid and the map holds the one row
            // each key has.
            if (rows.count({asset, kind}) != 0) {
                continue;
            }
            const std::string mesh = "m" + std::to_string(trial) + "/" + std::to_string(n) + ".rmesh";
            rows[{asset, kind}] = mesh;
            // About one row in four is preceded by a blank line or a comment line after blanks.
            if (random() % 4 == 0) {
                text += random() % 2 ? "  # a comment" : "";
                text += endings[random() % 3];
            }
            // Rows start with optional blanks and put either a tab or two spaces after the asset
            // number.
            text += (random() % 3 == 0 ? " \t" : "") + std::to_string(asset) + (random() % 2 ? "\t" : "  ") +
                    AssetKindIndexName(kind) + " " + mesh + " mat.rmat";
            // The last row ends without a line end about half the time.
            if (n + 1 < count || random() % 2) {
                text += endings[random() % 3];
            }
        }
        uint32_t line = 0;
        ASSERT_EQ(RuntimeIndexValidate(text.data(), text.size(), &line), 1) << line << "\n" << text;
        RuntimeIndexTable table;
        ASSERT_EQ(RuntimeIndexTableBuild(&table, text.data(), text.size()), 1);
        // The table holds exactly one entry per distinct key.
        EXPECT_EQ(table.count, rows.size());
        // Both loops go one past the largest asset and past the last kind, so absent keys are
        // asked for as well as present ones.
        for (uint32_t asset = 0; asset <= assets; asset++) {
            for (uint32_t kind = 0; kind <= kAssetKindCount; kind++) {
                RuntimeIndexRow row;
                const auto known = rows.find({asset, kind});
                const int32_t found = RuntimeIndexTableFind(&table, asset, kind, &row);
                ASSERT_EQ(found, known != rows.end() ? 1 : 0) << asset << " " << kind;
                if (found) {
                    EXPECT_EQ(std::string(row.meshPath, row.meshPathLength), known->second);
                    EXPECT_EQ(std::string(row.materialPath, row.materialPathLength), "mat.rmat");
                }
            }
        }
        RuntimeIndexRow row;
        EXPECT_EQ(RuntimeIndexTableFind(&table, UINT32_MAX, 0, &row), 0);
        RuntimeIndexTableRelease(&table);
    }
}

TEST(EnvironmentIndex, ValidatesRowsAndFindsTheFirst)
{
    const TextCase cases[] = {
        {"one row", "12 256 128 env/a.rgba\n", 1, 0},
        {"empty", "", 1, 0},
        {"width 0", "# sky\n12 0 128 a.rgba\n", 0, 2},
        {"height at the limit", "12 1 16384 a.rgba\n", 1, 0},
        {"height past the limit", "12 1 16385 a.rgba\n", 0, 1},
        {"three fields", "12 1 1\n", 0, 1},
        {"repeated asset", "12 1 1 a\r\n14 1 1 b\r\n12 2 2 c\r\n", 0, 3},
    };
    for (const TextCase &c : cases) {
        uint32_t line = 99;
        EXPECT_EQ(EnvironmentIndexValidate(c.text.data(), c.text.size(), 16384, &line), c.valid) << c.name;
        EXPECT_EQ(line, c.line) << c.name;
    }
    uint32_t line = 99;
    EXPECT_EQ(EnvironmentIndexValidate(nullptr, 0, 16384, &line), 0);
    EXPECT_EQ(line, 0u);
    EXPECT_EQ(EnvironmentIndexValidate("12 1 1 a\n", 9, 0, &line), 0);
    EXPECT_EQ(line, 0u);

    const std::string text = "12 64 32 a.rgba\n14 8 4 b.rgba\n14 9 9 c.rgba\n16 0 1 d\n18 1 1 e\n";
    EnvironmentIndexRow row;
    // Asset 14 has two rows and the first, 8 x 4, is the one returned.
    ASSERT_EQ(EnvironmentIndexFind(text.data(), text.size(), 14, 16384, &row), 1);
    EXPECT_EQ(row.width, 8u);
    EXPECT_EQ(row.height, 4u);
    EXPECT_EQ(std::string(row.path, row.pathLength), "b.rgba");
    EXPECT_EQ(EnvironmentIndexFind(text.data(), text.size(), 18, 16384, &row), 0); // a bad line before it
    EXPECT_EQ(EnvironmentIndexFind(text.data(), text.size(), 20, 16384, &row), 0);
}

TEST(RuntimeIndex, TheWritersFolderTextsValidate)
{
    NativeCacheFolder folder;
    // The writer is given \r\n line ends, which the validator accepts as shown above.
    folder.lineEnd = "\r\n";
    // One row for each kind of asset 90 checks that every kind name the writer emits is one the
    // validator accepts.
    for (uint32_t kind = 0; kind < kAssetKindCount; kind++) {
        NativeCacheRow row;
        row.asset = 90;
        row.kind = AssetKindIndexName(kind);
        row.meshPath = "m/" + row.kind + ".rmesh";
        row.materialPath = "m/" + row.kind + ".rmat";
        folder.rows.push_back(row);
    }
    folder.environment.push_back({90, 16, 8, "env/90.rgba"});
    const std::string index = NativeCacheIndexText(folder), environment = NativeEnvironmentIndexText(folder);
    uint32_t line = 99;
    EXPECT_EQ(RuntimeIndexValidate(index.data(), index.size(), &line), 1);
    EXPECT_EQ(EnvironmentIndexValidate(environment.data(), environment.size(), 16384, &line), 1);
    // The name lookup past the last kind gives null.
    EXPECT_EQ(AssetKindIndexName(kAssetKindCount), nullptr);
}

} // namespace
