// A native asset cache written for the tests, the fuzz targets' seeds and
// the benchmarks: runtime mesh images, the mesh and environment indexes,
// material catalogs and raw RGBA images, all laid out byte by byte here and
// never through the readers they test. Switches make the malformed forms
// the tests need.
#pragma once

#include "tools/asset_builder/asset_builder.h"

#include <stdint.h>
#include <string>
#include <vector>

struct NativeCacheVertex {
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 1, 0};
    uint8_t color[4] = {200, 100, 50, 255};
    float u = 0, v = 0;
    uint32_t material = 0x20000000u;
};

struct NativeCacheMesh {
    std::vector<NativeCacheVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint32_t> boundaries{0}; // b[0..r]
};

// The ".rmesh" image of the mesh, counts taken from the arrays.
AssetBytes NativeCacheMeshImage(const NativeCacheMesh &mesh);

// ---- Material catalogs ("# zorv-rmat v4", v5 adds " | secondary", v6 " | properties") ----
struct NativeCatalogLine {
    uint32_t number = 0;
    std::vector<std::string> paths;
    std::string secondary = "-";
    std::string properties = "lit opaque 0.5 0 1 1 1 1 0 0 0";
};
std::string NativeCatalogLineText(uint32_t version, const NativeCatalogLine &line);
std::string NativeCatalogText(uint32_t version, const std::vector<NativeCatalogLine> &lines);

// ---- Whole folders ----
struct NativeCacheRow {
    uint32_t asset = 0;
    std::string kind = "model";
    std::string meshPath;
    std::string materialPath;
    NativeCacheMesh mesh;
    bool writeMesh = true;     // false: the index names a file that is missing
    bool truncateMesh = false; // the mesh file loses its last byte
};
struct NativeEnvironmentRow {
    uint32_t asset = 0, width = 1, height = 1;
    std::string path;
};
struct NativeCacheFolder {
    uint32_t indexVersion = 2;
    std::string lineEnd = "\n";
    std::vector<NativeCacheRow> rows;
    std::vector<NativeEnvironmentRow> environment; // no environment index when empty
    uint32_t catalogVersion = 6;
    std::vector<NativeCatalogLine> catalog; // written to every row's material path
};
std::string NativeCacheIndexText(const NativeCacheFolder &folder);
std::string NativeEnvironmentIndexText(const NativeCacheFolder &folder);
// Writes everything under the folder (made when missing); 1 on success.
int32_t NativeCacheWrite(const std::string &folder, const NativeCacheFolder &content);
