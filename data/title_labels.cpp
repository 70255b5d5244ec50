// Title-menu labels: the mod's pictures, the font labels and the built-in
// pictures with their palettes.
#include "data/title_labels.h"

#include "data/le_read.h"
#include "data/mod_assets.h"
#include "data/mod_file_policy.h"
#include "data/png_reader.h"
#include "game/data/game_data.h"
#include "port/base/embedded_fonts.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <stb_truetype.h>

namespace {

struct LabelText {
    const char *text;
    const char *keyStem; // of the mod's texture key
};

const LabelText kLabels[kTitleLabelCount] = {
    {"GRAND PRIX", "grand-prix"}, {"EXTRA GP", "extra-grand-prix"}, {"TIME ATTACK", "time-attack"},
    {"CUSTOM", "custom"},         {"DUEL", "duel"},                 {"SAVE&LOAD", "load-save"},
    {"OPTION", "options"},
};

// Console colours: bit 15 set, then 5 bits each of blue, green and red.
const uint16_t kPalettes[2][16] = {
    // Normal: black, then a grey ramp from light to dark.
    {0x8000, 0xCE73, 0xC631, 0xC210, 0xBDEF, 0xB9CE, 0xB5AD, 0xB18C, 0xA529, 0xA108, 0x98C6, 0x94A5, 0x9084,
     0x8C63, 0x8842, 0x8421},
    // Selected: black, then a red ramp from light to dark.
    {0x8000, 0xB9DF, 0xB19D, 0xA97C, 0xA55A, 0xA139, 0x9D18, 0x98F6, 0x9092, 0x8C70, 0x884D, 0x842B, 0x8429,
     0x8006, 0x8001, 0x8000},
};

struct Rgb {
    uint8_t r, g, b;
};

// Per look: the plate's first pixel, the pixels between and its last
// pixel; then the letters' shadow and the letters.
struct LabelLook {
    Rgb edgeFirst, plate, edgeLast, shadow, text;
};

const LabelLook kLooks[2] = {
    {{152, 152, 152}, {120, 120, 120}, {72, 72, 72}, {48, 48, 48}, {8, 8, 8}},
    {{248, 112, 112}, {208, 80, 72}, {144, 32, 32}, {88, 8, 8}, {8, 0, 0}},
};

enum {
    kLabelFontHeight = 11, // pixels from ascent to descent
    kLabelRows = 15,       // rows the text is centred in
    kGlyphMax = 64,        // a glyph's bitmap at 11 pixels fits easily
};

struct ModLabels {
    int32_t generation;
    uint8_t tried[kTitleLabelCount][2];
    uint8_t loaded[kTitleLabelCount][2];
    uint8_t pixels[kTitleLabelCount][2][kTitleLabelRgbaBytes];
};

struct FontLabels {
    int32_t state; // 0 not tried, 1 ready, -1 failed for good
    stbtt_fontinfo font;
    uint8_t ready[kTitleLabelCount][2];
    uint8_t pixels[kTitleLabelCount][2][kTitleLabelRgbBytes];
};

ModLabels s_mod;
FontLabels s_font;

} // namespace

// One label and look from the mod, into the cache; a file that is there but
// unusable is reported.
static void mod_label_load(int32_t label, int32_t look)
{
    const ModManifest *manifest = ModAssetsManifest();
    const char *directory = ModAssetsDirectory();
    if (manifest == nullptr || directory == nullptr || directory[0] == '\0') {
        return;
    }
    char key[kModKeySize];
    snprintf(key, sizeof(key), "ui.title.%s%s", kLabels[label].keyStem, look ? ".selected" : "");
    const char *path = ModManifestFindTexture(manifest, key);
    if (path == nullptr || !AssetPathIsRelativeFile(path, strlen(path)) ||
        strlen(directory) + 1 + strlen(path) > kTitleLabelModPathMax) {
        return;
    }
    char *bytes = nullptr;
    uint64_t size = 0;
    int32_t opened = ModFileReadBelow(directory, path, kTitleLabelModFileMax, &bytes, &size);
    if (opened == kModOpenMissing) {
        return;
    }
    uint8_t *rgba = nullptr;
    const char *reason = nullptr;
    if (opened == kModOpenOk &&
        PngDecodeRgba((const uint8_t *)bytes, (size_t)size, kTitleLabelWidth, kTitleLabelHeight, &rgba, &reason)) {
        memcpy(s_mod.pixels[label][look], rgba, kTitleLabelRgbaBytes);
        s_mod.loaded[label][look] = 1;
    } else {
        fprintf(stderr, "zorv-port: %s must be a valid 112x16 PNG\n", key);
    }
    free(rgba);
    free(bytes);
}

const uint8_t *MenuImage(int32_t label, int32_t selected)
{
    if (label < 0 || label >= kTitleLabelCount) {
        return nullptr;
    }
    const int32_t look = selected != 0;
    ModAssetsDirectory(); // the mod state starts before its generation is read
    if (s_mod.generation != ModAssetsGeneration()) {
        memset(s_mod.tried, 0, sizeof(s_mod.tried));
        memset(s_mod.loaded, 0, sizeof(s_mod.loaded));
        s_mod.generation = ModAssetsGeneration();
    }
    if (!s_mod.tried[label][look]) {
        s_mod.tried[label][look] = 1;
        mod_label_load(label, look);
    }
    return s_mod.loaded[label][look] ? s_mod.pixels[label][look] : nullptr;
}

