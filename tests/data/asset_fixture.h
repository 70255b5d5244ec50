// The asset installers' tests: the GPU library's call table with its image
// slots replaced by a recorder, so every LoadImage, StoreImage, MoveImage,
// ClearImage, DrawSync and display mask the installers (and the scenes
// that drive them) make becomes one line of an upload log, and a snapshot
// of every registry the installers write.
#pragma once

#include "data/asset_install.h"
#include "data/car_model.h"

#include <gtest/gtest.h>

#include <stddef.h>
#include <stdint.h>

#include <functional>

#include <string>
#include <vector>

namespace assettest {

struct GpuCall {
    // 'L' LoadImage, 'S' StoreImage, 'M' MoveImage, 'C' ClearImage, 'D'
    // DrawSync, 'V' display mask
    char op;
    RECT rect;
    int32_t toX, toY;              // MoveImage's destination
    uint32_t value;                // ClearImage's colour; 1 display on, 0 off
    const void *pixels;            // the caller's array
    std::vector<uint16_t> loaded;  // what a LoadImage sent
};

// Everything the installers sent to the GPU library since the last clear.
std::vector<GpuCall> &GpuLog(void);
// The log as text, one "L x y w h" (and so on) line per call, without
// pixels: "C x y w h colour" for a clear, "display on" and "display off".
std::string GpuLogText(void);
// With pixel copies off the log keeps only rectangles (for the sweeps).
void GpuLogCopyPixels(bool copy);

// The registries the installers write, copied whole.
struct RegistrySnapshot {
    std::vector<uint8_t> bytes;
};
RegistrySnapshot TakeRegistrySnapshot(void);
bool operator==(const RegistrySnapshot &a, const RegistrySnapshot &b);

// Installs the recorder and clears every registry; puts the call table back
// at the end.
class AssetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// All registries and installations back to empty.
void ResetInstallations(void);
// The texture page swap as at program start: all zero.
void ZeroTrackTextureSwap(void);

// One field of an asset set to a value, and the verdict expected then.
struct FieldCase {
    const char *name;
    size_t offset;
    int width; // 2 or 4 bytes
    uint32_t value;
    int valid;
};
std::vector<uint8_t> WithField(std::vector<uint8_t> bytes, const FieldCase &c);

// Each case applied to a copy of asset: the validator and the installer must
// both give the case's verdict.
using AssetValidator = int (*)(const uint8_t *asset, uint64_t size);
using AssetInstaller = std::function<int(uint8_t *asset, uint64_t size)>;
void ExpectVerdicts(const std::vector<uint8_t> &asset, const FieldCase *cases, size_t count, AssetValidator validate,
                    const AssetInstaller &install);
template <size_t N>
void ExpectVerdicts(const std::vector<uint8_t> &asset, const FieldCase (&cases)[N], AssetValidator validate,
                    const AssetInstaller &install)
{
    ExpectVerdicts(asset, cases, N, validate, install);
}

} // namespace assettest
