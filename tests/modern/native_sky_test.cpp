// The native sky on 4 x 4 float targets: the gradient by the view ray's
// height, and the cloud panorama on the rows of the console's sky grid,
// whose y counts from the top of a 240-line screen (pixel rows 0..3 are
// console rows 30, 90, 150 and 210; columns likewise from 30).
#include "tests/modern/native_shader_kit.h"

#include <string.h>

namespace zvnative {
namespace {

constexpr uint32_t kSide = 4;
const float kTop[3] = {0, 0, 1};
const float kMiddle[3] = {0, 1, 0};
const float kHorizon[3] = {1, 0, 0};
const float kBottom[3] = {0.5f, 0.5f, 0.5f};

enum Look { kLookUp, kLookDown, kLookAhead };

NativeCamera SkyCamera(Look look, float sy)
{
    const float origin[3] = {0, 0, 0};
    NativeCamera camera = StraightCamera(origin, 100.0f, sy, 1.0f, 1000.0f);
    if (look != kLookAhead) {
        // Rows right, up and back of a camera facing straight up or down.
        float sign = look == kLookUp ? 1.0f : -1.0f;
        camera.viewRow1[1] = 0.0f;
        camera.viewRow1[2] = sign;
        camera.viewRow2[1] = -sign;
        camera.viewRow2[2] = 0.0f;
    }
    return camera;
}

NativeSkyColors Colours()
{
    NativeSkyColors sky = {};
    memcpy(sky.top, kTop, sizeof kTop);
    memcpy(sky.middle, kMiddle, sizeof kMiddle);
    memcpy(sky.horizon, kHorizon, sizeof kHorizon);
    memcpy(sky.bottom, kBottom, sizeof kBottom);
    sky.bottom[3] = 1.0f;
    sky.gridOrigin[3] = 320.0f;
    sky.gridParams[3] = (float)kSide;
    return sky;
}

// A panorama of two halves: green rows above, red rows below; or one
// colour when both are the same.
std::vector<uint8_t> Panorama(uint32_t w, uint32_t h, const uint8_t upper[4], const uint8_t lower[4])
{
    std::vector<uint8_t> texels((size_t)w * h * 4);
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            memcpy(&texels[((size_t)y * w + x) * 4], y < h / 2 ? upper : lower, 4);
        }
    }
    return texels;
}

class NativeSkyTest : public NativeShaderTest {
protected:
    // The colour of pixel column 1 in each of the four rows.
    std::vector<Colour4> Rows(const NativeCamera &camera, const NativeSkyColors &sky, SDL_GPUTexture *panorama)
    {
        if (target_ == nullptr) {
            target_ = ColorTarget(SDL_GPU_TEXTUREFORMAT_R32G32B32A32_FLOAT, kSide, kSide);
        }
        DrawSky(target_, SDL_GPU_TEXTUREFORMAT_R32G32B32A32_FLOAT, camera, sky, panorama);
        std::vector<float> texels = ReadFloat4(target_, 1, 0, 1, kSide);
        std::vector<Colour4> rows;
        for (uint32_t y = 0; y < kSide; y++) {
            rows.push_back({{texels[y * 4], texels[y * 4 + 1], texels[y * 4 + 2], texels[y * 4 + 3]}});
        }
        return rows;
    }

private:
    SDL_GPUTexture *target_ = nullptr;
};

void ExpectRgb(const Colour4 &actual, const float expected[3], float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.v[0], expected[0], tolerance);
    EXPECT_NEAR(actual.v[1], expected[1], tolerance);
    EXPECT_NEAR(actual.v[2], expected[2], tolerance);
    EXPECT_EQ(actual.v[3], 1.0f);
}

// Straight up: top; straight down: bottom. Looking ahead, pixel row 1 sees
// the ray (-0.0025, 0.25 / sy, -1): h = 0.242535 for sy 1 (0.0205 of the way
// from middle to top) and 0.124034 for sy 2 (0.6768 of the way from horizon
// to middle); row 2 looks below the horizon.
TEST_F(NativeSkyTest, DrawsTheGradientByRayHeight)
{
    const uint8_t clear[4] = {0, 0, 0, 0};
    SDL_GPUTexture *none = Texture(1, 1, std::vector<uint8_t>(clear, clear + 4));
    std::vector<Colour4> up = Rows(SkyCamera(kLookUp, 100.0f), Colours(), none);
    std::vector<Colour4> down = Rows(SkyCamera(kLookDown, 100.0f), Colours(), none);
    for (uint32_t y = 0; y < kSide; y++) {
        SCOPED_TRACE(y);
        ExpectRgb(up[y], kTop);
        ExpectRgb(down[y], kBottom);
    }
    std::vector<Colour4> steep = Rows(SkyCamera(kLookAhead, 1.0f), Colours(), none);
    const float nearTop[3] = {0.0f, 0.9795207f, 0.0204793f};
    ExpectRgb(steep[1], nearTop);
    ExpectRgb(steep[2], kBottom);
    std::vector<Colour4> shallow = Rows(SkyCamera(kLookAhead, 2.0f), Colours(), none);
    const float nearHorizon[3] = {0.3232132f, 0.6767868f, 0.0f};
    ExpectRgb(shallow[1], nearHorizon);
    ExpectRgb(shallow[2], kBottom);
}

