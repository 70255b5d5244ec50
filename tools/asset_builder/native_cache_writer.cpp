// The native-cache writer: the mesh image is laid out from the format's
// table here (header, boundaries, 40-byte vertices, indices), so the tests
// of the reader compare it with an independent writer.
#include "tools/asset_builder/native_cache_writer.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

namespace {

void AppendFloat(AssetBytes &bytes, float value)
{
    // memcpy keeps the float's exact bit pattern, and the 32-bit word is then appended like any
    // other field.
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    AssetAppend32(bytes, bits);
}

int32_t WriteFile(const std::string &path, const void *data, size_t size)
{
    // Only the immediate parent folder is made. A failing mkdir, such as one for a folder that
    // already exists, is ignored, and fopen decides the result.
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        // One level below the folder is all the tests use.
        mkdir(path.substr(0, slash).c_str(), 0755);
    }
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    // The write's result is stored before closing, so the file is closed either way; success needs
    // both a full write and a clean close.
    const int32_t ok = fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && ok;
}

} // namespace

AssetBytes NativeCacheMeshImage(const NativeCacheMesh &mesh)
{
    // The header is the 8-byte magic, the format value 1, then the region, vertex and index
    // counts; the boundaries, vertices and indices follow it.
    AssetBytes bytes = {'Z', 'R', 'M', 'E', 'S', 'H', '1', 0};
    AssetAppend32(bytes, 1);
    // The region count is the boundary count minus one, so the default {0} gives 0 and an empty
    // list wraps to 0xFFFFFFFF.
    AssetAppend32(bytes, (uint32_t)mesh.boundaries.size() - 1);
    AssetAppend32(bytes, (uint32_t)mesh.vertices.size());
    AssetAppend32(bytes, (uint32_t)mesh.indices.size());
    for (uint32_t b : mesh.boundaries) {
        AssetAppend32(bytes, b);
    }
    // Each vertex takes 40 bytes: 12 each for position and normal, 4 for colour, and 4 each for u,
    // v and material.
    for (const NativeCacheVertex &vertex : mesh.vertices) {
        for (float p : vertex.position) {
            AppendFloat(bytes, p);
        }
        for (float n : vertex.normal) {
            AppendFloat(bytes, n);
        }
        bytes.insert(bytes.end(), vertex.color, vertex.color + 4);
        AppendFloat(bytes, vertex.u);
        AppendFloat(bytes, vertex.v);
        AssetAppend32(bytes, vertex.material);
    }
    for (uint32_t index : mesh.indices) {
        AssetAppend32(bytes, index);
    }
    return bytes;
}

std::string NativeCatalogLineText(uint32_t version, const NativeCatalogLine &line)
{
    std::string out = std::to_string(line.number);
    for (const std::string &path : line.paths) {
        out += " " + path;
    }
    // Each version stops at its own column. With the defaults, number 3 and path a give "3 a" in
    // v4 and "3 a | -" in v5, and v6 appends " | lit opaque ...".
    if (version >= 5) {
        out += " | " + line.secondary;
    }
    if (version >= 6) {
        out += " | " + line.properties;
    }
    return out;
}

std::string NativeCatalogText(uint32_t version, const std::vector<NativeCatalogLine> &lines)
{
    std::string out = "# zorv-rmat v" + std::to_string(version) + "\n";
    for (const NativeCatalogLine &line : lines) {
        out += NativeCatalogLineText(version, line) + "\n";
    }
    return out;
}

std::string NativeCacheIndexText(const NativeCacheFolder &folder)
{
    // Unlike the catalog, whose lines always end in a newline, this index ends each line with the
    // folder's lineEnd.
    std::string out = "# zorv-rmesh-index v" + std::to_string(folder.indexVersion) + folder.lineEnd;
    for (const NativeCacheRow &row : folder.rows) {
        out += std::to_string(row.asset) + " " + row.kind + " " + row.meshPath + " " + row.materialPath;
        out += folder.lineEnd;
    }
    return out;
}

std::string NativeEnvironmentIndexText(const NativeCacheFolder &folder)
{
    // Unlike the mesh index, this one has no header line.
    std::string out;
    for (const NativeEnvironmentRow &row : folder.environment) {
        out += std::to_string(row.asset) + " " + std::to_string(row.width) + " " + std::to_string(row.height) + " " +
               row.path + folder.lineEnd;
    }
    return out;
}

int32_t NativeCacheWrite(const std::string &folder, const NativeCacheFolder &content)
{
    mkdir(folder.c_str(), 0755);
    const std::string index = NativeCacheIndexText(content);
    // Once ok is 0, every later "ok &&" skips its WriteFile, so a failed index write leaves no
    // other file written.
    int32_t ok = WriteFile(folder + "/runtime-index.txt", index.data(), index.size());
    const std::string catalog = NativeCatalogText(content.catalogVersion, content.catalog);
    for (const NativeCacheRow &row : content.rows) {
        AssetBytes image = NativeCacheMeshImage(row.mesh);
        if (row.truncateMesh) {
            // The image loses its last byte, which leaves the file's final field short.
            image.pop_back();
        }
        // With writeMesh false, the mesh file is skipped without counting as a failure, but the
        // catalog is still written.
        ok = ok && (!row.writeMesh || WriteFile(folder + "/" + row.meshPath, image.data(), image.size()));
        ok = ok && WriteFile(folder + "/" + row.materialPath, catalog.data(), catalog.size());
    }
    if (!content.environment.empty()) {
        const std::string environment = NativeEnvironmentIndexText(content);
        ok = ok && WriteFile(folder + "/environment-index.txt", environment.data(), environment.size());
        for (const NativeEnvironmentRow &row : content.environment) {
            AssetBytes rgba((size_t)row.width * row.height * 4);
            for (size_t n = 0; n < rgba.size(); n++) {
                // A byte pattern made from the position and the asset, wrapping at 8 bits: asset 2
                // gives 2, 9, 16 and so on.
                rgba[n] = (uint8_t)(n * 7 + row.asset);
            }
            ok = ok && WriteFile(folder + "/" + row.path, rgba.data(), rgba.size());
        }
    }
    return ok;
}
