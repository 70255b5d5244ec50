// Builds mods folders for the tests: an active build with its car profile,
// manifest, payload files and hashes, written into a temporary folder.
// Hashes come from sha256sum, so the build check is judged by a tool that
// is not our own.
#pragma once

#include "tests/data/disc_fixture.h"
#include "tests/support/temp_dir.h"

#include <map>
#include <string>

namespace zvtest {

inline std::string ToolSha256(const std::string &path)
{
    ChildResult sum = RunTool("sha256sum", {path});
    return sum.status == 0 && sum.out.size() >= 64 ? sum.out.substr(0, 64) : std::string(64, '0');
}

const char kFixtureBuildId[] = "0123abcd-4567-89ef-0123-456789abcdef";
const char kFixtureRegion[] = "PAL";
const char kFixtureFingerprint[] = "sha256:1111111111111111111111111111111111111111111111111111111111111111";
const char kFixtureCatalog[] = "[[cars]]\nid = \"c0\"\nmodel = 0\ngrade = 0\nname = \"Fixture Car\"\nprice = 1234\n";

struct ModBuildFixture {
    std::string root;
    std::string buildId = kFixtureBuildId;
    int format = 2;
    std::string region = kFixtureRegion;
    std::string fingerprint = kFixtureFingerprint;
    std::string catalog = kFixtureCatalog;
    std::string manifest = "[mod]\nid = \"fixture\"\n";
    std::map<std::string, std::string> payload = {{"raw/asset_135.bin", std::string(8, 'a')},
                                                  {"raw/asset_136.bin", std::string(12, 'b')},
                                                  {"raw/course_01.txt", "Hill Loop\nHILL\n"}};
    std::string extraMembers; // added to active.json as they are

    std::string folder() const { return root + "/builds/" + buildId; }

    // Writes everything; files.json lists the payload in byte order.
    void write() const
    {
        MakeDirectories(folder());
        WriteFile(folder() + "/cars.toml", catalog);
        WriteFile(folder() + "/mod.toml", manifest);
        std::string files = "[";
        for (const auto &[path, bytes] : payload) {
            std::string full = folder() + "/" + path;
            MakeDirectories(full.substr(0, full.rfind('/')));
            WriteFile(full, bytes);
            files += std::string(files.size() > 1 ? "," : "") + "[\"" + path + "\",\"" + ToolSha256(full) + "\"]";
        }
        WriteFile(folder() + "/files.json", files + "]");
        writePointer();
    }

    void writePointer() const
    {
        std::string json = "{\"format\":" + std::to_string(format) + ",\"build\":\"" + buildId +
                           "\",\"source\":{\"region\":\"" + region + "\",\"fingerprint\":\"" + fingerprint +
                           "\"},\"profileHash\":\"" + ToolSha256(folder() + "/cars.toml") +
                           "\",\"manifestHash\":\"" + ToolSha256(folder() + "/mod.toml") + "\",\"payloadHash\":\"" +
                           ToolSha256(folder() + "/files.json") + "\"" + extraMembers + "}";
        WriteFile(root + "/active.json", json);
    }
};

// Flips one byte of a file in place.
inline void FlipByte(const std::string &path, size_t at = 0)
{
    std::string bytes = ReadFile(path);
    bytes[at] = (char)(bytes[at] ^ 0x01);
    WriteFile(path, bytes);
}

} // namespace zvtest
