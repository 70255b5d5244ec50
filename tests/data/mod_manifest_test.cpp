// "mod.toml": its grammar line by line, the error line with either line-end
// style, the lookups (last entry wins, fallback ids), the ordering of mods,
// and real TOML's reading of the accepted fixtures that lie in its subset.
#include "data/mod_file_policy.h"
#include "data/mod_manifest.h"
#include "tests/data/disc_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Returns the record even when parsing fails, so tests can read errorCode and errorLine; result
// receives the 1 or 0 the parse returned.
std::unique_ptr<ModManifest> Parse(const std::string &text, int *result = nullptr)
{
    auto manifest = std::make_unique<ModManifest>();
    int parsed = ModManifestParse(text.data(), text.size(), manifest.get());
    if (result != nullptr) {
        *result = parsed;
    }
    return manifest;
}

// Two words and nine numbers; a tenth number, or 2 in the first numeric place, makes the material
// invalid.
const char kMaterial[] = "lit opaque 0.5 0 1 1 1 1 0 0 0";

// Each case gives the text, the expected error code, the expected error line, and whether Python's
// tomllib may read it too.
struct GrammarCase {
    const char *name;
    std::string text;
    int32_t error;    // 0 accepted
    uint64_t line;    // error line
    bool realToml;    // accepted and in real TOML's common subset
};

