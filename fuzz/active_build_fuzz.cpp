// The active build's pointer and file list on arbitrary bytes. An odd first
// byte makes the rest "active.json"; an even one makes it "files.json" of
// a build whose pointer and other files are in order, so the list parser
// is reached.
#include "data/active_build.h"
#include "data/sha256.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static char s_root[] = "/tmp/zv-build-fuzz-XXXXXX";
static const char kBuild[] = "0123abcd-4567-89ef-0123-456789abcdef";
static const char kCatalog[] = "[[cars]]\nid = \"a\"\nmodel = 0\ngrade = 0\n";

static void Write(const char *name, const void *data, size_t size)
{
    char path[512];
    snprintf(path, sizeof(path), "%s/%s", s_root, name);
    FILE *file = fopen(path, "wb");
    if (file != nullptr) {
        fwrite(data, 1, size, file);
        fclose(file);
    }
}

static void Hash(const void *data, size_t size, char *out)
{
    Sha256State state;
    Sha256Init(&state);
    Sha256Update(&state, data, size);
    Sha256Finish(&state, out);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int s_ready = 0;
    char path[512];
    if (!s_ready) {
        if (mkdtemp(s_root) == nullptr) {
            abort();
        }
        snprintf(path, sizeof(path), "%s/builds", s_root);
        mkdir(path, 0755);
        snprintf(path, sizeof(path), "%s/builds/%s", s_root, kBuild);
        mkdir(path, 0755);
        snprintf(path, sizeof(path), "%s/builds/%s/raw", s_root, kBuild);
        mkdir(path, 0755);
        snprintf(path, sizeof(path), "builds/%s/cars.toml", kBuild);
        Write(path, kCatalog, strlen(kCatalog));
        snprintf(path, sizeof(path), "builds/%s/mod.toml", kBuild);
        Write(path, "", 0);
        snprintf(path, sizeof(path), "builds/%s/raw/asset_001.bin", kBuild);
        Write(path, "abcd", 4);
        s_ready = 1;
    }
    if (size < 1) {
        return 0;
    }
    if (data[0] & 1) {
        Write("active.json", data + 1, size - 1);
    } else {
        snprintf(path, sizeof(path), "builds/%s/files.json", kBuild);
        Write(path, data + 1, size - 1);
        char profile[kSha256HexSize], manifest[kSha256HexSize], payload[kSha256HexSize];
        Hash(kCatalog, strlen(kCatalog), profile);
        Hash("", 0, manifest);
        Hash(data + 1, size - 1, payload);
        char pointer[1024];
        int length = snprintf(pointer, sizeof(pointer),
                              "{\"format\":2,\"build\":\"%s\",\"source\":{\"region\":\"PAL\",\"fingerprint\":\"f\"},"
                              "\"profileHash\":\"%s\",\"manifestHash\":\"%s\",\"payloadHash\":\"%s\"}",
                              kBuild, profile, manifest, payload);
        Write("active.json", pointer, (size_t)length);
    }
    char error[kActiveBuildErrorSize];
    ActiveBuildPaths paths;
    ActiveBuildOpen(s_root, "PAL", "f", &paths, error, sizeof(error));
    return 0;
}
