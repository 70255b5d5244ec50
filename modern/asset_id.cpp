// Asset ids. Every number is checked against its kind's set before it is
// written, so an id names exactly one asset.
#include "modern/asset_id.h"

#include "game/data/game_data.h"
#include "modern/asset_kind.h"

#include <stdarg.h>
#include <stdio.h>

namespace {

// Inclusive ranges, with only even ids accepted: retail gives 24 tracks, custom 32 and cars 32.
constexpr uint32_t kRetailFirst = 88, kRetailLast = 134, kCustomFirst = 136, kCustomLast = 198;
constexpr uint32_t kCarFirst = 10, kCarLast = 72;
const char *const kPartWords[kAssetKindCount] = {nullptr, "course", "terrain", "model-bank-1", "model-bank-2"};

// Empties the buffer so a failed call leaves no partial text.
int32_t Fail(char *buffer, size_t size)
{
    if (buffer && size) {
        buffer[0] = 0;
    }
    return 0;
}

__attribute__((format(printf, 3, 4))) int32_t Format(char *buffer, size_t size, const char *format, ...)
{
    if (!buffer || size == 0) {
        return 0;
    }
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(buffer, size, format, args);
    va_end(args);
    // Succeeds only when the whole text fits; a truncated result counts as failure and is emptied.
    return written >= 0 && (size_t)written < size ? 1 : Fail(buffer, size);
}

} // namespace

int32_t AssetTrackName(char *buffer, size_t size, uint32_t asset)
{
    if (asset % 2 != 0) {
        return Fail(buffer, size);
    }
    if (asset >= kCustomFirst && asset <= kCustomLast) {
        // Custom ids 136, 138 and 198 give custom1, custom2 and custom32.
        return Format(buffer, size, "custom%u", (asset - kCustomFirst) / 2 + 1);
    }
    if (asset >= kRetailFirst && asset <= kRetailLast) {
        // The label index is (asset / 2) & 3 and the number is (asset - 88) / 8 + 1, so labels
        // cycle in fours. For example, 88 gives label 0 with number 1, 90 gives label 1 with
        // number 1, and 96 gives label 0 with number 2.
        return Format(buffer, size, "%s%u", g_CourseLabels[(asset / 2) & 3], (asset - kRetailFirst) / 8 + 1);
    }
    return Fail(buffer, size);
}

int32_t AssetTrackMeshId(char *buffer, size_t size, uint32_t asset, uint32_t kind)
{
    char track[kAssetTrackNameMax];
    // Only the course and terrain kinds have mesh ids.
    if ((kind != kAssetKindCourse && kind != kAssetKindTerrain) || !AssetTrackName(track, sizeof(track), asset)) {
        return Fail(buffer, size);
    }
    return Format(buffer, size, "track.%s.%s", track, kPartWords[kind]);
}

int32_t AssetMaterialId(char *buffer, size_t size, uint32_t asset, uint32_t kind, uint32_t material)
{
    if (kind == kAssetKindModel) {
        if (asset % 2 != 0 || asset < kCarFirst || asset > kCarLast) {
            return Fail(buffer, size);
        }
        // Car ids map 10 to 0 and 72 to 31.
        return Format(buffer, size, "car.%u.material.%u", (asset - kCarFirst) / 2, material);
    }
    char track[kAssetTrackNameMax];
    if (kind >= kAssetKindCount || !AssetTrackName(track, sizeof(track), asset)) {
        return Fail(buffer, size);
    }
    return Format(buffer, size, "track.%s.%s.material.%u", track, kPartWords[kind], material);
}

int32_t AssetMaterialVariantId(char *buffer, size_t size, uint32_t asset, uint32_t kind, uint32_t material,
                               uint32_t variant)
{
    char id[kAssetMaterialIdMax];
    // The variant may equal kAssetVariantMax.
    if (variant > kAssetVariantMax || !AssetMaterialId(id, sizeof(id), asset, kind, material)) {
        return Fail(buffer, size);
    }
    return Format(buffer, size, "%s.variant.%u", id, variant);
}