std::vector<GrammarCase> GrammarCases(void)
{
    std::string longLine = "# " + std::string(1197, 'x');
    std::string tooLong = "# " + std::string(1198, 'x');
    std::string id95(95, 'a');
    std::string key159(159, 'k');
    std::string path511 = "textures/" + std::string(502, 'p');
    std::string mesh14 = "meshes/a.rmesh";
    std::string requires16 = "requires = [";
    for (int i = 0; i < 16; i++) {
        requires16 += "\"m" + std::to_string(i) + "\",";
    }
    std::string requires17 = requires16 + "\"m16\"]";
    requires16 += "]";
    // Cases left out of the TOML check are the ones TOML reads differently. "[mod] # x" is valid
    // TOML with a mod.id, but the parser treats it as another section. Duplicate keys are kept by
    // the parser, while TOML refuses them. Schema 4294967295 parses and is unsupported (code 2),
    // while 4294967296 overflows and is invalid (code 1).
    return {
        {"empty text", "", 0, 0, true},
        {"full manifest",
         "# a mod\n[mod]\nid = \"car-pack.v2\"\nschema_version = 1\nrequires = []\n\n[textures]\n\"sky\" = "
         "\"textures/sky.png\" # comment\n[materials]\n\"sky\" = \"" +
             std::string(kMaterial) +
             "\"\n[meshes]\n\"car\" = \"meshes/car01.rmesh\"\n[audio]\n\"menu\" = \"audio/menu.wav\"\n",
         0, 0, true},
        {"other keys and sections are skipped",
         "title = \"x\"\n[mod]\nname = \"Pack\"\nid=\"p\"\n[extra]\n\"A\" = 1\n[textures]\n\"t\" = \"textures/t.png\"\n",
         0, 0, true},
        {"capital M header is another section", "[Mod]\nid = \"UPPER\"\n", 0, 0, true},
        {"header with a comment is another section", "[mod] # x\nid = \"UPPER\"\n", 0, 0, false},
        {"longest line", longLine + "\n", 0, 0, true},
        {"line too long", "\n" + tooLong, 1, 2, false},
        {"NUL in a line", std::string("[mod]\nid = \"a\0\"\n", 15), 1, 2, false},
        {"error on line 3 with LF", "[mod]\nid = \"a\"\nid = \"b\"\n", 1, 3, false},
        {"error on line 3 with CRLF", "[mod]\r\nid = \"a\"\r\nid = \"b\"\r\n", 1, 3, false},
        {"error on line 3 with CR", "[mod]\rid = \"a\"\rid = \"b\"\r", 1, 3, false},
        {"empty id", "[mod]\nid = \"\"\n", 1, 2, false},
        {"uppercase id", "[mod]\nid = \"Abc\"\n", 1, 2, false},
        {"id of 95", "[mod]\nid = \"" + id95 + "\"\n", 0, 0, true},
        {"id of 96", "[mod]\nid = \"" + id95 + "a\"\n", 1, 2, false},
        {"escaped quote is not an identifier", "[mod]\nid = \"a\\\"b\"\n", 1, 2, false},
        {"unknown escape", "[textures]\n\"a\" = \"textures/a\\n.png\"\n", 1, 2, false},
        {"escaped backslash refused as a path", "[textures]\n\"a\" = \"textures\\\\a.png\"\n", 1, 2, false},
        {"text after the id", "[mod]\nid = \"a\" b\n", 1, 2, false},
        {"id without =", "[mod]\nid \"a\"\n", 1, 2, false},
        {"identity is not id", "[mod]\nidentity = \"Q\"\n", 0, 0, true},
        {"schema 2", "[mod]\nschema_version = 2\n", 2, 2, false},
        {"schema overflow", "[mod]\nschema_version = 4294967296\n", 1, 2, false},
        {"schema 4294967295", "[mod]\nschema_version = 4294967295\n", 2, 2, false},
        {"schema twice", "[mod]\nschema_version = 1\nschema_version = 1\n", 1, 3, false},
        {"schema as text", "[mod]\nschema_version = \"1\"\n", 1, 2, false},
        {"requires with spaces and trailing comma", "[mod]\nrequires = [ \"a\", \"b\", ]\n", 0, 0, true},
        {"requires of 16", "[mod]\n" + requires16 + "\n", 0, 0, true},
        {"requires of 17", "[mod]\n" + requires17 + "\n", 1, 2, false},
        {"empty string in requires", "[mod]\nrequires = [\"\"]\n", 1, 2, false},
        {"duplicate in requires", "[mod]\nrequires = [\"a\", \"a\"]\n", 1, 2, false},
        {"requires without brackets", "[mod]\nrequires = \"a\"\n", 1, 2, false},
        {"requires unclosed", "[mod]\nrequires = [\"a\"\n", 1, 2, false},
        {"requires of a number", "[mod]\nrequires = [1]\n", 1, 2, false},
        {"key of 159", "[textures]\n\"" + key159 + "\" = \"textures/a.png\"\n", 0, 0, true},
        {"key of 160", "[textures]\n\"" + key159 + "k\" = \"textures/a.png\"\n", 1, 2, false},
        {"path of 511", "[textures]\n\"a\" = \"" + path511 + "\"\n", 0, 0, true},
        {"path of 512", "[textures]\n\"a\" = \"" + path511 + "p\"\n", 1, 2, false},
        {"bare key", "[textures]\na = \"textures/a.png\"\n", 1, 2, false},
        {"key with underscore", "[textures]\n\"a_b\" = \"textures/a.png\"\n", 1, 2, false},
        {"path with ..", "[textures]\n\"a\" = \"textures/../a.png\"\n", 1, 2, false},
        {"absolute path", "[textures]\n\"a\" = \"/etc/passwd\"\n", 1, 2, false},
        {"path with a colon", "[textures]\n\"a\" = \"c:a.png\"\n", 1, 2, false},
        {"shortest mesh path", "[meshes]\n\"a\" = \"" + mesh14 + "\"\n", 0, 0, true},
        {"mesh path with nothing between", "[meshes]\n\"a\" = \"meshes/.rmesh\"\n", 1, 2, false},
        {"mesh path outside meshes/", "[meshes]\n\"a\" = \"textures/a.rmesh\"\n", 1, 2, false},
        {"shortest audio path", "[audio]\n\"a\" = \"audio/a.wav\"\n", 0, 0, true},
        {"audio path with nothing between", "[audio]\n\"a\" = \"audio/.wav\"\n", 1, 2, false},
        {"bad material", "[materials]\n\"a\" = \"lit opaque 2 0 1 1 1 1 0 0 0\"\n", 1, 2, false},
        {"material with a tenth number", "[materials]\n\"a\" = \"" + std::string(kMaterial) + " 0\"\n", 1, 2,
         false},
        {"duplicate keys are kept",
         "[meshes]\n\"a\" = \"meshes/one.rmesh\"\n\"a\" = \"meshes/two.rmesh\"\n", 0, 0, false},
    };
}

