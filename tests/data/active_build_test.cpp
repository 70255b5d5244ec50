// The active build check: a fixture build that passes, and one mutation per
// rule with the reason it must give; links and FIFOs inside the mods folder
// are refused without hanging.
#include "data/active_build.h"
#include "data/mod_file_policy.h"
#include "tests/data/mod_fixture.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zvtest::ModBuildFixture;

// Prefills the error buffer with "x" so tests can see that a successful open clears it. paths is
// optional, and a local is used when none is given. Returns ActiveBuildOpen's result and copies
// the buffer into error.
int32_t Open(const ModBuildFixture &build, std::string *error, ActiveBuildPaths *paths = nullptr)
{
    char text[kActiveBuildErrorSize] = "x";
    ActiveBuildPaths local;
    int32_t result = ActiveBuildOpen(build.root.c_str(), zvtest::kFixtureRegion, zvtest::kFixtureFingerprint,
                                     paths != nullptr ? paths : &local, text, sizeof(text));
    *error = text;
    return result;
}

TEST(ActiveBuild, FixtureIsAccepted)
{
    zvtest::TempDir dir;
    ModBuildFixture build;
    build.root = dir.sub("mods");
    build.write();
    std::string error;
    ActiveBuildPaths paths;
    ASSERT_EQ(Open(build, &error, &paths), 1) << error;
    EXPECT_EQ(std::string(paths.folder), build.folder());
    EXPECT_EQ(std::string(paths.carProfile), build.folder() + "/cars.toml");
    EXPECT_EQ(std::string(paths.relative), std::string("builds/") + zvtest::kFixtureBuildId);
    EXPECT_EQ(error, "");

    // A new empty directory as root has no active.json, which yields 0 rather than the -1 that
    // damaged builds give.
    zvtest::TempDir empty;
    build.root = empty.path();
    EXPECT_EQ(Open(build, &error), 0) << "no active.json";
}

// One damaged case. before edits the fixture before it is written, after edits the written files,
// and result and reason are what the open must report.
struct Mutation {
    const char *name;
    std::function<void(ModBuildFixture &)> before; // changes the fixture before it is written
    std::function<void(ModBuildFixture &)> after;  // changes the files afterwards
    int32_t result;
    const char *reason;
};

const char kSchema[] = "invalid active build schema";
const char kPayload[] = "active build payload is missing or damaged";

// Used for whichever of before or after a case leaves alone.
void Nothing(ModBuildFixture &) {}

void Pointer(ModBuildFixture &build, const std::string &json)
{
    zvtest::WriteFile(build.root + "/active.json", json);
}

// Hashes a file in the build folder with the test tool, so pointers written by hand agree with the
// files on disk.
std::string Hash(ModBuildFixture &build, const char *file)
{
    return zvtest::ToolSha256(build.folder() + "/" + file);
}

// A pointer written by hand with the real hashes and one member replaced.
std::string PointerWith(ModBuildFixture &build, const std::string &format, const std::string &extra = "")
{
    // format is inserted unquoted so cases can write it as text or as 2.0. extra goes after
    // payloadHash, before the closing brace. The region is always PAL, and there are six top-level
    // members before extra.
    return "{\"format\":" + format + ",\"build\":\"" + build.buildId + "\",\"source\":{\"region\":\"PAL\"," +
           "\"fingerprint\":\"" + zvtest::kFixtureFingerprint + "\"},\"profileHash\":\"" + Hash(build, "cars.toml") +
           "\",\"manifestHash\":\"" + Hash(build, "mod.toml") + "\",\"payloadHash\":\"" +
           Hash(build, "files.json") + "\"" + extra + "}";
}

