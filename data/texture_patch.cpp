/*
 * Rewrites one archive asset's texels in place from the PNGs that a mod's textures/index.txt lists
 * for it. TexturePatchAssetBelow reads the index and splits it into lines for TextureIndexLine,
 * and each line naming the asset goes to TexturePatchOne. That reads the JSON sidecar with
 * TextureReadSidecar and bounds it against the asset with TextureCheck, then decodes the matching
 * PNG to RGBA. TextureRewrite then converts every pixel to the texture's depth: direct 16-bit
 * colour, or 4- or 8-bit palette indices chosen by TextureNearest. Faults are reported on stderr,
 * and that image is skipped without stopping the others.
 */
#include "data/texture_patch.h"

#include "data/mod_file_policy.h"
#include "data/mod_json.h"
#include "data/png_reader.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// kSidecarNameMin is ".json" plus at least one character; kPaletteCloseEnough bounds the squared
// RGB distance that still counts as a palette match.
enum {
    kTexturePathSize = 1024,
    kSidecarNameMin = 6,
    kSidecarNameMax = 255,
    kPaletteCloseEnough = 13,
};

// Signed 64-bit fields hold any JSON integer, so negative or huge values reach TextureCheck to be
// rejected there; colours and offset are filled only when the sidecar has them.
struct TextureSidecar {
    int64_t asset;
    int64_t pixelsOffset;
    int64_t pixelBytes;
    int64_t depth;
    int64_t width;
    int64_t height;
    int64_t colours;
    int64_t offset;
    int hasPalette;
};

// Unsigned values above INT64_MAX, reals, strings and missing keys all give 0 and leave *out as it
// was.
int SidecarNumber(yyjson_val *object, const char *key, int64_t *out)
{
    yyjson_val *value = yyjson_obj_get(object, key);
    if (yyjson_is_uint(value)) {
        uint64_t number = yyjson_get_uint(value);
        if (number > (uint64_t)INT64_MAX) {
            return 0;
        }
        *out = (int64_t)number;
        return 1;
    }
    if (yyjson_is_sint(value)) {
        *out = yyjson_get_sint(value);
        return 1;
    }
    return 0;
}

int UniqueSidecarObject(yyjson_val *value)
{
    return ModJsonUniqueObject(value, SIZE_MAX);
}

// The asset, depth, width and height must fit 32 bits; the asset is compared with an int32_t and
// the sizes feed later products.
static int TextureFits32(int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

// 1 read, 0 missing fields.
static int TextureReadSidecar(const char *text, size_t length, TextureSidecar *out)
{
    yyjson_doc *doc = ModJsonRead(text, length);
    yyjson_val *root = yyjson_doc_get_root(doc);
    // The two offsets and byte counts are not range-checked here; TextureCheck does that against
    // the asset size.
    int ok = UniqueSidecarObject(root) && SidecarNumber(root, "asset", &out->asset) &&
             SidecarNumber(root, "pixels_offset", &out->pixelsOffset) &&
             SidecarNumber(root, "pixel_bytes", &out->pixelBytes) && SidecarNumber(root, "depth", &out->depth) &&
             SidecarNumber(root, "width", &out->width) && SidecarNumber(root, "height", &out->height) &&
             TextureFits32(out->asset) && TextureFits32(out->depth) && TextureFits32(out->width) &&
             TextureFits32(out->height);
    if (ok) {
        // Palette fields come from a "clut" object when one exists, otherwise from the root; a
        // "clut" that is not a unique object fails the whole read.
        yyjson_val *clut = yyjson_obj_get(root, "clut");
        yyjson_val *palette = root;
        if (clut != nullptr) {
            ok = UniqueSidecarObject(clut);
            palette = clut;
        }
        // hasPalette needs both keys, and a key present with a non-integer value fails the read;
        // with only "colours", hasPalette is 0 and TextureCheck later rejects a paletted texture.
        int hasColours = yyjson_obj_get(palette, "colours") != nullptr;
        int hasOffset = yyjson_obj_get(palette, "offset") != nullptr;
        if (ok && hasColours && !SidecarNumber(palette, "colours", &out->colours)) {
            ok = 0;
        }
        if (ok && hasOffset && !SidecarNumber(palette, "offset", &out->offset)) {
            ok = 0;
        }
        out->hasPalette = hasColours && hasOffset;
    }
    yyjson_doc_free(doc);
    return ok;
}

static int TextureNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '/';
}