TEST(ModManifest, Grammar)
{
    for (const GrammarCase &c : GrammarCases()) {
        SCOPED_TRACE(c.name);
        int result = -1;
        auto manifest = Parse(c.text, &result);
        // Parse returns 1 only when no error code is set.
        EXPECT_EQ(result, c.error == 0 ? 1 : 0);
        EXPECT_EQ(manifest->errorCode, c.error);
        EXPECT_EQ(manifest->errorLine, c.line);
        // A failed parse clears the tables and the id, so no partial manifest can be used.
        if (c.error != 0) {
            EXPECT_EQ(manifest->textureCount + manifest->meshCount + manifest->requireCount, 0u)
                << "a failed parse keeps only the error";
            EXPECT_EQ(manifest->id[0], '\0');
        }
    }
    ModManifest manifest;
    EXPECT_EQ(ModManifestParse(nullptr, 5, &manifest), 0);
    EXPECT_EQ(manifest.errorCode, 1);
    EXPECT_EQ(manifest.errorLine, 0u);
    EXPECT_EQ(ModManifestParse("", 0, nullptr), 0);
    EXPECT_STREQ(ModManifestErrorString(0), "no error");
    EXPECT_STREQ(ModManifestErrorString(2), "unsupported mod schema_version (supported: 1)");
    EXPECT_STREQ(ModManifestErrorString(1), "invalid mod manifest");
    // Codes other than 0 and 2 all map to the generic message.
    EXPECT_STREQ(ModManifestErrorString(7), "invalid mod manifest");
}

// Python's tomllib reads the accepted fixtures that are real TOML, and finds
// the same id, requirements and tables as our parser.
TEST(ModManifest, RealTomlAgrees)
{
    zvtest::TempDir dir;
    // The script prints id, requires and each table entry in the same form and order in which the
    // loop below builds the parser's output, so the two texts compare directly.
    const char script[] = "import sys, tomllib\n"
                          "d = tomllib.load(open(sys.argv[1], 'rb'))\n"
                          "m = d.get('mod', {})\n"
                          "print('id=' + m.get('id', ''))\n"
                          "print('requires=' + ','.join(m.get('requires', [])))\n"
                          "for t in ('textures', 'materials', 'meshes', 'audio'):\n"
                          "    for k, v in d.get(t, {}).items():\n"
                          "        print(t + ':' + k + '=' + v)\n";
    zvtest::WriteFile(dir.sub("read.py"), script);
    int checked = 0;
    for (const GrammarCase &c : GrammarCases()) {
        // Accepted texts outside the shared subset would make tomllib disagree or fail, so they
        // are skipped.
        if (!c.realToml) {
            continue;
        }
        SCOPED_TRACE(c.name);
        zvtest::WriteFile(dir.sub("mod.toml"), c.text);
        zvtest::ChildResult result = zvtest::RunTool("python3", {dir.sub("read.py"), dir.sub("mod.toml")});
        ASSERT_EQ(result.status, 0) << result.err;
        auto manifest = Parse(c.text);
        std::string ours = std::string("id=") + manifest->id + "\nrequires=";
        for (uint64_t i = 0; i < manifest->requireCount; i++) {
            ours += (i > 0 ? "," : "") + std::string(manifest->requiredIds[i]);
        }
        ours += "\n";
        for (uint64_t i = 0; i < manifest->textureCount; i++) {
            ours += "textures:" + std::string(manifest->textures[i].key) + "=" + manifest->textures[i].path + "\n";
        }
        for (uint64_t i = 0; i < manifest->materialCount; i++) {
            ours += "materials:" + std::string(manifest->materials[i].key) + "=" +
                    manifest->materials[i].properties + "\n";
        }
        for (uint64_t i = 0; i < manifest->meshCount; i++) {
            ours += "meshes:" + std::string(manifest->meshes[i].key) + "=" + manifest->meshes[i].path + "\n";
        }
        for (uint64_t i = 0; i < manifest->audioCount; i++) {
            ours += "audio:" + std::string(manifest->audio[i].key) + "=" + manifest->audio[i].path + "\n";
        }
        EXPECT_EQ(ours, result.out);
        checked++;
    }
    // Guards against the filter skipping nearly every case, which would let the test pass while
    // checking nothing.
    EXPECT_GE(checked, 10);
}

