// The export tool modes: a track pack's course and terrain meshes, or one
// part of a car, imported by the live importer and written as runtime mesh
// files, with a JSON description on standard output. They run before the
// log, the disc and any window, install their file without touching video
// memory, and leave no file of theirs behind when anything fails.
#include "modern/modern_assets.h"
#include "modern/native_importer.h"

#include "data/car_model.h"
#include "data/le_read.h"
#include "data/mod_file_policy.h"
#include "data/track_pack.h"
#include "game/track/track_world.h"
#include "modern/asset_kind.h"
#include "modern/material_word.h"
#include "render/render_world.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Entry points accept only even banks: tracks 88..198, rival cars 88..134 and player cars 10..72,
// with parts 0..255; kExportPathMax sizes every path buffer, and a terrain cell's centre x is 2048
// column + 1024.
enum : uint32_t {
    kExportFileMax = 128u * 1024 * 1024,
    kExportPathMax = 2048,
    kExportTrackFirst = 88,
    kExportTrackLast = 198,
    kExportRivalLast = 134,
    kExportCarFirst = 10,
    kExportCarLast = 72,
    kExportPartMax = 256,
    kExportCarMaterialMax = 64, // a car binds material indices 0..63
    kTerrainCellSize = 2048,
    kTerrainOriginZ = 64512, // a cell's z is 2048 row - 64512
};

// Printed once by ExportRawCar for any failure after the source file was read, whichever step
// failed.
const char kRawCarFailure[] = "Invalid raw car bank or part; output unchanged\n";
const char kTrackTool[] = "track export";
const char kRawCarTool[] = "raw car export";

// The whole of a regular file of at most kExportFileMax bytes, or null
// after a line saying why, for the tool named.
uint8_t *ReadRegularFile(const char *tool, const char *path, uint64_t *size)
{
    // Not blocking: a FIFO given as the file must not hang the tool.
    const int fd = path ? open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    // st is read after the loop only while bytes is non-null, which needs fstat to have succeeded.
    struct stat st;
    if (fd < 0) {
        fprintf(stderr, "zorv-port: %s: cannot read %s: %s\n", tool, path ? path : "", strerror(path ? errno : EINVAL));
        return nullptr;
    }
    uint8_t *bytes = nullptr;
    // Memory is taken only for a regular, non-empty file within the cap; otherwise bytes stays
    // null, the read loop is skipped and the message below is printed.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && (uint64_t)st.st_size <= kExportFileMax) {
        bytes = (uint8_t *)malloc((size_t)st.st_size);
    }
    uint64_t done = 0;
    // Short reads continue from done; a read returning 0 or an error frees the buffer, and the
    // null bytes ends the loop.
    while (bytes && done < (uint64_t)st.st_size) {
        const ssize_t got = read(fd, bytes + done, (size_t)((uint64_t)st.st_size - done));
        if (got <= 0) {
            free(bytes);
            bytes = nullptr;
        }
        // A failed read adds nothing, so a negative got is never cast into the count.
        done += got > 0 ? (uint64_t)got : 0;
    }
    close(fd);
    *size = bytes ? (uint64_t)st.st_size : 0;
    if (!bytes) {
        fprintf(stderr, "zorv-port: %s: cannot read %s: not a regular file of 1..%llu bytes\n", tool, path,
                (unsigned long long)kExportFileMax);
    }
    return bytes;
}

// The exclusive write of an output file, or a line saying why not.
int32_t WriteOutput(const char *tool, const char *path, const void *data, size_t size)
{
    // On failure the errno left by that call is reported.
    if (ModFileWriteExclusive(path, data, size)) {
        return 1;
    }
    fprintf(stderr, "zorv-port: %s: cannot write %s: %s\n", tool, path, strerror(errno));
    return 0;
}

