// The raw car export over hostile car model assets: the first byte picks
// the part, the rest is a car model asset (or edits of the builder's). The
// tool imports the asset as car 16 and writes the part as a runtime mesh
// of its own; a written file must open as one range whose textured
// vertices all bind the car's materials 0..63, and a refused export leaves
// no file.
#include "data/car_model.h"
#include "fuzz/asset_fuzz_kit.h"
#include "fuzz/fuzz_quiet.h"
#include "fuzz/fuzz_temp.h"
#include "modern/material_word.h"
#include "modern/modern_assets.h"
#include "modern/runtime_mesh.h"
#include "tools/asset_builder/asset_builder.h"

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum : uint32_t { kBank = 16, kCarMaterials = 64, kExportMax = 1u << 24 };

char s_output[600];

void MakeSeeds(FuzzSeedSink *sink)
{
    const AssetBytes car = AssetBuildCarModelAsset(AssetBuildMinimalModelBank());
    for (char part : {'\0', '\1', '\7'}) {
        AssetFuzzSeeds(sink, std::string(1, part), car);
    }
}

void Fail(const char *why)
{
    fprintf(stderr, "raw_car_export: %s\n", why);
    abort();
}

// The written part: one range, every textured vertex bound to the car.
void CheckWritten(void)
{
    struct stat st;
    FILE *file = fopen(s_output, "rb");
    if (file == nullptr || fstat(fileno(file), &st) != 0 || st.st_size <= 0 || st.st_size > kExportMax) {
        Fail("an accepted export wrote no file of a part's size");
    }
    std::vector<uint8_t> bytes((size_t)st.st_size);
    const size_t size = fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    RuntimeMesh mesh;
    if (!RuntimeMeshOpen(&mesh, bytes.data(), size) || mesh.rangeCount != 1) {
        Fail("the written part is not a one-range runtime mesh");
    }
    for (uint32_t n = 0; n < mesh.vertexCount; n++) {
        RuntimeVertex vertex;
        if (!RuntimeMeshVertex(&mesh, n, &vertex)) {
            Fail("a vertex of the written part cannot be read");
        }
        const uint32_t index = vertex.material & kMaterialWordIndexNone;
        if (index != kMaterialWordIndexNone &&
            (index >= kCarMaterials || (vertex.material & kMaterialWordCarBinding) == 0)) {
            Fail("a textured vertex of the written part is not bound to a car material");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    AssetFuzzQuietGpu();
    char folder[512];
    if (!FuzzTempFolder("raw_car_export", folder, sizeof(folder)) ||
        snprintf(s_output, sizeof(s_output), "%s/part.rmesh", folder) >= (int)sizeof(s_output) ||
        freopen("/dev/null", "w", stdout) == nullptr) { // the tool's JSON lines
        abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const AssetBytes s_car = AssetBuildCarModelAsset(AssetBuildMinimalModelBank());
    if (size < 1) {
        return 0;
    }
    const std::vector<uint8_t> car = AssetFuzzInput(data + 1, size - 1, s_car);
    char path[64];
    const int fd = FuzzMemoryFile(car.data(), car.size(), path, sizeof(path));
    if (fd < 0) {
        abort();
    }
    unlink(s_output);
    FuzzQuietBegin();
    const int exported = ExportRawCar(path, kBank, 0, data[0], s_output);
    FuzzQuietEnd();
    close(fd);
    struct stat st;
    if (exported) {
        CheckWritten();
    } else if (stat(s_output, &st) == 0) {
        Fail("a refused export left a file");
    }
    return 0;
}
