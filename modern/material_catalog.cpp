/*
 * Parses catalog text into entries sorted by material number and finds a material's texture
 * variant among them. Open checks the header and version, parses a private copy of the text line
 * by line into a growing array, and only after every line parses with no repeated number swaps out
 * the old contents. Entries hold spans into that copy, valid until Release. Parse opens a catalog
 * of its own and rebases the found spans onto the caller's text.
 */
#include "modern/material_catalog.h"

#include "data/asset_path.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

static const char kCatalogMagic[] = "# zorv-rmat v";

enum {
    kCatalogMagicLength = sizeof(kCatalogMagic) - 1,
    kCatalogHeaderLength = kCatalogMagicLength + 2, // the version digit and its line end
    kCatalogVersionMin = 4,
    kCatalogVersionSecondary = 5, // "|" and a secondary path
    kCatalogVersionProperties = 6,
    kCatalogFirstCapacity = 16,
};

struct CatalogBuild {
    MaterialCatalogEntry *entries;
    uint32_t count;
    uint32_t capacity;
};

// Capacity goes 16, 32, 64 and so on. It refuses to double past UINT32_MAX / 2, so it never wraps.
// After a failed realloc the old array stays in build for the caller to free.
static int CatalogAppend(CatalogBuild *build, const MaterialCatalogEntry &entry)
{
    if (build->count == build->capacity) {
        if (build->capacity > UINT32_MAX / 2) {
            return 0;
        }
        uint32_t capacity = build->capacity == 0 ? (uint32_t)kCatalogFirstCapacity : build->capacity * 2;
        void *grown = realloc(build->entries, (size_t)capacity * sizeof(MaterialCatalogEntry));
        if (grown == nullptr) {
            return 0;
        }
        build->entries = (MaterialCatalogEntry *)grown;
        build->capacity = capacity;
    }
    build->entries[build->count++] = entry;
    return 1;
}

// The material number that starts the line, ended by a space.
static int CatalogNumber(const char *line, size_t length, size_t *at, uint32_t *number)
{
    // Digits accumulate in 64 bits and fail once past UINT32_MAX, so "4294967296 x" is rejected
    // rather than wrapped.
    uint64_t value = 0;
    size_t i = 0;
    while (i < length && line[i] >= '0' && line[i] <= '9') {
        value = value * 10 + (uint64_t)(line[i] - '0');
        if (value > UINT32_MAX) {
            return 0;
        }
        i++;
    }
    // Fails when there is no digit, only digits, or a non-space after them. *at is left on that
    // space for the token reader.
    if (i == 0 || i == length || line[i] != ' ') {
        return 0;
    }
    *number = (uint32_t)value;
    *at = i;
    return 1;
}

static int CatalogIsPath(const MaterialText &token)
{
    return !RenderMaterialTokenIs(token, "|") && AssetPathIsRelativeFile(token.text, token.length);
}

// One entry line: the number, texture paths, then the version's tail.
static int CatalogLine(const char *line, size_t length, uint32_t version, MaterialCatalogEntry *entry)
{
    *entry = MaterialCatalogEntry{};
    // Defaults give versions before 6, which carry no properties, a complete material.
    RenderMaterialDefault(&entry->properties);
    size_t at = 0;
    if (!CatalogNumber(line, length, &at, &entry->number)) {
        return 0;
    }
    MaterialText token = {};
    int bar = 0;
    // Paths are read up to the first "|". The span runs from the first path's start to the last
    // one's end, spaces included, and Find splits it into tokens again.
    while (RenderMaterialNextToken(line, length, &at, &token)) {
        if (RenderMaterialTokenIs(token, "|")) {
            bar = 1;
            break;
        }
        if (!CatalogIsPath(token)) {
            return 0;
        }
        if (entry->paths.text == nullptr) {
            entry->paths.text = token.text;
        }
        entry->paths.length = (size_t)(token.text + token.length - entry->paths.text);
    }
    // There must be a path, and a bar exactly when the version is 5 or more. A v4 line with "|"
    // fails, and so does a v5 line without one.
    if (entry->paths.text == nullptr || bar != (version >= kCatalogVersionSecondary)) {
        return 0;
    }
    if (version < kCatalogVersionSecondary) {
        return 1;
    }
    if (!RenderMaterialNextToken(line, length, &at, &token)) {
        return 0;
    }
    if (!RenderMaterialTokenIs(token, "-")) {
        if (!CatalogIsPath(token)) {
            return 0;
        }
        entry->secondary = token;
    }
    int more = RenderMaterialNextToken(line, length, &at, &token);
    // Version 5 must end after the secondary token. Version 6 needs another "|" and hands the rest
    // of the line to the property parser.
    if (version < kCatalogVersionProperties) {
        return !more;
    }
    if (!more || !RenderMaterialTokenIs(token, "|")) {
        return 0;
    }
    return RenderMaterialParseProperties(line + at, length - at, &entry->properties);
}