TEST(ActiveBuild, EachRuleHasItsReason)
{
    const Mutation mutations[] = {
        {"pointer of exactly 8192 bytes", Nothing,
         [](ModBuildFixture &b) {
             // Spaces after the JSON pad the file to exactly 8192 bytes, the largest size
             // accepted. The next case pads to one byte more and is refused for size.
             std::string json = PointerWith(b, "2");
             Pointer(b, json + std::string(8192 - json.size(), ' '));
         },
         1, ""},
        {"pointer of 8193 bytes", Nothing,
         [](ModBuildFixture &b) {
             std::string json = PointerWith(b, "2");
             Pointer(b, json + std::string(8193 - json.size(), ' '));
         },
         -1, "invalid active build pointer size"},
        {"not JSON", Nothing, [](ModBuildFixture &b) { Pointer(b, "{\"format\":2,"); }, -1,
         "invalid active build JSON"},
        {"JSON with a comment", Nothing, [](ModBuildFixture &b) { Pointer(b, "{/*x*/\"format\":2}"); }, -1,
         "invalid active build JSON"},
        {"empty object", Nothing, [](ModBuildFixture &b) { Pointer(b, "{}"); }, -1, kSchema},
        {"format as text", Nothing, [](ModBuildFixture &b) { Pointer(b, PointerWith(b, "\"2\"")); }, -1, kSchema},
        {"format as 2.0", Nothing, [](ModBuildFixture &b) { Pointer(b, PointerWith(b, "2.0")); }, -1, kSchema},
        {"format 3", Nothing, [](ModBuildFixture &b) { Pointer(b, PointerWith(b, "3")); }, -1, kSchema},
        {"duplicate key", Nothing, [](ModBuildFixture &b) { Pointer(b, PointerWith(b, "2", ",\"format\":2")); },
         -1, kSchema},
        {"seventeen members", Nothing,
         [](ModBuildFixture &b) {
             // The hand-written pointer has six top-level members, so 11 extras make 17 and are
             // refused, while 10 make 16 and pass. Unknown keys on their own are no schema error.
             std::string extra;
             for (int i = 0; i < 11; i++) {
                 extra += ",\"x" + std::to_string(i) + "\":0";
             }
             Pointer(b, PointerWith(b, "2", extra));
         },
         -1, kSchema},
        {"sixteen members", Nothing,
         [](ModBuildFixture &b) {
             std::string extra;
             for (int i = 0; i < 10; i++) {
                 extra += ",\"x" + std::to_string(i) + "\":0";
             }
             Pointer(b, PointerWith(b, "2", extra));
         },
         1, ""},
        {"uppercase build id", [](ModBuildFixture &b) { b.buildId = "0123ABCD-4567-89ef-0123-456789abcdef"; },
         Nothing, -1, kSchema},
        {"build id with a slash", [](ModBuildFixture &b) { b.buildId = "0123abcd/4567-89ef-0123-456789abcdef"; },
         Nothing, -1, kSchema},
        {"NUL inside the region", [](ModBuildFixture &b) { b.region = "PAL\\u0000"; }, Nothing, -1, kSchema},
        {"short profile hash", Nothing,
         [](ModBuildFixture &b) {
             // Skipping the 14 characters of profileHash":" lands on the first hex digit. Erasing
             // it leaves 63 digits, one short of a SHA-256 hex digest.
             std::string json = PointerWith(b, "2");
             size_t at = json.find("profileHash\":\"") + 14;
             json.erase(at, 1);
             Pointer(b, json);
         },
         -1, kSchema},
        {"other region", [](ModBuildFixture &b) { b.region = "NTSC-U"; }, Nothing, -1,
         "active build belongs to a different disc revision"},
        {"other fingerprint", [](ModBuildFixture &b) { b.fingerprint[10] = '2'; }, Nothing, -1,
         "active build belongs to a different disc revision"},
        {"flipped byte in cars.toml", Nothing,
         [](ModBuildFixture &b) { zvtest::FlipByte(b.folder() + "/cars.toml", 3); }, -1,
         "active car profile is missing or damaged"},
        {"cars.toml missing", Nothing, [](ModBuildFixture &b) { unlink((b.folder() + "/cars.toml").c_str()); }, -1,
         "active car profile is missing or damaged"},
        {"flipped byte in mod.toml", Nothing,
         [](ModBuildFixture &b) { zvtest::FlipByte(b.folder() + "/mod.toml", 2); }, -1,
         "active mod manifest is missing or damaged"},
        {"catalog that does not validate", [](ModBuildFixture &b) { b.catalog = "[[cars]]\nmodel = 0\n"; },
         Nothing, -1, "active car profile failed runtime validation"},
        {"flipped payload byte", Nothing,
         [](ModBuildFixture &b) { zvtest::FlipByte(b.folder() + "/raw/asset_135.bin", 5); }, -1, kPayload},
        {"flipped payload byte, format 1", [](ModBuildFixture &b) { b.format = 1; },
         [](ModBuildFixture &b) {
             // For a format 1 build, a damaged payload byte and a missing files.json still give
             // success: neither the list nor the payload is checked.
             zvtest::FlipByte(b.folder() + "/raw/asset_135.bin", 5);
             unlink((b.folder() + "/files.json").c_str());
         },
         1, ""},
        {"files.json changed after hashing", Nothing,
         [](ModBuildFixture &b) { zvtest::FlipByte(b.folder() + "/files.json", 3); }, -1, kPayload},
        {"payload hash missing", Nothing,
         [](ModBuildFixture &b) {
             // Overwrites 7 characters so the key reads payloadXXXXHash. The pointer loses
             // payloadHash and gains an unknown member, and the result is the payload reason, not
             // a schema error.
             std::string json = PointerWith(b, "2");
             json.replace(json.find("payloadHash"), 7, "payloadXXXX");
             Pointer(b, json);
         },
         -1, kPayload},
    };
    // Each case gets its own temporary mods folder, so damage never carries over into the next
    // case. The order before, write, after lets a case change either the inputs or the written
    // files.
    for (const Mutation &m : mutations) {
        SCOPED_TRACE(m.name);
        zvtest::TempDir dir;
        ModBuildFixture build;
        build.root = dir.sub("mods");
        m.before(build);
        build.write();
        m.after(build);
        std::string error;
        EXPECT_EQ(Open(build, &error), m.result);
        EXPECT_EQ(error, m.reason);
    }
}

