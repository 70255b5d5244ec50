// The active build: "active.json" in the mods folder names one build folder
// under "builds/" that an outside tool prepared for one disc; the build's
// car profile, manifest and (format 2) every listed payload file must hash
// to the recorded values before the build is used.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kActiveBuildPathSize = 1024,
    kActiveBuildPointerMax = 8192,
    kActiveBuildFilesMax = 8 * 1024 * 1024,
    kActiveBuildFileEntriesMax = 10000,
    kActiveBuildProfileMax = 1024 * 1024,
    kActiveBuildManifestMax = 2 * 1024 * 1024,
    kActiveBuildPayloadFileMax = 128 * 1024 * 1024,
    kActiveBuildJsonMembersMax = 16,
    kActiveBuildErrorSize = 160,
    kActiveBuildRelativeSize = 48, // "builds/" and the 36-character build id
};

// Everything a build may declare, added up: hashing more at start would
// keep the game from starting for too long.
constexpr uint64_t kActiveBuildPayloadTotalMax = 4ull * 1024 * 1024 * 1024;

struct ActiveBuildPaths {
    char folder[kActiveBuildPathSize];     // the build folder
    char carProfile[kActiveBuildPathSize]; // its "cars.toml"
    char relative[kActiveBuildRelativeSize];   // the build folder below the mods folder, "builds/<id>"
};

// 1 accepted, 0 no "active.json", -1 refused with the reason in error.
int32_t ActiveBuildOpen(const char *directory, const char *region, const char *fingerprint, ActiveBuildPaths *out,
                        char *error, size_t errorSize);