// A zeroed instance carrying only asset and kind is enough for the importer, which imports on the
// first request once the data is loaded for that asset; Peek then returns the entry with its
// material keys. Null when the importer refuses or fails.
const ImportedMeshEntry *Import(uint32_t asset, uint32_t kind)
{
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.assetId = asset;
    instance.kind = kind;
    return NativeAssetImporterFind(&instance) ? NativeAssetImporterPeek(asset, kind) : nullptr;
}

void PrintMaterials(const ImportedMeshEntry *entry, int32_t windows)
{
    // Keys print in table order, source being the key's position; a comma precedes every record
    // but the first.
    for (uint32_t n = 0; n < entry->keyCount; n++) {
        const MaterialKey &key = entry->keys[n];
        printf("%s{\"source\":%u,\"page\":%u,\"clut\":%u", n ? "," : "", n, key.page, key.clut);
        if (windows) {
            printf(",\"windowWidthU\":%u,\"windowWidthV\":%u,\"windowOffsetU\":%u,\"windowOffsetV\":%u",
                   key.windowWidthU, key.windowWidthV, key.windowOffsetU, key.windowOffsetV);
        }
        printf("}");
    }
}

void PrintCourseInstances(void)
{
    const char *separator = "";
    // Records are kCourseObjectSize bytes apart; a mesh of -1 is skipped, but object keeps the
    // record index, so skipped records leave gaps in the numbering.
    for (int32_t n = 0; g_CourseObjects && n < g_CourseObjectCount; n++) {
        const uint8_t *object = g_CourseObjects + (size_t)kCourseObjectSize * (uint32_t)n;
        const int16_t mesh = (int16_t)LeRead16(object);
        if (mesh == -1) {
            continue;
        }
        // x keeps only the low 16 bits of its field, y is sign-extended then negated, z is the low
        // 16 bits negated; a y field of 100 prints as -100.
        const int64_t x = (uint16_t)LeRead32(object + 4), y = -(int64_t)(int32_t)LeRead32(object + 8);
        const int64_t z = -(int64_t)(uint16_t)LeRead32(object + 12);
        printf("%s{\"mesh\":%d,\"object\":%d,\"position\":[%lld,%lld,%lld],\"yaw\":%d}", separator, mesh, n,
               (long long)x, (long long)y, (long long)z, (int16_t)LeRead16(object + 2));
        separator = ",";
    }
}

// Rows from the far end of the grid to the near one, as the course lies.
void PrintTerrainInstances(void)
{
    const char *separator = "";
    // cell is row times the side plus column, so the first printed cell is in the last row.
    for (int32_t row = kTerrainGridSide - 1; g_TerrainCellGrid && row >= 0; row--) {
        for (int32_t column = 0; column < kTerrainGridSide; column++) {
            const int32_t cell = row * kTerrainGridSide + column;
            // Masking with kTerrainEmptyCell keeps the model bits; a cell whose masked value
            // equals the mask holds nothing.
            const uint32_t model = LeRead16(g_TerrainCellGrid + 2 * cell) & kTerrainEmptyCell;
            if (model == kTerrainEmptyCell) {
                continue;
            }
            // x is the column's centre and z the row's near edge: column 3, row 0 prints
            // [7168,0,-64512].
            printf("%s{\"mesh\":%u,\"cell\":%d,\"position\":[%d,0,%d],\"yaw\":0}", separator, model, cell,
                   kTerrainCellSize * column + kTerrainCellSize / 2, kTerrainCellSize * row - kTerrainOriginZ);
            separator = ",";
        }
    }
}

void PrintTrackMember(const char *name, const ImportedMeshEntry *entry, void (*instances)(void))
{
    // meshes is the entry's range count.
    printf("\"%s\":{\"meshes\":%u,\"materials\":[", name, entry->mesh.mesh.rangeCount);
    PrintMaterials(entry, 1);
    printf("],\"instances\":[");
    instances();
    printf("]}");
}

int32_t StandardOutputWritten(void)
{
    // Flushing and checking the error flag catches a failed write to a pipe or full disk; callers
    // then remove the files they made.
    return fflush(stdout) == 0 && !ferror(stdout);
}