// files.json written by hand, then hashed into the pointer.
TEST(ActiveBuild, FileListRules)
{
    std::string hashA;
    struct Case {
        const char *name;
        std::string (*list)(const std::string &hash);
        int32_t result;
    } cases[] = {
        {"in order", [](const std::string &h) { return "[[\"raw/asset_135.bin\",\"" + h + "\"]]"; }, 1},
        {"empty list", [](const std::string &) { return std::string("[]"); }, 1},
        {"out of order",
         [](const std::string &h) {
             // The same path listed twice is refused, so a list must never repeat an entry.
             return "[[\"raw/asset_135.bin\",\"" + h + "\"],[\"raw/asset_135.bin\",\"" + h + "\"]]";
         },
         -1},
        {"lists mod.toml", [](const std::string &h) { return "[[\"mod.toml\",\"" + h + "\"]]"; }, -1},
        {"lists cars.toml", [](const std::string &h) { return "[[\"cars.toml\",\"" + h + "\"]]"; }, -1},
        {"entry of three", [](const std::string &h) { return "[[\"raw/asset_135.bin\",\"" + h + "\",\"x\"]]"; }, -1},
        {"path escaping", [](const std::string &h) { return "[[\"raw/../../x.bin\",\"" + h + "\"]]"; }, -1},
        {"uppercase hash", [](const std::string &h) {
             std::string upper = h;
             for (char &c : upper) {
                 c = (char)toupper(c);
             }
             return "[[\"raw/asset_135.bin\",\"" + upper + "\"]]";
         },
         -1},
        {"an object", [](const std::string &) { return std::string("{}"); }, -1},
    };
    // writePointer runs after files.json is replaced, so payloadHash matches the new list. Every
    // refusal therefore comes from the list's own rules, not from a hash mismatch.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::TempDir dir;
        ModBuildFixture build;
        build.root = dir.sub("mods");
        build.write();
        // Each list entry pairs a path inside the build folder with the lowercase SHA-256 of that
        // file.
        std::string hash = zvtest::ToolSha256(build.folder() + "/raw/asset_135.bin");
        std::string list = c.list(hash);
        zvtest::WriteFile(build.folder() + "/files.json", list);
        build.writePointer();
        std::string error;
        EXPECT_EQ(Open(build, &error), c.result) << list;
        // Only refusals check the reason, and all of them must report the payload.
        if (c.result < 0) {
            EXPECT_EQ(error, kPayload);
        }
    }
}

