// Shared by the asset fuzz targets: a GPU call table whose transfers do
// nothing (the installers' uploads stay on the CPU side), and an input form
// that edits a minimal valid asset, so the fuzzer starts from assets the
// validators accept instead of having to find one.
#pragma once

#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_exact_buffer.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

static int64_t AssetFuzzNoTransfer(uint64_t, uint64_t, uint64_t, uint64_t)
{
    return 0;
}

static inline void AssetFuzzQuietGpu(void)
{
    _gpucb.addque2 = AssetFuzzNoTransfer;
    _gpucb.sync = AssetFuzzNoTransfer;
}

// Input starting with 'E': a signed 16-bit change of the asset's length,
// then edits of four bytes each (24-bit offset into the asset, new byte)
// applied to a copy of base. Any other input is the asset itself.
static inline bool AssetFuzzIsEdit(const uint8_t *data, size_t size)
{
    return size >= 3 && data[0] == 'E';
}

static inline size_t AssetFuzzEditedSize(const uint8_t *data, size_t baseSize)
{
    const int16_t change = (int16_t)(data[1] | data[2] << 8);
    return (size_t)((int64_t)baseSize + change > 0 ? (int64_t)baseSize + change : 0);
}

static inline void AssetFuzzApplyEdits(const uint8_t *data, size_t size, uint8_t *asset, size_t assetSize)
{
    for (size_t at = 3; at + 4 <= size && assetSize > 0; at += 4) {
        const uint32_t offset = (uint32_t)data[at] | (uint32_t)data[at + 1] << 8 | (uint32_t)data[at + 2] << 16;
        asset[offset % assetSize] = data[at + 3];
    }
}

static inline std::vector<uint8_t> AssetFuzzInput(const uint8_t *data, size_t size, const std::vector<uint8_t> &base)
{
    if (!AssetFuzzIsEdit(data, size)) {
        return std::vector<uint8_t>(data, data + size);
    }
    std::vector<uint8_t> asset = base;
    asset.resize(AssetFuzzEditedSize(data, base.size()));
    AssetFuzzApplyEdits(data, size, asset.data(), asset.size());
    // An exact-size copy, so reads past the end show under AddressSanitizer.
    asset.shrink_to_fit();
    return asset;
}

// The same input in a buffer kept across inputs, for assets too large to
// allocate afresh for each: returns the asset's size. The bytes past it
// are poisoned, as past the end of an exact-size copy.
static inline size_t AssetFuzzInputInPlace(const uint8_t *data, size_t size, const std::vector<uint8_t> &base,
                                           FuzzExactBuffer *buffer)
{
    if (!AssetFuzzIsEdit(data, size)) {
        uint8_t *bytes = FuzzExactBufferUse(buffer, size);
        if (size > 0) {
            memcpy(bytes, data, size);
        }
        return size;
    }
    // Base and the zeros a longer asset reads past it, whatever the last
    // input (or its installer) left there.
    const size_t longest = base.size() + INT16_MAX;
    uint8_t *bytes = FuzzExactBufferUse(buffer, longest);
    memcpy(bytes, base.data(), base.size());
    memset(bytes + base.size(), 0, longest - base.size());
    const size_t assetSize = AssetFuzzEditedSize(data, base.size());
    AssetFuzzApplyEdits(data, size, FuzzExactBufferUse(buffer, assetSize), assetSize);
    return assetSize;
}

// The validator and the installer must agree.
static inline void AssetFuzzAgree(int valid, int installed)
{
    if ((valid != 0) != (installed != 0)) {
        abort();
    }
}

// Seeds of one asset: the asset itself and an edit input that keeps it as it
// is (its first byte written back), each after the lead bytes that pick the
// asset's kind in the target.
static inline void AssetFuzzSeeds(FuzzSeedSink *sink, const std::string &lead, const std::vector<uint8_t> &asset)
{
    std::vector<uint8_t> raw(lead.begin(), lead.end());
    raw.insert(raw.end(), asset.begin(), asset.end());
    FuzzSeedAdd(sink, raw);
    std::vector<uint8_t> edit(lead.begin(), lead.end());
    edit.insert(edit.end(), {'E', 0, 0, 0, 0, 0, asset.empty() ? (uint8_t)0 : asset[0]});
    FuzzSeedAdd(sink, edit);
}