TEST(ModManifest, TableLimits)
{
    struct Limit {
        const char *section;
        int capacity;
        std::string (*value)(int);
    } limits[] = {
        {"textures", kModTextureMax, [](int i) { return "textures/t" + std::to_string(i) + ".png"; }},
        {"materials", kModMaterialMax, [](int) { return std::string(kMaterial); }},
        {"meshes", kModMeshMax, [](int i) { return "meshes/m" + std::to_string(i) + ".rmesh"; }},
        {"audio", kModAudioMax, [](int i) { return "audio/a" + std::to_string(i) + ".wav"; }},
    };
    for (const Limit &limit : limits) {
        SCOPED_TRACE(limit.section);
        std::string text = std::string("[") + limit.section + "]\n";
        for (int i = 0; i < limit.capacity; i++) {
            text += "\"k" + std::to_string(i) + "\" = \"" + limit.value(i) + "\"\n";
        }
        int result = 0;
        Parse(text, &result);
        EXPECT_EQ(result, 1);
        text += "\"over\" = \"" + limit.value(limit.capacity) + "\"\n";
        auto manifest = Parse(text, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(manifest->errorLine, (uint64_t)limit.capacity + 2);
    }
}

TEST(ModManifest, Lookups)
{
    // "car" appears twice in meshes; the later entry wins the lookup.
    auto manifest = Parse("[meshes]\n\"car\" = \"meshes/one.rmesh\"\n\"car\" = \"meshes/two.rmesh\"\n"
                          "[textures]\n\"base\" = \"textures/base.png\"\n\"other\" = \"textures/o.png\"\n"
                          "[materials]\n\"car\" = \"" + std::string(kMaterial) + "\"\n"
                          "[audio]\n\"menu\" = \"audio/menu.wav\"\n");
    EXPECT_STREQ(ModManifestFindMesh(manifest.get(), "car"), "meshes/two.rmesh");
    EXPECT_STREQ(ModManifestFindTexture(manifest.get(), "base"), "textures/base.png");
    // Keys are looked up per table, so a mesh key is not found among textures.
    EXPECT_EQ(ModManifestFindTexture(manifest.get(), "car"), nullptr);
    EXPECT_STREQ(ModManifestFindMaterialProperties(manifest.get(), "car"), kMaterial);
    EXPECT_STREQ(ModManifestFindAudio(manifest.get(), "menu"), "audio/menu.wav");
    EXPECT_EQ(ModManifestFindAudio(manifest.get(), nullptr), nullptr);
    EXPECT_EQ(ModManifestFindMesh(nullptr, "car"), nullptr);

    // Kinds 3: texture from the fallback, material from the exact id.
    ModManifestMatch match;
    // Texture and material bits: there is no texture "car", so the texture comes from the fallback
    // "base", while the material matches "car" exactly.
    ModManifestResolve(&match, manifest.get(), "car", "base", kModKindTexture | kModKindMaterial);
    ASSERT_NE(match.texture, nullptr);
    EXPECT_STREQ(match.texture->path, "textures/base.png");
    ASSERT_NE(match.material, nullptr);
    EXPECT_STREQ(match.material->key, "car");
    EXPECT_EQ(match.mesh, nullptr) << "not asked for";
    // Kinds 7 with no id: the fallback "car" finds the last mesh, and the texture stays null
    // because no texture is keyed "car".
    ModManifestResolve(&match, manifest.get(), nullptr, "car", 7);
    ASSERT_NE(match.mesh, nullptr);
    EXPECT_STREQ(match.mesh->path, "meshes/two.rmesh");
    EXPECT_EQ(match.texture, nullptr);
    // Kinds above 7 resolve nothing, not even the material that exists for "car".
    ModManifestResolve(&match, manifest.get(), "car", nullptr, 8);
    EXPECT_EQ(match.material, nullptr) << "kinds above 7";

    // An entry without a terminator stops a scan, and a resolve gives nothing.
    manifest->meshes[1].path[kModPathSize - 1] = 'x';
    // With no NUL left anywhere in the path, the scan stops and both the lookup and a full resolve
    // return nothing.
    memset(manifest->meshes[1].path, 'x', kModPathSize);
    EXPECT_EQ(ModManifestFindMesh(manifest.get(), "car"), nullptr);
    ModManifestResolve(&match, manifest.get(), "car", nullptr, 7);
    EXPECT_EQ(match.material, nullptr);
    EXPECT_EQ(match.texture, nullptr);
    // An unusable record finds nothing.
    manifest->meshes[1].path[0] = '\0';
    // A record carrying an error code is refused by the lookups.
    manifest->errorCode = 1;
    EXPECT_EQ(ModManifestFindMesh(manifest.get(), "car"), nullptr);
    manifest->errorCode = 0;
    // A count above its table's maximum makes the whole record unusable, even for the mesh lookup.
    manifest->textureCount = kModTextureMax + 1;
    EXPECT_EQ(ModManifestFindMesh(manifest.get(), "car"), nullptr);
}

TEST(ModManifest, OrderOfManifests)
{
    // a requires b, and b requires c.
    auto a = Parse("[mod]\nid = \"a\"\nrequires = [\"b\"]\n");
    auto b = Parse("[mod]\nid = \"b\"\nrequires = [\"c\"]\n");
    auto c = Parse("[mod]\nid = \"c\"\n");
    // A manifest that lists its own id as a requirement, which the ordering reports as a cycle.
    auto self = Parse("[mod]\nid = \"s\"\nrequires = [\"s\"]\n");
    auto unnamed = Parse("[textures]\n");
    auto dupe = Parse("[mod]\nid = \"c\"\n");
    struct Case {
        const char *name;
        std::vector<const ModManifest *> list;
        int32_t status;
        std::vector<uint32_t> order;
        int32_t manifest;
        int32_t requirement;
    } cases[] = {
        {"chain", {a.get(), b.get(), c.get()}, 0, {2, 1, 0}, -1, -1},
        {"single unnamed", {unnamed.get()}, 0, {0}, -1, -1},
        {"unnamed among several", {c.get(), unnamed.get()}, 1, {}, 1, -1},
        {"single that requires another", {a.get()}, 3, {}, 0, 0},
        {"requires itself", {self.get()}, 4, {}, 0, 0},
        {"duplicate id", {c.get(), dupe.get()}, 2, {}, 1, -1},
        {"none", {}, 0, {}, -1, -1},
    };
    // The order lists each mod after the mods it requires, so the chain comes out c, b, a (indexes
    // 2, 1, 0). An unnamed manifest is allowed only alone. Failures give the status and the
    // offending manifest or requirement index, with an empty order.
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        ModManifestOrder out;
        int result = ModManifestBuildOrder(test.list.data(), (uint32_t)test.list.size(), &out);
        EXPECT_EQ(result, test.status == 0 ? 1 : 0);
        EXPECT_EQ(out.status, test.status);
        EXPECT_EQ(std::vector<uint32_t>(out.order, out.order + out.count), test.order);
        EXPECT_EQ(out.manifest, test.manifest);
        EXPECT_EQ(out.requirement, test.requirement);
    }
    ModManifestOrder out;
    // A null list with a count of 1 is refused.
    EXPECT_EQ(ModManifestBuildOrder(nullptr, 1, &out), 0);
    EXPECT_STREQ(ModManifestOrderErrorString(3), "missing required mod");
    EXPECT_STREQ(ModManifestOrderErrorString(4), "mod dependency cycle");
    EXPECT_STREQ(ModManifestOrderErrorString(2), "duplicate mod ID");
    // Unknown status codes map to the generic message.
    EXPECT_STREQ(ModManifestOrderErrorString(9), "invalid mod selection");
}