static int font_ready(void)
{
    if (s_font.state == 0) {
        int offset = stbtt_GetFontOffsetForIndex(archivo_black_ttf, 0);
        s_font.state = offset >= 0 && stbtt_InitFont(&s_font.font, archivo_black_ttf, offset) ? 1 : -1;
    }
    return s_font.state == 1;
}

// Nearest, halves up.
static int32_t round_half_up(float value)
{
    return (int32_t)floorf(value + 0.5f);
}

// One glyph at column `column` + the sub-pixel `shift`, its baseline on
// `baseline`: each covered pixel inside rows 0..15 and columns 1..110 (never
// the plate's edges) blends towards the colour by the glyph's coverage.
static void stamp(uint8_t *picture, int glyph, float scale, int32_t column, float shift, int32_t baseline, Rgb colour)
{
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBoxSubpixel(&s_font.font, glyph, scale, scale, shift, 0.0f, &x0, &y0, &x1, &y1);
    int width = x1 - x0 < kGlyphMax ? x1 - x0 : kGlyphMax;
    int height = y1 - y0 < kGlyphMax ? y1 - y0 : kGlyphMax;
    if (width <= 0 || height <= 0) {
        return;
    }
    uint8_t coverage[kGlyphMax * kGlyphMax];
    stbtt_MakeGlyphBitmapSubpixel(&s_font.font, coverage, width, height, width, scale, scale, shift, 0.0f, glyph);
    const uint8_t channel[3] = {colour.r, colour.g, colour.b};
    for (int j = 0; j < height; j++) {
        int32_t row = baseline + y0 + j;
        if (row < 0 || row >= kTitleLabelHeight) {
            continue;
        }
        for (int k = 0; k < width; k++) {
            int32_t col = column + x0 + k;
            uint32_t a = coverage[j * width + k];
            if (col < 1 || col > kTitleLabelWidth - 2 || a == 0) {
                continue;
            }
            uint8_t *pixel = picture + row * kTitleLabelRgbRowBytes + col * 3;
            for (int c = 0; c < 3; c++) {
                pixel[c] = (uint8_t)((channel[c] * a + pixel[c] * (255 - a)) / 255);
            }
        }
    }
}

static void draw_label(uint8_t *picture, const char *text, const LabelLook *look)
{
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&s_font.font, &ascent, &descent, &gap);
    const float scale = (float)kLabelFontHeight / (float)(ascent - descent);
    int32_t half = (kLabelRows - round_half_up((float)(ascent - descent) * scale)) / 2;
    const int32_t baseline = round_half_up((float)ascent * scale) + (half < -1 ? 0 : half);

    for (int32_t y = 0; y < kTitleLabelHeight; y++) {
        uint8_t *row = picture + y * kTitleLabelRgbRowBytes;
        for (int32_t x = 0; x < kTitleLabelWidth; x++) {
            Rgb c = x == 0 ? look->edgeFirst : x == kTitleLabelWidth - 1 ? look->edgeLast : look->plate;
            row[x * 3] = c.r;
            row[x * 3 + 1] = c.g;
            row[x * 3 + 2] = c.b;
        }
    }
    float width = 0.0f;
    for (const char *c = text; *c != '\0'; c++) {
        int advance, bearing;
        stbtt_GetGlyphHMetrics(&s_font.font, stbtt_FindGlyphIndex(&s_font.font, (unsigned char)*c), &advance, &bearing);
        width += (float)advance * scale;
    }
    float pen = ((float)kTitleLabelWidth - width) / 2.0f;
    for (const char *c = text; *c != '\0'; c++) {
        int glyph = stbtt_FindGlyphIndex(&s_font.font, (unsigned char)*c);
        int advance, bearing;
        stbtt_GetGlyphHMetrics(&s_font.font, glyph, &advance, &bearing);
        const int32_t column = (int32_t)floorf(pen);
        const float shift = pen - (float)column;
        stamp(picture, glyph, scale, column + 1, shift, baseline + 1, look->shadow);
        stamp(picture, glyph, scale, column, shift, baseline, look->text);
        pen += (float)advance * scale;
    }
}

const uint8_t *MenuLabelFontPixels(int32_t label, int32_t selected)
{
    if (!font_ready() || label < 0 || label >= kTitleLabelCount) {
        return nullptr;
    }
    const int32_t look = selected != 0;
    uint8_t *picture = s_font.pixels[label][look];
    if (!s_font.ready[label][look]) {
        draw_label(picture, kLabels[label].text, &kLooks[look]);
        s_font.ready[label][look] = 1;
    }
    return picture;
}

int32_t TitleImageIndex(int32_t picture, int32_t x, int32_t y)
{
    if (picture < 0 || picture >= kTitlePictureCount || x < 0 || x >= kTitleLabelWidth || y < 0 ||
        y >= kTitleLabelHeight) {
        return kTitlePicturePlate;
    }
    // Pictures 0..2 are the retail rows 0..2, 3 the custom one, 4 and 5 the
    // retail rows 3 and 4.
    const uint8_t *data = picture == 3 ? kTitleLabelCustomPicture
                                       : kTitleLabelRetailPictures[picture < 3 ? picture : picture - 1];
    const int32_t pixel = x + kTitleLabelWidth * y;
    return (int32_t)(LeRead32(data + (pixel / 8) * 4) >> (4 * (pixel % 8))) & 15;
}

uint16_t TitleImageColor(int32_t selected, int32_t index)
{
    return kPalettes[selected != 0][index & 15];
}