static int CatalogParse(const char *text, size_t length, uint32_t version, CatalogBuild *build)
{
    // Lines end at '\n', and the last may lack one. Empty lines and lines starting with '#' are
    // skipped.
    size_t at = kCatalogHeaderLength;
    while (at < length) {
        const char *line = text + at;
        const char *newline = (const char *)memchr(line, '\n', length - at);
        size_t lineLength = newline != nullptr ? (size_t)(newline - line) : length - at;
        at += lineLength + 1;
        if (lineLength == 0 || line[0] == '#') {
            continue;
        }
        MaterialCatalogEntry entry;
        if (!CatalogLine(line, lineLength, version, &entry) || !CatalogAppend(build, entry)) {
            return 0;
        }
    }
    // After sorting, equal numbers sit side by side, so one pass finds any duplicate and fails the
    // whole parse. Find relies on this order for its binary search.
    std::sort(build->entries, build->entries + build->count,
              [](const MaterialCatalogEntry &a, const MaterialCatalogEntry &b) { return a.number < b.number; });
    for (uint32_t i = 1; i < build->count; i++) {
        if (build->entries[i].number == build->entries[i - 1].number) {
            return 0;
        }
    }
    return 1;
}

int RenderMaterialCatalogOpen(RenderMaterialCatalog *catalog, const char *text, size_t length)
{
    if (catalog == nullptr || text == nullptr || length < kCatalogHeaderLength || length > kMaterialCatalogTextMax ||
        memcmp(text, kCatalogMagic, kCatalogMagicLength) != 0 || text[kCatalogMagicLength + 1] != '\n') {
        return 0;
    }
    // A character outside '4'..'6' falls outside the range. One below '0' wraps to a large
    // unsigned value.
    uint32_t version = (uint32_t)(text[kCatalogMagicLength] - '0');
    if (version < kCatalogVersionMin || version > kCatalogVersionProperties) {
        return 0;
    }
    char *copy = (char *)malloc(length);
    if (copy == nullptr) {
        return 0;
    }
    memcpy(copy, text, length);
    CatalogBuild build = {};
    if (!CatalogParse(copy, length, version, &build)) {
        free(build.entries);
        free(copy);
        return 0;
    }
    // The old contents are freed only after the new parse succeeded.
    RenderMaterialCatalogRelease(catalog);
    catalog->text = copy;
    catalog->length = length;
    catalog->entries = build.entries;
    catalog->count = build.count;
    return 1;
}

int RenderMaterialCatalogFind(const RenderMaterialCatalog *catalog, uint32_t number, uint32_t variant,
                              RenderMaterial *out)
{
    if (catalog == nullptr || out == nullptr || catalog->count == 0) {
        return 0;
    }
    const MaterialCatalogEntry *begin = catalog->entries;
    const MaterialCatalogEntry *end = begin + catalog->count;
    const MaterialCatalogEntry *entry = std::lower_bound(
        begin, end, number, [](const MaterialCatalogEntry &e, uint32_t n) { return e.number < n; });
    if (entry == end || entry->number != number) {
        return 0;
    }
    size_t at = 0;
    MaterialText path = {};
    // Reads variant + 1 tokens, so variant 0 is the first path. It fails when the paths run out.
    // The 64-bit counter lets variant UINT32_MAX end the loop.
    for (uint64_t i = 0; i <= variant; i++) {
        if (!RenderMaterialNextToken(entry->paths.text, entry->paths.length, &at, &path)) {
            return 0;
        }
    }
    *out = entry->properties;
    out->texture = path;
    out->secondaryTexture = entry->secondary;
    return 1;
}

void RenderMaterialCatalogRelease(RenderMaterialCatalog *catalog)
{
    if (catalog == nullptr) {
        return;
    }
    free(catalog->entries);
    free(catalog->text);
    *catalog = RenderMaterialCatalog{};
}

static MaterialText CatalogRebase(MaterialText span, const char *from, const char *to)
{
    if (span.text != nullptr) {
        span.text = to + (span.text - from);
    }
    return span;
}

int RenderMaterialParse(const char *text, size_t length, uint32_t number, uint32_t variant, RenderMaterial *out)
{
    RenderMaterialCatalog catalog = {};
    RenderMaterial found;
    if (out == nullptr || !RenderMaterialCatalogOpen(&catalog, text, length)) {
        return 0;
    }
    int ok = RenderMaterialCatalogFind(&catalog, number, variant, &found);
    if (ok) {
        // The catalog's copy is freed below. The spans move to the same offsets in the caller's
        // text, which holds the same bytes.
        found.texture = CatalogRebase(found.texture, catalog.text, text);
        found.secondaryTexture = CatalogRebase(found.secondaryTexture, catalog.text, text);
        *out = found;
    }
    RenderMaterialCatalogRelease(&catalog);
    return ok;
}