// Entry fields read as id, provides, version, namespace and requirements. Entry 2 serves both the
// "sound" provider requirement and base version "2". The result {2, 0, 1, 3} matches a depth-first
// walk in input order that emits each entry after its providers.
TEST(ModManifest, SelectionOrder)
{
    // Providers, versions and namespaces.
    ModSelectionRequirement needsSound[] = {{"sound", nullptr, kModRequireProvides}};
    ModSelectionRequirement needsV2[] = {{"base", "2", kModRequireId}};
    ModSelectionEntry entries[] = {
        {"ui", "", "", "ns", needsSound, 1},
        {"base", "", "1", "ns", nullptr, 0},
        {"base", "sound", "2", "ns", nullptr, 0},
        {"top", "", "", "ns", needsV2, 1},
    };
    ModSelectionOrder out;
    ASSERT_EQ(ModSelectionBuildOrder(entries, 4, &out), 1) << out.message;
    EXPECT_EQ(std::vector<uint32_t>(out.order, out.order + out.count), (std::vector<uint32_t>{2, 0, 1, 3}));

    ModSelectionRequirement needsBase[] = {{"base", nullptr, kModRequireId}};
    // A requirement on "base" with no version matches both base entries, so the selection fails
    // and the order is emptied.
    ModSelectionEntry two[] = {{"x", "", "", "ns", needsBase, 1}, entries[1], entries[2]};
    EXPECT_EQ(ModSelectionBuildOrder(two, 3, &out), 0);
    EXPECT_EQ(out.status, kModSelectionMultipleProviders);
    EXPECT_STREQ(out.message, "multiple matching providers");
    EXPECT_EQ(out.count, 0u);

    // A provider in a different namespace does not satisfy the requirement.
    ModSelectionEntry otherSpace[] = {{"x", "", "", "ns", needsBase, 1}, {"base", "", "", "other", nullptr, 0}};
    EXPECT_EQ(ModSelectionBuildOrder(otherSpace, 2, &out), 0);
    EXPECT_EQ(out.status, kModSelectionMissingProvider);

    ModSelectionRequirement needsX[] = {{"x", nullptr, kModRequireId}};
    ModSelectionRequirement needsY[] = {{"y", nullptr, kModRequireId}};
    ModSelectionEntry cycle[] = {{"x", "", "", "", needsY, 1}, {"y", "", "", "", needsX, 1}};
    EXPECT_EQ(ModSelectionBuildOrder(cycle, 2, &out), 0);
    EXPECT_EQ(out.status, kModSelectionCycle);
    // The cycle is reported at entry 1.
    EXPECT_EQ(out.entry, 1);

    // A requirement kind of 2 is invalid, as are a null namespace and a count above
    // kModSelectionMax.
    ModSelectionRequirement badKind[] = {{"x", nullptr, 2}};
    ModSelectionEntry invalid[] = {{"x", "", "", "", badKind, 1}};
    EXPECT_EQ(ModSelectionBuildOrder(invalid, 1, &out), 0);
    EXPECT_EQ(out.status, kModSelectionInvalid);
    ModSelectionEntry noSpace[] = {{"x", "", "", nullptr, nullptr, 0}};
    EXPECT_EQ(ModSelectionBuildOrder(noSpace, 1, &out), 0);
    EXPECT_EQ(ModSelectionBuildOrder(entries, kModSelectionMax + 1, &out), 0);
}

} // namespace