static int TextureSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// "asset name": 1 with the asset and the sidecar name, 0 for a blank or
// comment line, -1 for a line that breaks the grammar.
static int TextureIndexLine(const char *line, size_t length, int32_t *asset, char *name)
{
    size_t at = 0;
    while (at < length && TextureSpace(line[at])) {
        at++;
    }
    // Blank and comment lines are recognised before the length limit, so an overlong comment is
    // still harmless.
    if (at == length || line[at] == '#') {
        return 0;
    }
    if (length > kTexturePatchLineMax) {
        return -1;
    }
    int64_t number = 0;
    size_t digits = 0;
    // The limit is checked after every digit, so the value cannot overflow: "135" fails at its
    // last digit, while "007" reads as 7.
    while (at < length && line[at] >= '0' && line[at] <= '9') {
        number = number * 10 + (line[at] - '0');
        if (number > kTexturePatchAssetMax) {
            return -1;
        }
        at++;
        digits++;
    }
    if (digits == 0 || at == length || !TextureSpace(line[at])) {
        return -1;
    }
    while (at < length && TextureSpace(line[at])) {
        at++;
    }
    size_t start = at;
    while (at < length && !TextureSpace(line[at])) {
        at++;
    }
    size_t nameLength = at - start;
    while (at < length && TextureSpace(line[at])) {
        at++;
    }
    // Anything after the name but trailing whitespace fails; the memcmp is in range because
    // nameLength is at least 6 by then.
    if (at != length || nameLength < kSidecarNameMin || nameLength > kSidecarNameMax ||
        memcmp(line + start + nameLength - 5, ".json", 5) != 0 || !AssetPathIsRelativeFile(line + start, nameLength)) {
        return -1;
    }
    for (size_t i = 0; i < nameLength; i++) {
        if (!TextureNameChar(line[start + i])) {
            return -1;
        }
    }
    memcpy(name, line + start, nameLength);
    name[nameLength] = '\0';
    *asset = (int32_t)number;
    return 1;
}

struct TextureTarget {
    uint8_t *bytes;
    size_t size;
    TextureSidecar sidecar;
};