// Writes one track mesh file; 1 with written set when the file was made.
int32_t WriteTrackMesh(const char *directory, const char *name, const ImportedMeshEntry *entry, char *path,
                       int32_t *written)
{
    // A truncated path is refused before writing, so a shortened name is never created; a null
    // entry also returns 0 and leaves written unset.
    const int length = snprintf(path, kExportPathMax, "%s/%s.rmesh", directory, name);
    if (!entry || length < 0 || length >= (int)kExportPathMax) {
        return 0;
    }
    *written = WriteOutput(kTrackTool, path, entry->mesh.image, entry->mesh.imageSize);
    return *written;
}

// The course file is written before the terrain is imported, so a terrain failure leaves
// written[0] set for the caller to unlink; the JSON is printed only once both files exist.
int32_t ExportTrackMeshes(int32_t bank, const char *directory, char paths[2][kExportPathMax], int32_t written[2])
{
    const ImportedMeshEntry *course = Import((uint32_t)bank, kAssetKindCourse);
    if (!WriteTrackMesh(directory, "course", course, paths[0], &written[0])) {
        return 0;
    }
    const ImportedMeshEntry *terrain = Import((uint32_t)bank, kAssetKindTerrain);
    if (!WriteTrackMesh(directory, "terrain", terrain, paths[1], &written[1])) {
        return 0;
    }
    printf("{");
    PrintTrackMember("course", course, PrintCourseInstances);
    printf(",");
    PrintTrackMember("terrain", terrain, PrintTerrainInstances);
    printf("}\n");
    return StandardOutputWritten();
}

// Range part of the mesh as a one-range mesh of its own: a vertex per
// index, each textured vertex bound to the car's materials. Null on a
// missing range or a material index a car cannot bind.
uint8_t *EncodeCarPart(const RuntimeMesh *mesh, uint32_t part, size_t *size)
{
    // The new image holds one range with count vertices and count indices.
    uint32_t first = 0, count = 0;
    RuntimeMeshImageLayout layout;
    if (!RuntimeMeshRange(mesh, part, &first, &count) || count == 0 ||
        !RuntimeMeshLayout(1, count, count, &layout) || layout.size > SIZE_MAX) {
        return nullptr;
    }
    uint8_t *image = (uint8_t *)calloc(1, (size_t)layout.size);
    int32_t ok = image && RuntimeMeshEncodeHeader(image, (size_t)layout.size, 1, count, count);
    if (ok) {
        // The single range starts at 0 and spans all count indices.
        LeWrite32(image + layout.boundaryOffset, 0);
        LeWrite32(image + layout.boundaryOffset + 4, count);
    }
    for (uint32_t i = 0; ok && i < count; i++) {
        uint32_t index = 0;
        RuntimeVertex vertex;
        // Each index of the source range yields its own vertex, so shared vertices are duplicated
        // and index i points at vertex i: six indices over four vertices become six vertices with
        // indices 0..5.
        ok = RuntimeMeshIndex(mesh, first + i, &index) && RuntimeMeshVertex(mesh, index, &vertex);
        // Untextured vertices keep their word; a textured one must index below 64 and is marked
        // with the car binding bit.
        const uint32_t material = vertex.material & kMaterialWordIndexNone;
        if (ok && material != kMaterialWordIndexNone) {
            ok = material < kExportCarMaterialMax;
            vertex.material |= kMaterialWordCarBinding;
        }
        uint8_t *at = image + layout.vertexOffset + (uint64_t)kRuntimeVertexSize * i;
        ok = ok && RuntimeVertexEncode(at, kRuntimeVertexSize, &vertex);
        LeWrite32(image + layout.indexOffset + 4ull * i, i);
    }
    // The finished image is opened again as a mesh, so only an image the reader accepts is
    // returned.
    RuntimeMesh check;
    if (!ok || !RuntimeMeshOpen(&check, image, (size_t)layout.size)) {
        free(image);
        return nullptr;
    }
    *size = (size_t)layout.size;
    return image;
}