// Column step (64, 0) and row step (0, 60) from an anchor at console y 60:
// band = (y - 60) / 60, so the four pixel rows lie in bands -0.5, 0.5, 1.5
// and 2.5.
TEST_F(NativeSkyTest, LaysTheCloudBandOnTheGridRows)
{
    const uint8_t white[4] = {255, 255, 255, 255};
    const uint8_t green[4] = {0, 255, 0, 255};
    const uint8_t red[4] = {255, 0, 0, 255};
    const float whiteRgb[3] = {1, 1, 1};
    const float greenRgb[3] = {0, 1, 0};
    const float redRgb[3] = {1, 0, 0};
    SDL_GPUTexture *clouds = Texture(4, 128, Panorama(4, 128, white, white));
    SDL_GPUTexture *twoRows = Texture(4, 256, Panorama(4, 256, green, red));
    NativeSkyColors sky = Colours();
    sky.gridBasis[0] = 64.0f;
    sky.gridBasis[3] = 60.0f;

    struct Row {
        const char *name;
        Look look;
        float single; // gridParams.z
        float height; // gridParams.w
        float rowStepX;
        SDL_GPUTexture *panorama;
        const float *expected[4];
    };
    const Row rows[] = {
        // A single row from the second anchor: only band 0..1 is clouded.
        {"single row", kLookUp, 1.0f, 4.0f, 0.0f, clouds, {kTop, whiteRgb, kTop, kTop}},
        // Rows from the first anchor, a 256-texel panorama: even rows read
        // its upper half, odd ones (band -1..0, 1..2) its lower half.
        {"alternating rows", kLookUp, 4.0f, 4.0f, 0.0f, twoRows, {redRgb, greenRgb, redRgb, greenRgb}},
        {"degenerate grid", kLookUp, 4.0f, 4.0f, 60.0f, twoRows, {kTop, kTop, kTop, kTop}},
        {"no target height", kLookUp, 4.0f, 0.0f, 0.0f, twoRows, {kTop, kTop, kTop, kTop}},
        {"below the horizon", kLookDown, 4.0f, 4.0f, 0.0f, twoRows, {kBottom, kBottom, kBottom, kBottom}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        NativeSkyColors cell = sky;
        cell.gridParams[1] = 60.0f;
        cell.gridOrigin[1] = 60.0f;
        cell.gridParams[2] = row.single;
        cell.gridParams[3] = row.height;
        // A row step parallel to the column step leaves no grid.
        cell.gridBasis[2] = row.rowStepX;
        cell.gridBasis[3] = row.rowStepX != 0.0f ? 0.0f : 60.0f;
        std::vector<Colour4> out = Rows(SkyCamera(row.look, 100.0f), cell, row.panorama);
        for (uint32_t y = 0; y < kSide; y++) {
            SCOPED_TRACE(y);
            ExpectRgb(out[y], row.expected[y]);
        }
    }
}

// Straight up, |d.xz| is below 0.000001 for every pixel: the angle counts
// as 0 and u = 0.3125, texel column 5 of 16 (red 80), not a column that the
// rounding of a tiny x and z would pick.
TEST_F(NativeSkyTest, TakesTheZenithAtAngleZero)
{
    std::vector<uint8_t> columns(16 * 128 * 4);
    for (uint32_t i = 0; i < 16 * 128; i++) {
        columns[i * 4] = (uint8_t)((i % 16) * 16);
        columns[i * 4 + 3] = 255;
    }
    SDL_GPUTexture *panorama = Texture(16, 128, columns);
    NativeSkyColors sky = Colours();
    sky.gridBasis[0] = 64.0f;
    sky.gridBasis[3] = 60.0f;
    sky.gridParams[2] = 4.0f;
    NativeCamera camera = SkyCamera(kLookUp, 1e7f);
    camera.projection[0] = 1e7f;
    std::vector<Colour4> out = Rows(camera, sky, panorama);
    const float column5[3] = {80.0f / 255.0f, 0, 0};
    for (uint32_t y = 0; y < kSide; y++) {
        SCOPED_TRACE(y);
        ExpectRgb(out[y], column5);
    }
}

} // namespace
} // namespace zvnative
