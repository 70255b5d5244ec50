// The textual ids by which mod manifests address native meshes and
// materials: "track.<track>.course", "track.<track>.terrain",
// "car.<car>.material.<n>", "track.<track>.<part>.material.<n>" and either
// material id followed by ".variant.<v>". A track is "<label><class>" for a
// retail course (labels in game/data/game_data.h, class 1..6) or
// "custom<n>" (1..32). Every call writes a NUL-terminated id and returns 1,
// or leaves an empty buffer and returns 0.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum : uint32_t { kAssetTrackNameMax = 16, kAssetMaterialIdMax = 128, kAssetVariantMax = 255 };

// The track name of a track asset number (even 88..134 retail, 136..198 custom).
int32_t AssetTrackName(char *buffer, size_t size, uint32_t asset);
int32_t AssetTrackMeshId(char *buffer, size_t size, uint32_t asset, uint32_t kind);
int32_t AssetMaterialId(char *buffer, size_t size, uint32_t asset, uint32_t kind, uint32_t material);
int32_t AssetMaterialVariantId(char *buffer, size_t size, uint32_t asset, uint32_t kind, uint32_t material,
                               uint32_t variant);