// Links inside the mods folder are refused; the mods folder itself may be a
// link. A FIFO in place of a file is refused at once: the check runs in a
// child that is killed by an alarm if it blocks.
TEST(ActiveBuild, LinksAndFifos)
{
    struct Case {
        const char *name;
        std::function<void(ModBuildFixture &, const std::string &)> change;
        int32_t result;
        const char *reason;
    } cases[] = {
        {"mods folder is a link",
         [](ModBuildFixture &b, const std::string &dir) {
             // The link replaces the root itself, and the open still succeeds through it.
             ASSERT_EQ(symlink(b.root.c_str(), (dir + "/linked").c_str()), 0);
             b.root = dir + "/linked";
         },
         1, ""},
        {"build folder is a link",
         [](ModBuildFixture &b, const std::string &dir) {
             // The build folder is moved away and a link is left in its place. The reason reported
             // is the car profile's, the first file read through it.
             ASSERT_EQ(rename(b.folder().c_str(), (dir + "/elsewhere").c_str()), 0);
             ASSERT_EQ(symlink((dir + "/elsewhere").c_str(), b.folder().c_str()), 0);
         },
         -1, "active car profile is missing or damaged"},
        {"cars.toml is a link",
         [](ModBuildFixture &b, const std::string &dir) {
             ASSERT_EQ(rename((b.folder() + "/cars.toml").c_str(), (dir + "/cars.toml").c_str()), 0);
             ASSERT_EQ(symlink((dir + "/cars.toml").c_str(), (b.folder() + "/cars.toml").c_str()), 0);
         },
         -1, "active car profile is missing or damaged"},
        {"payload file is a link",
         [](ModBuildFixture &b, const std::string &dir) {
             std::string file = b.folder() + "/raw/asset_135.bin";
             ASSERT_EQ(rename(file.c_str(), (dir + "/a.bin").c_str()), 0);
             ASSERT_EQ(symlink((dir + "/a.bin").c_str(), file.c_str()), 0);
         },
         -1, kPayload},
        {"active.json is a FIFO",
         [](ModBuildFixture &b, const std::string &) {
             // The pointer file is removed first because mkfifo fails on an existing path.
             unlink((b.root + "/active.json").c_str());
             ASSERT_EQ(mkfifo((b.root + "/active.json").c_str(), 0644), 0);
         },
         -1, "cannot read active build pointer"},
        {"payload file is a FIFO",
         [](ModBuildFixture &b, const std::string &) {
             // The same replacement for a listed payload file, which is refused with the payload
             // reason.
             std::string file = b.folder() + "/raw/asset_136.bin";
             unlink(file.c_str());
             ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
         },
         -1, kPayload},
    };
    // The open runs in a child process with a 10-second alarm, so a read that blocks on a FIFO
    // ends in a signal and a nonzero status instead of hanging the run. The child prints result
    // and reason for the parent to compare.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::TempDir dir;
        ModBuildFixture build;
        build.root = dir.sub("mods");
        build.write();
        c.change(build, dir.path());
        zvtest::ChildResult child = zvtest::RunFunctionInChild([&]() {
            alarm(10);
            std::string error;
            int32_t result = Open(build, &error);
            printf("%d %s", (int)result, error.c_str());
            return 0;
        });
        // A status of 0 means the child returned normally before the alarm fired.
        EXPECT_EQ(child.status, 0) << "the check blocked or crashed";
        EXPECT_EQ(child.out, std::to_string(c.result) + " " + c.reason);
    }
}

} // namespace
