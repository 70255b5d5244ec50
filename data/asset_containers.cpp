/*
 * Splits a loaded front-end container into spans using the little-endian s32 offsets in its
 * header. The offsets are first checked in 64 bits against the container's size, so no span can
 * start inside the header or run past the end. Each open writes out and returns 1 only when every
 * check passes; otherwise it returns 0 and leaves out as it was. The spans point into the caller's
 * bytes and are valid only while those bytes are.
 */
#include "data/asset_containers.h"

#include "data/asset_install.h"
#include "data/le_read.h"

enum {
    kContainerHeaderBytes = 12,
    kTeamLogoSampleBytes = 42240,
};

// Callers check start <= end first, so the size cannot wrap; for example, start 12 and end 40 give
// 28 bytes at base + 12.
static AssetSpan Span(uint8_t *base, int64_t start, int64_t end)
{
    return {base + start, (uint64_t)(end - start)};
}

int MusicSelectPackOpen(uint8_t *pack, uint64_t size, MusicSelectPack *out)
{
    if (pack == nullptr || size < kContainerHeaderBytes || size > INT32_MAX) {
        return 0;
    }
    const int64_t end = (int64_t)size;
    const int64_t o0 = LeReadS32(pack), o1 = LeReadS32(pack + 4), o2 = LeReadS32(pack + 8);
    // Requiring o0 > 11 keeps the first span clear of the three header offsets. The strict order
    // gives each of the three spans at least one byte.
    if (!(11 < o0 && o0 < o1 && o1 < o2 && o2 < end)) {
        return 0;
    }
    *out = {Span(pack, o0, o1), Span(pack, o1, o2), Span(pack, o2, end)};
    return 1;
}

int CarSelectContainerOpen(uint8_t *container, uint64_t size, CarSelectContainer *out)
{
    if (container == nullptr || size < kContainerHeaderBytes || size > INT32_MAX) {
        return 0;
    }
    const int64_t end = (int64_t)size;
    const int64_t h0 = LeReadS32(container), h1 = LeReadS32(container + 4), h2 = LeReadS32(container + 8);
    // h2 may equal end, which makes the image span empty. IsValidImageAsset then rejects it,
    // because it needs at least 8 bytes.
    if (!(h0 > 12 && h0 < h1 && h1 - h0 >= kTeamLogoSampleBytes && h1 < h2 && h2 <= end)) {
        return 0;
    }
    const CarSelectContainer view = {Span(container, kContainerHeaderBytes, h0), Span(container, h0, h1),
                                     Span(container, h1, h2), Span(container, h2, end)};
    // All three blocks are validated before *out is written, so a rejected container never leaves
    // a partial view.
    if (!IsValidModelBankAsset(view.modelBank.bytes, view.modelBank.size) ||
        !IsValidCourseModelAsset(view.courseModels.bytes, view.courseModels.size) ||
        !IsValidImageAsset(view.image.bytes, view.image.size)) {
        return 0;
    }
    *out = view;
    return 1;
}

int OptionScreenContainerOpen(uint8_t *container, uint64_t size, OptionScreenContainer *out)
{
    if (container == nullptr || size < 4 || size > INT32_MAX) {
        return 0;
    }
    const int64_t end = (int64_t)size;
    const int64_t h = LeReadS32(container);
    if (!(h > 4 && h <= end)) {
        return 0;
    }
    *out = {Span(container, 4, h), Span(container, h, end)};
    return 1;
}

int RaceVoiceContainerOpen(uint8_t *container, uint64_t size, RaceVoiceContainer *out)
{
    if (container == nullptr || size < kContainerHeaderBytes || size > INT32_MAX) {
        return 0;
    }
    const int64_t end = (int64_t)size;
    const int64_t hs = LeReadS32(container), o1 = LeReadS32(container + 4), o2 = LeReadS32(container + 8);
    // hs <= end - o1 is tested before o2 == o1 + hs, so the sum cannot pass end. For example, hs
    // 100 and o1 16 require o2 to be 116 and end to be above 116, which leaves the body at least
    // one byte.
    if (!(hs >= 0 && o1 > 11 && o1 <= end && hs <= end - o1 && o2 == o1 + hs && o2 < end)) {
        return 0;
    }
    *out = {Span(container, o1, o2), Span(container, o2, end)};
    return 1;
}
