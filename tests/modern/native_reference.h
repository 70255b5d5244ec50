// A test-side evaluation of the native fragment programs' formulas, written
// from their rules, for whole-image comparisons: per pixel it takes what the
// probe program read from vs_native and gives the colour the program must
// write. Samplers are evaluated as the GPU's are documented to: nearest
// texels clamped to the edge, and comparisons filtered bilinearly.
#pragma once

#include "modern/native_shaders.h"

#include <stdint.h>
#include <vector>

namespace zvnative {

// What vs_native handed to one pixel.
struct PixelInputs {
    float uv[2];
    float lighting, reception;
    float color[4];
    float normal[3];
    float fog[4];
    float environment[3];
    float viewDirection[3];
    float worldPosition[3];
};

// A depth atlas read back, side x side.
struct ReferenceAtlas {
    const std::vector<float> *depths;
    uint32_t side;
};

// An RGBA8 texture as uploaded (premultiplied where the program expects it).
struct ReferenceTexture {
    const std::vector<uint8_t> *texels;
    uint32_t w, h;
};

void ReferenceShadeColor(const NativeSceneLight &light, const ReferenceAtlas &atlas, const PixelInputs &in,
                         float out[4]);
void ReferenceShadeTextured(const NativeSceneLight &light, const NativeMaterial &material,
                            const ReferenceTexture &texture, const ReferenceAtlas &atlas, const PixelInputs &in,
                            float out[4]);
// The sky at pixel (x, y) of a w x h target; the panorama is sampled nearest
// with u repeating.
void ReferenceSky(const NativeCamera &camera, const NativeSkyColors &sky, const ReferenceTexture &panorama, uint32_t x,
                  uint32_t y, uint32_t w, uint32_t h, float out[3]);

} // namespace zvnative
