// The active build's pointer and file list on arbitrary bytes. An odd first
// byte makes the rest "active.json"; an even one makes it "files.json" of
// a build whose pointer and other files are in order, so the list parser
// is reached. The mods folder is the target's private temporary folder.
#include "data/active_build.h"
#include "data/sha256.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_temp.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

static char s_root[4096];
static const char kBuild[] = "0123abcd-4567-89ef-0123-456789abcdef";
static const char kCatalog[] = "[[cars]]\nid = \"a\"\nmodel = 0\ngrade = 0\n";
static const char kPayloadName[] = "raw/asset_001.bin";
static const char kPayload[] = "abcd";

static void Write(const std::string &name, const void *data, size_t size)
{
    FILE *file = fopen((std::string(s_root) + "/" + name).c_str(), "wb");
    if (file != nullptr) {
        fwrite(data, 1, size, file);
        fclose(file);
    }
}

static std::string Hash(const void *data, size_t size)
{
    Sha256State state;
    Sha256Init(&state);
    Sha256Update(&state, data, size);
    char out[kSha256HexSize];
    Sha256Finish(&state, out);
    return out;
}

// "active.json" for the build above; format 2 names the list's hash.
static std::string Pointer(int format, const std::string &payloadHash)
{
    std::string text = "{\"format\":" + std::to_string(format) + ",\"build\":\"" + kBuild +
                       "\",\"source\":{\"region\":\"PAL\",\"fingerprint\":\"f\"},\"profileHash\":\"" +
                       Hash(kCatalog, strlen(kCatalog)) + "\",\"manifestHash\":\"" + Hash("", 0) + "\"";
    if (format == 2) {
        text += ",\"payloadHash\":\"" + payloadHash + "\"";
    }
    return text + "}";
}

static std::string FileList(void)
{
    return std::string("[[\"") + kPayloadName + "\",\"" + Hash(kPayload, strlen(kPayload)) + "\"]]";
}

static void AddSeed(FuzzSeedSink *sink, uint8_t choice, const std::string &text)
{
    const std::string seed = std::string(1, (char)choice) + text;
    FuzzSeedAdd(sink, seed.data(), seed.size());
}

// Seeds: file lists (the build's one payload file, none, a missing file) and
// pointers of both formats.
static void MakeSeeds(FuzzSeedSink *sink)
{
    AddSeed(sink, 0, FileList());
    AddSeed(sink, 0, "[]");
    AddSeed(sink, 0, std::string("[[\"raw/asset_002.bin\",\"") + Hash("", 0) + "\"]]");
    AddSeed(sink, 1, Pointer(1, ""));
    AddSeed(sink, 1, Pointer(2, Hash("[]", 2)));
}

static void MakeBuild(void)
{
    if (!FuzzTempFolder("active-build", s_root, sizeof(s_root))) {
        abort();
    }
    const std::string build = std::string("builds/") + kBuild;
    for (const std::string &folder : {std::string("builds"), build, build + "/raw"}) {
        mkdir((std::string(s_root) + "/" + folder).c_str(), 0755);
    }
    Write(build + "/cars.toml", kCatalog, strlen(kCatalog));
    Write(build + "/mod.toml", "", 0);
    Write(build + "/" + kPayloadName, kPayload, strlen(kPayload));
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    MakeBuild();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    if (data[0] & 1) {
        Write("active.json", data + 1, size - 1);
    } else {
        Write(std::string("builds/") + kBuild + "/files.json", data + 1, size - 1);
        std::string pointer = Pointer(2, Hash(data + 1, size - 1));
        Write("active.json", pointer.data(), pointer.size());
    }
    char error[kActiveBuildErrorSize];
    ActiveBuildPaths paths;
    ActiveBuildOpen(s_root, "PAL", "f", &paths, error, sizeof(error));
    return 0;
}