int32_t ExportCarPart(uint8_t *bytes, uint64_t size, int32_t bank, int32_t rival, int32_t part, const char *output)
{
    // A rival car comes from a track pack as the first track model kind; a player car is installed
    // in slot 0 and g_CarModelSlot is set to 0, so the importer's ownership check reads that slot.
    uint32_t kind = kAssetKindTrackModel1;
    if (rival) {
        if (InstallTrackRuntimeAssetPack(bytes, size, bank, 0) != 1) {
            return 0;
        }
    } else {
        if (!InstallCarModelAsset(bytes, size, 0, -1, bank)) {
            return 0;
        }
        g_CarModelSlot = 0;
        kind = kAssetKindModel;
    }
    const ImportedMeshEntry *entry = Import((uint32_t)bank, kind);
    size_t imageSize = 0;
    uint8_t *image = entry ? EncodeCarPart(&entry->mesh.mesh, (uint32_t)part, &imageSize) : nullptr;
    // The message appears only when a part was encoded but no file was named; nothing is written
    // then.
    if (image && (!output || !output[0])) {
        fprintf(stderr, "zorv-port: %s: no output file given (tools.car_output)\n", kRawCarTool);
    }
    const int32_t written = image && output && output[0] && WriteOutput(kRawCarTool, output, image, imageSize);
    free(image);
    if (!written) {
        return 0;
    }
    // Car materials print without window fields.
    printf("{\"materials\":[");
    PrintMaterials(entry, 0);
    printf("]}\n");
    // If standard output fails, the written file is removed so no output of the tool remains.
    if (!StandardOutputWritten()) {
        unlink(output);
        return 0;
    }
    return 1;
}

} // namespace

int ExportTrack(const char *source, int32_t bank, const char *outputDirectory)
{
    if (bank < (int32_t)kExportTrackFirst || bank > (int32_t)kExportTrackLast || (bank & 1)) {
        return 0;
    }
    if (!outputDirectory || !outputDirectory[0]) {
        fprintf(stderr, "zorv-port: %s: no output folder given (tools.track_output)\n", kTrackTool);
        return 0;
    }
    uint64_t size = 0;
    uint8_t *pack = ReadRegularFile(kTrackTool, source, &size);
    if (!pack) {
        return 0;
    }
    char paths[2][kExportPathMax];
    int32_t written[2] = {0, 0};
    // The importer starts only after the pack installs, while shutdown runs on every path so
    // imported meshes and keys are released.
    int32_t ok = InstallTrackRuntimeAssetPack(pack, size, bank, 0) == 1 && NativeAssetImporterInit();
    ok = ok && ExportTrackMeshes(bank, outputDirectory, paths, written);
    NativeAssetImporterShutdown();
    free(pack);
    // On failure only files this run created are removed; an existing file of the same name is
    // never touched.
    for (int32_t n = 0; !ok && n < 2; n++) {
        if (written[n]) {
            unlink(paths[n]);
        }
    }
    return ok;
}

int ExportRawCar(const char *source, int32_t bank, int32_t rival, int32_t part, const char *output)
{
    // Rival banks share the track range's start but end at 134.
    const int32_t first = rival ? kExportTrackFirst : kExportCarFirst;
    const int32_t last = rival ? kExportRivalLast : kExportCarLast;
    if (part < 0 || part >= (int32_t)kExportPartMax || (bank & 1) || bank < first || bank > last) {
        return 0;
    }
    uint64_t size = 0;
    uint8_t *bytes = ReadRegularFile(kRawCarTool, source, &size);
    if (!bytes) {
        return 0;
    }
    // Init's result is not checked; ExportCarPart fails on its own if nothing imports.
    NativeAssetImporterInit();
    const int32_t ok = ExportCarPart(bytes, size, bank, rival, part, output);
    NativeAssetImporterShutdown();
    free(bytes);
    if (!ok) {
        fputs(kRawCarFailure, stderr);
    }
    return ok;
}
