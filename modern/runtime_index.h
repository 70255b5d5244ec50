// The two text indexes of a native asset cache. "runtime-index.txt" names
// for each (asset number, kind) a runtime mesh and its material catalog:
//
//   # zorv-rmesh-index v2
//   <asset> <kind name> <mesh path> <material path>
//
// "environment-index.txt" names for an asset number an environment image
// and its size: <asset> <width> <height> <image path>. Lines end with "\n",
// "\r" or "\r\n"; fields are runs of non-blank bytes; blank lines and lines
// whose first non-blank byte is '#' are skipped; numbers are decimal digits
// that fit 32 bits; paths are safe relative file paths. The texts come from
// outside: both are validated whole before any lookup, and reported by the
// 1-based number of the first bad line.
#pragma once

#include "modern/asset_kind.h"

#include <stddef.h>
#include <stdint.h>

enum : uint32_t { kRuntimeIndexVersion = 2 };

// The kind's name in the mesh index ("model", "course", "terrain",
// "track-model-1", "track-model-2"); none above kind 4.
const char *AssetKindIndexName(uint32_t kind);

// A mesh index row: spans into the index text, which must outlive them.
struct RuntimeIndexRow {
    const char *meshPath;
    size_t meshPathLength;
    const char *materialPath;
    size_t materialPathLength;
};

struct EnvironmentIndexRow {
    uint32_t width;
    uint32_t height;
    const char *path;
    size_t pathLength;
};

// The version of the first line; 0 without one that reads whole.
uint32_t RuntimeIndexVersion(const char *text, size_t length);
// 1 when the whole index is valid; else 0 with line 1 for another version,
// the first bad line, the smallest line repeating an (asset, kind), or 0
// when memory runs out.
int32_t RuntimeIndexValidate(const char *text, size_t length, uint32_t *line);
// The first row of (asset, kind); 0 without one, or when that row is bad.
// Other lines are not checked: validate first.
int32_t RuntimeIndexFind(const char *text, size_t length, uint32_t asset, uint32_t kind, RuntimeIndexRow *out);

// The mesh index's rows read once, sorted by (asset, kind): a lookup is a
// binary search instead of a walk over the text, which must outlive the
// table. Each key keeps its first line, as RuntimeIndexFind finds it.
struct RuntimeIndexKey {
    uint32_t asset;
    uint32_t kind;
    uint64_t line; // offset of the line in the text
};
struct RuntimeIndexTable {
    const char *text;
    size_t length;
    RuntimeIndexKey *keys; // owned
    uint32_t count;
};
// 1 with the table; 0 (an empty table) without text or memory.
int32_t RuntimeIndexTableBuild(RuntimeIndexTable *table, const char *text, size_t length);
// The same answer as RuntimeIndexFind over the table's text.
int32_t RuntimeIndexTableFind(const RuntimeIndexTable *table, uint32_t asset, uint32_t kind, RuntimeIndexRow *out);
void RuntimeIndexTableRelease(RuntimeIndexTable *table);

// As the mesh index, sizes 1..limit; line 0 as well without text or limit.
int32_t EnvironmentIndexValidate(const char *text, size_t length, uint32_t limit, uint32_t *line);
// The first row of the asset; 0 without one or when a line up to it is bad.
int32_t EnvironmentIndexFind(const char *text, size_t length, uint32_t asset, uint32_t limit,
                             EnvironmentIndexRow *out);