static uint16_t TextureLoad16(const uint8_t *p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

static void TextureStore16(uint8_t *p, uint16_t value)
{
    p[0] = (uint8_t)value;
    p[1] = (uint8_t)(value >> 8);
}

// A palette colour, read only inside the asset (0 beyond it).
static uint16_t TexturePaletteColour(const TextureTarget &target, uint64_t index)
{
    // offset is non-negative by TextureCheck; an index past the asset reads as 0, which
    // TextureNearest skips like a transparent entry.
    uint64_t at = (uint64_t)target.sidecar.offset + index * 2;
    return at + 2 <= target.size ? TextureLoad16(target.bytes + at) : 0;
}

static int TextureMatches(uint16_t colour, const uint8_t *pixel)
{
    // Five-bit channels widen with rounding (31 gives 255, 16 gives 132); only 0x0000 expands to
    // alpha 0, so 0x8000 is opaque black. All four bytes must match exactly.
    uint8_t expanded[4] = {
        (uint8_t)(((colour & 31) * 255 + 15) / 31),
        (uint8_t)((((colour >> 5) & 31) * 255 + 15) / 31),
        (uint8_t)((((colour >> 10) & 31) * 255 + 15) / 31),
        (uint8_t)(colour != 0 ? 255 : 0),
    };
    return memcmp(expanded, pixel, 4) == 0;
}

// Nearest usable palette entry; *outside when none is closer than 13.
static uint32_t TextureNearest(const TextureTarget &target, const uint8_t *pixel, int *outside)
{
    // Zero entries are never chosen, and channels truncate here instead of rounding. Ties keep the
    // lowest index; a best distance of 12 still counts as inside.
    int64_t best = -1;
    uint32_t bestIndex = 0;
    for (int64_t i = 0; i < target.sidecar.colours; i++) {
        uint16_t colour = TexturePaletteColour(target, (uint64_t)i);
        if (colour == 0) {
            continue;
        }
        int channel[3] = {(colour & 31) * 255 / 31, ((colour >> 5) & 31) * 255 / 31, ((colour >> 10) & 31) * 255 / 31};
        int64_t distance = 0;
        for (int c = 0; c < 3; c++) {
            int64_t d = (int64_t)pixel[c] - channel[c];
            distance += d * d;
        }
        if (best < 0 || distance < best) {
            best = distance;
            bestIndex = (uint32_t)i;
        }
    }
    *outside = best < 0 || best >= kPaletteCloseEnough;
    return bestIndex;
}

// Rewrites the texels from the RGBA picture; the number changed, and the
// count of pixels that had no close palette colour.
static int64_t TextureRewrite(TextureTarget *target, const uint8_t *rgba, int64_t *outsideCount)
{
    const TextureSidecar &s = target->sidecar;
    // TextureCheck guarantees pixelBytes divides by height and that the stride covers a row.
    uint64_t stride = (uint64_t)(s.pixelBytes / s.height);
    int64_t changed = 0;
    for (int64_t y = 0; y < s.height; y++) {
        uint8_t *row = target->bytes + (uint64_t)s.pixelsOffset + (uint64_t)y * stride;
        for (int64_t x = 0; x < s.width; x++) {
            // The RGBA picture is row-major, width*4 bytes per row, decoded at the sidecar's width
            // and height.
            const uint8_t *pixel = rgba + ((uint64_t)y * (uint64_t)s.width + (uint64_t)x) * 4;
            if (s.depth == 16) {
                uint16_t old = TextureLoad16(row + x * 2);
                if (TextureMatches(old, pixel)) {
                    continue;
                }
                uint16_t colour = 0;
                // Alpha below 128 writes 0 (transparent). Otherwise each channel rounds to 5 bits
                // (255 gives (7905+127)/255 = 31), and an opaque result of 0 becomes 1 so it is
                // not read as transparent.
                if (pixel[3] >= 128) {
                    uint16_t r = (uint16_t)((pixel[0] * 31 + 127) / 255);
                    uint16_t g = (uint16_t)((pixel[1] * 31 + 127) / 255);
                    uint16_t b = (uint16_t)((pixel[2] * 31 + 127) / 255);
                    colour = (uint16_t)(b << 10 | g << 5 | r);
                    colour = colour == 0 ? 1 : colour;
                    colour |= old & 0x8000; // the texel's semi-transparency stays
                }
                TextureStore16(row + x * 2, colour);
                changed++;
                continue;
            }
            // At depth 4 an even x uses the low nibble and an odd x the high one.
            uint8_t *byte = s.depth == 8 ? row + x : row + x / 2;
            uint32_t index = s.depth == 8 ? *byte : (x % 2 == 0 ? *byte & 0x0F : *byte >> 4);
            if (TextureMatches(TexturePaletteColour(*target, index), pixel)) {
                continue;
            }
            // Transparent pixels take index 0 without a nearest search.
            uint32_t chosen = 0;
            if (pixel[3] >= 128) {
                int outside = 0;
                chosen = TextureNearest(*target, pixel, &outside);
                *outsideCount += outside;
            }
            // chosen is below colours, at most 16 at depth 4, so it fits the nibble.
            if (s.depth == 8) {
                *byte = (uint8_t)chosen;
            } else if (x % 2 == 0) {
                *byte = (uint8_t)((*byte & 0xF0) | chosen);
            } else {
                *byte = (uint8_t)((*byte & 0x0F) | chosen << 4);
            }
            changed++;
        }
    }
    return changed;
}

static const char *TextureCheck(const TextureSidecar &s, int32_t asset, size_t size, int *outsideAsset)
{
    *outsideAsset = 0;
    // Sizes must be positive and the depth 4, 8 or 16 before the derived stride is used.
    if (s.asset != asset || s.width < 1 || s.height < 1 || (s.depth != 4 && s.depth != 8 && s.depth != 16) ||
        s.pixelsOffset < 0 || s.pixelBytes < 1 || s.pixelBytes % s.height != 0) {
        return "has invalid texture metadata; skipping";
    }
    int64_t stride = s.pixelBytes / s.height;
    int paletted = s.depth != 16;
    // A row needs width*depth bits rounded up to bytes: width 10 at depth 4 gives 40 bits, so at
    // least 5 bytes.
    if (stride < (s.width * s.depth + 7) / 8 ||
        (paletted && (!s.hasPalette || s.offset < 0 || s.colours < 1 || s.colours > (s.depth == 4 ? 16 : 256)))) {
        return "has invalid texture storage; skipping";
    }
    // Comparing against size minus the offset, not adding the two, keeps a huge offset from
    // wrapping past the check.
    if ((uint64_t)s.pixelsOffset > size || (uint64_t)s.pixelBytes > size - (uint64_t)s.pixelsOffset) {
        *outsideAsset = 1;
        return "has pixels outside asset";
    }
    // Runs whenever both palette keys exist, even for a 16-bit texture that never reads the
    // palette.
    if (s.hasPalette && (s.offset < 0 || s.colours < 0 || (uint64_t)s.offset > size ||
                         (uint64_t)s.colours > (size - (uint64_t)s.offset) / 2)) {
        *outsideAsset = 1;
        return "points at a palette outside asset";
    }
    return nullptr;
}

// One index line's image; 1 when it changed a texel.
static int TexturePatchOne(const char *root, const char *prefix, const char *shownFolder, const char *name,
                           int32_t asset, uint8_t *bytes, size_t size)
{
    char relative[kTexturePathSize + 16];
    // Room for the shown folder and the name whole.
    char shown[2 * kTexturePathSize];
    snprintf(relative, sizeof(relative), "%stextures/%s", prefix, name);
    snprintf(shown, sizeof(shown), "%s/textures/%s", shownFolder, name);
    char *text = nullptr;
    uint64_t length = 0;
    TextureSidecar sidecar = {};
    // A missing sidecar, a read failure and a failed parse all give the same "missing fields"
    // message.
    if (ModFileReadBelow(root, relative, kTexturePatchSidecarMax, &text, &length) != kModOpenOk ||
        !TextureReadSidecar(text, (size_t)length, &sidecar)) {
        free(text);
        fprintf(stderr, "zorv-port: %s is missing fields; skipping\n", shown);
        return 0;
    }
    free(text);
    int outsideAsset = 0;
    const char *fault = TextureCheck(sidecar, asset, size, &outsideAsset);
    if (fault != nullptr) {
        if (outsideAsset) {
            fprintf(stderr, "zorv-port: %s %s %d\n", shown, fault, (int)asset);
        } else {
            fprintf(stderr, "zorv-port: %s %s\n", shown, fault);
        }
        return 0;
    }
    // TextureIndexLine guarantees at least six characters ending in ".json", so "sky.json" gives
    // the stem "sky" and the picture "sky.png".
    size_t stem = strlen(name) - 5;
    snprintf(relative, sizeof(relative), "%stextures/%.*s.png", prefix, (int)stem, name);
    snprintf(shown, sizeof(shown), "%s/textures/%.*s.png", shownFolder, (int)stem, name);
    uint8_t *png = nullptr;
    int32_t opened = ModFileReadBelow(root, relative, kTexturePatchPngMax, (char **)&png, &length);
    // A sidecar without its PNG is skipped silently.
    if (opened == kModOpenMissing) {
        return 0;
    }
    const char *reason = nullptr;
    uint8_t *rgba = nullptr;
    if (opened == kModOpenTooLarge) {
        reason = "exceeds the 32 MiB PNG limit";
    } else if (opened != kModOpenOk) {
        reason = "cannot be read";
    } else {
        PngDecodeRgba(png, (size_t)length, sidecar.width, sidecar.height, &rgba, &reason);
    }
    free(png);
    // rgba stays null on any failure; the decoder's reason is used when it set one.
    if (rgba == nullptr) {
        fprintf(stderr, "zorv-port: %s %s\n", shown, reason != nullptr ? reason : "cannot be read");
        return 0;
    }
    TextureTarget target = {bytes, size, sidecar};
    int64_t outside = 0;
    int64_t changed = TextureRewrite(&target, rgba, &outside);
    free(rgba);
    if (outside > 0) {
        fprintf(stderr, "zorv-port: %s has %d pixels outside its palette; the closest colour was used\n", shown,
                (int)outside);
    }
    // 1 only when at least one texel differed from the picture.
    return changed > 0;
}

int32_t TexturePatchAssetBelow(const char *root, const char *prefix, int32_t asset, uint8_t *bytes, size_t size)
{
    if (root == nullptr || root[0] == '\0' || prefix == nullptr || bytes == nullptr || size == 0) {
        return -1;
    }
    char relative[kTexturePathSize];
    // Both the index path and root + "/" + that path must fit kTexturePathSize, else -1.
    if (snprintf(relative, sizeof(relative), "%stextures/index.txt", prefix) >= (int)sizeof(relative) ||
        strlen(root) + 1 + strlen(relative) >= kTexturePathSize) {
        return -1;
    }
    char *index = nullptr;
    uint64_t length = 0;
    if (ModFileReadBelow(root, relative, kTexturePatchIndexMax, &index, &length) != kModOpenOk) {
        return -1;
    }
    char shownFolder[kTexturePathSize];
    size_t prefixLength = strlen(prefix);
    // The folder in messages is root, "/" and the prefix without its trailing slash: root "mods"
    // and prefix "a/" give "mods/a"; an empty prefix gives "mods".
    snprintf(shownFolder, sizeof(shownFolder), "%s%s%.*s", root, prefixLength > 0 ? "/" : "",
             (int)(prefixLength > 0 ? prefixLength - 1 : 0), prefix);
    int32_t patched = 0;
    size_t at = 0;
    while (at < length) {
        // A '\r' before the newline is trailing whitespace to TextureIndexLine, so CRLF indexes
        // parse the same.
        const char *newline = (const char *)memchr(index + at, '\n', (size_t)length - at);
        size_t end = newline != nullptr ? (size_t)(newline - index) : (size_t)length;
        int32_t lineAsset = -1;
        char name[kSidecarNameMax + 1];
        int kind = TextureIndexLine(index + at, end - at, &lineAsset, name);
        if (kind < 0) {
            // A bad line is reported and the loop continues with the next one.
            fprintf(stderr, "zorv-port: invalid legacy texture index line\n");
        } else if (kind > 0 && lineAsset == asset) {
            patched += TexturePatchOne(root, prefix, shownFolder, name, asset, bytes, size);
        }
        // On the last line end equals length, so this steps past it and ends the loop.
        at = end + 1;
    }
    free(index);
    return patched;
}

int32_t TexturePatchAsset(const char *directory, int32_t asset, uint8_t *bytes, size_t size)
{
    // An empty prefix makes the directory itself the mod folder.
    return TexturePatchAssetBelow(directory, "", asset, bytes, size);
}
