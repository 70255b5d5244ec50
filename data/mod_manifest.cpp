/*
 * Parses a line-based, TOML-like manifest into one ModManifest and answers lookups on it.
 * ModManifestParse splits the text into lines and hands each to ModParseLine. ModParseLine trims
 * the line, switches section on a bracket header, and sends body lines to ModParseModLine for the
 * [mod] keys or to ModParseEntry for table rows. ModParseState carries the current section and
 * which [mod] keys were already seen across the whole parse. Any failure wipes the record, leaving
 * only errorCode and errorLine. Lookups first check the record's error code, schema and counts,
 * then scan tables from the end.
 */
#include "data/mod_manifest.h"

#include "data/mod_file_policy.h"
#include "modern/render_material.h"

#include <string.h>

enum ModManifestSection {
    kSectionNone,
    kSectionMod,
    kSectionTextures,
    kSectionMaterials,
    kSectionMeshes,
    kSectionAudio,
};

enum {
    // Each maximum length is its buffer size minus one, leaving room for the NUL that ModQuoted
    // writes.
    kModIdMaxLength = kModIdSize - 1,
    kModKeyMaxLength = kModKeySize - 1,
    kModPathMaxLength = kModPathSize - 1,
    kModPropertiesMaxLength = kModPropertiesSize - 1,
    // 14 is "meshes/" (7) plus ".rmesh" (6) plus at least one name character; 11 is "audio/" (6)
    // plus ".wav" (4) plus one.
    kModMeshPathMin = 14,
    kModAudioPathMin = 11,
};

int ModIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// 1 only for non-empty text made wholly of ModIdentifierChar characters, so upper case, '_' and
// '/' are refused.
static int ModIdentifierText(const char *text)
{
    if (text[0] == '\0') {
        return 0;
    }
    for (const char *p = text; *p != '\0'; p++) {
        if (!ModIdentifierChar(*p)) {
            return 0;
        }
    }
    return 1;
}

// The same six characters isspace accepts in the C locale, tested directly so the current locale
// does not matter.
static int ModSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One trimmed line as a bounded span.
struct ModLine {
    const char *text;
    size_t length;
};

static void ModSkipSpace(const ModLine &line, size_t *at)
{
    // *at moves forward in place and never passes line.length.
    while (*at < line.length && ModSpace(line.text[*at])) {
        (*at)++;
    }
}

// Only white space or a '#' comment may follow a value.
static int ModLineRestEmpty(const ModLine &line, size_t at)
{
    ModSkipSpace(line, &at);
    return at == line.length || line.text[at] == '#';
}

// A double-quoted string with \\ and \" as its only escapes, of 1..maxLength
// characters, into out (maxLength + 1 bytes).
static int ModQuoted(const ModLine &line, size_t *at, char *out, size_t maxLength)
{
    // Example: the line text "a\"b" writes a"b into out, and *at ends just past the closing quote;
    // *at is untouched when the string is refused.
    size_t i = *at;
    if (i >= line.length || line.text[i] != '"') {
        return 0;
    }
    i++;
    size_t written = 0;
    while (i < line.length && line.text[i] != '"') {
        char c = line.text[i];
        if (c == '\\') {
            // A backslash at the line's end or before any other character refuses the whole string
            // instead of keeping it literally.
            if (i + 1 >= line.length || (line.text[i + 1] != '\\' && line.text[i + 1] != '"')) {
                return 0;
            }
            c = line.text[i + 1];
            i++;
        }
        // Checked before the write, so at most maxLength bytes reach out and the terminator at
        // out[written] stays inside its maxLength + 1 bytes.
        if (written >= maxLength) {
            return 0;
        }
        out[written++] = c;
        i++;
    }
    // A string with no closing quote before the line ends is refused, and so is an empty ""
    // string.
    if (i >= line.length || written == 0) {
        return 0;
    }
    out[written] = '\0';
    *at = i + 1;
    return 1;
}

static int ModQuotedIdentifier(const ModLine &line, size_t *at, char *out)
{
    return ModQuoted(line, at, out, kModIdMaxLength) && ModIdentifierText(out);
}

static int ModEquals(const ModLine &line, size_t *at)
{
    // Spaces are allowed on both sides of '='; on success *at rests on the first non-space after
    // it.
    ModSkipSpace(line, at);
    if (*at >= line.length || line.text[*at] != '=') {
        return 0;
    }
    (*at)++;
    ModSkipSpace(line, at);
    return 1;
}

static int ModHasPrefixSuffix(const char *path, const char *prefix, const char *suffix, size_t minimum)
{
    size_t length = strlen(path);
    size_t prefixLength = strlen(prefix);
    size_t suffixLength = strlen(suffix);
    // "meshes/a.rmesh" (14 long) passes, while "meshes/.rmesh" (13) fails both the minimum and the
    // length test. Requiring length > prefix + suffix also stops the prefix and suffix from
    // overlapping.
    return length >= minimum && length > prefixLength + suffixLength && memcmp(path, prefix, prefixLength) == 0 &&
           memcmp(path + length - suffixLength, suffix, suffixLength) == 0;
}

// The seen flags live for the whole parse, so id, schema_version and requires may each appear once
// in the file, even across repeated [mod] headers.
struct ModParseState {
    ModManifest *manifest;
    ModManifestSection section;
    int seenId;
    int seenSchema;
    int seenRequires;
};

// Accepts a bracketed list of quoted identifiers such as ["base", "ui.core"]. Spaces are allowed,
// and so is a trailing comma before ']'. "[]" gives no requirements, while "[,]" is refused.
static int32_t ModParseRequires(const ModLine &line, size_t at, ModManifest *manifest)
{
    if (at >= line.length || line.text[at] != '[') {
        return kModManifestInvalid;
    }
    at++;
    for (;;) {
        ModSkipSpace(line, &at);
        if (at < line.length && line.text[at] == ']') {
            at++;
            break;
        }
        if (manifest->requireCount >= kModRequireMax) {
            return kModManifestInvalid;
        }
        // The identifier is parsed straight into the next free slot, and requireCount grows only
        // after the duplicate check against the earlier slots.
        char *slot = manifest->requiredIds[manifest->requireCount];
        if (!ModQuotedIdentifier(line, &at, slot)) {
            return kModManifestInvalid;
        }
        for (uint64_t i = 0; i < manifest->requireCount; i++) {
            if (strcmp(manifest->requiredIds[i], slot) == 0) {
                return kModManifestInvalid;
            }
        }
        manifest->requireCount++;
        ModSkipSpace(line, &at);
        // After each item only ',' or ']' may follow; a ']' is consumed at the top of the next
        // pass.
        if (at < line.length && line.text[at] == ',') {
            at++;
        } else if (!(at < line.length && line.text[at] == ']')) {
            return kModManifestInvalid;
        }
    }
    return ModLineRestEmpty(line, at) ? kModManifestOk : kModManifestInvalid;
}

static int32_t ModParseSchema(const ModLine &line, size_t at, ModManifest *manifest)
{
    uint32_t value = 0;
    size_t digits = 0;
    // Only unsigned decimal digits are read, so leading zeros pass ("01" is 1) but a sign does
    // not.
    while (at < line.length && line.text[at] >= '0' && line.text[at] <= '9') {
        uint32_t digit = (uint32_t)(line.text[at] - '0');
        // Keeps value * 10 + digit within UINT32_MAX. From 429496729, digit 5 gives exactly
        // 4294967295, while digit 6 fails because (4294967295 - 6) / 10 is 429496728.
        if (value > (UINT32_MAX - digit) / 10) {
            return kModManifestInvalid;
        }
        value = value * 10 + digit;
        at++;
        digits++;
    }
    if (digits == 0 || !ModLineRestEmpty(line, at)) {
        return kModManifestInvalid;
    }
    // A well-formed number other than 1 yields its own unsupported-schema code rather than
    // invalid, which ModManifestErrorString reports separately.
    if (value != 1) {
        return kModManifestUnsupportedSchema;
    }
    manifest->schemaVersion = value;
    return kModManifestOk;
}

static int ModKeyword(const ModLine &line, const char *word)
{
    size_t length = strlen(word);
    // The line is trimmed, so line.length > length keeps text[length] in range. The keyword must
    // be followed by a space or '=', so "id=..." matches but "identity = ..." does not.
    return line.length > length && memcmp(line.text, word, length) == 0 &&
           (ModSpace(line.text[length]) || line.text[length] == '=');
}

static int32_t ModParseModLine(const ModLine &line, ModParseState *state)
{
    ModManifest *manifest = state->manifest;
    const char *key = nullptr;
    int *seen = nullptr;
    if (ModKeyword(line, "requires")) {
        key = "requires";
        seen = &state->seenRequires;
    } else if (ModKeyword(line, "schema_version")) {
        key = "schema_version";
        seen = &state->seenSchema;
    } else if (ModKeyword(line, "id")) {
        key = "id";
        seen = &state->seenId;
    } else {
        return kModManifestOk; // other keys of [mod] are not ours
    }
    // The flag is set before the value is checked, but any refused value fails the whole parse
    // anyway.
    if (*seen) {
        return kModManifestInvalid;
    }
    *seen = 1;
    size_t at = strlen(key);
    if (!ModEquals(line, &at)) {
        return kModManifestInvalid;
    }
    // The three keys begin with distinct letters, so the first letter selects the parser; "id"
    // falls through to the last case.
    if (key[0] == 'r') {
        return ModParseRequires(line, at, manifest);
    }
    if (key[0] == 's') {
        return ModParseSchema(line, at, manifest);
    }
    if (!ModQuotedIdentifier(line, &at, manifest->id) || !ModLineRestEmpty(line, at)) {
        return kModManifestInvalid;
    }
    return kModManifestOk;
}

// A table row is "key" = "value" with a quoted identifier as key. In [materials] the value is
// property text that must parse onto a default RenderMaterial. That material only checks the text
// and is then dropped; the raw text is what gets stored. Other sections take a relative file path.
static int32_t ModParseEntry(const ModLine &line, ModParseState *state)
{
    ModManifest *manifest = state->manifest;
    char key[kModKeySize];
    size_t at = 0;
    if (!ModQuoted(line, &at, key, kModKeyMaxLength) || !ModIdentifierText(key) || !ModEquals(line, &at)) {
        return kModManifestInvalid;
    }
    if (state->section == kSectionMaterials) {
        char properties[kModPropertiesSize];
        if (!ModQuoted(line, &at, properties, kModPropertiesMaxLength) || !ModLineRestEmpty(line, at)) {
            return kModManifestInvalid;
        }
        RenderMaterial material;
        RenderMaterialDefault(&material);
        if (!RenderMaterialParseProperties(properties, strlen(properties), &material) ||
            manifest->materialCount >= kModMaterialMax) {
            return kModManifestInvalid;
        }
        ModManifestMaterialEntry *entry = &manifest->materials[manifest->materialCount++];
        // The local buffers have the same sizes as the entry fields, so each copy moves a whole
        // field, terminator included.
        memcpy(entry->key, key, sizeof(key));
        memcpy(entry->properties, properties, sizeof(properties));
        return kModManifestOk;
    }
    char path[kModPathSize];
    if (!ModQuoted(line, &at, path, kModPathMaxLength) || !ModLineRestEmpty(line, at) ||
        !AssetPathIsRelativeFile(path, strlen(path))) {
        return kModManifestInvalid;
    }
    // Textures are the default table and take any relative file path. Meshes and audio switch in
    // their own table, counter and capacity. They also require the path to sit under meshes/ with
    // .rmesh, or under audio/ with .wav.
    ModManifestPathEntry *table = manifest->textures;
    uint64_t *count = &manifest->textureCount;
    uint64_t capacity = kModTextureMax;
    if (state->section == kSectionMeshes) {
        if (!ModHasPrefixSuffix(path, "meshes/", ".rmesh", kModMeshPathMin)) {
            return kModManifestInvalid;
        }
        table = manifest->meshes;
        count = &manifest->meshCount;
        capacity = kModMeshMax;
    } else if (state->section == kSectionAudio) {
        if (!ModHasPrefixSuffix(path, "audio/", ".wav", kModAudioPathMin)) {
            return kModManifestInvalid;
        }
        table = manifest->audio;
        count = &manifest->audioCount;
        capacity = kModAudioMax;
    }
    // A full table refuses the line, which fails the whole manifest instead of dropping the entry.
    if (*count >= capacity) {
        return kModManifestInvalid;
    }
    ModManifestPathEntry *entry = &table[(*count)++];
    memcpy(entry->key, key, sizeof(key));
    memcpy(entry->path, path, sizeof(path));
    return kModManifestOk;
}

static int ModLineIs(const ModLine &line, const char *text)
{
    size_t length = strlen(text);
    return line.length == length && memcmp(line.text, text, length) == 0;
}

static int32_t ModParseLine(ModLine line, ModParseState *state)
{
    while (line.length > 0 && ModSpace(line.text[0])) {
        line.text++;
        line.length--;
    }
    while (line.length > 0 && ModSpace(line.text[line.length - 1])) {
        line.length--;
    }
    // Only a line that starts with '#' after trimming is a comment; a '#' after a value is handled
    // by ModLineRestEmpty.
    if (line.length == 0 || line.text[0] == '#') {
        return kModManifestOk;
    }
    if (line.text[0] == '[') {
        static const struct {
            const char *header;
            ModManifestSection section;
        } kHeaders[] = {{"[mod]", kSectionMod},
                        {"[textures]", kSectionTextures},
                        {"[materials]", kSectionMaterials},
                        {"[meshes]", kSectionMeshes},
                        {"[audio]", kSectionAudio}};
        // The section is reset before matching, so a header must equal one of these exactly after
        // trimming. "[ mod ]" or "[mod] # note" leaves kSectionNone, and lines are ignored until
        // the next known header.
        state->section = kSectionNone;
        for (const auto &header : kHeaders) {
            if (ModLineIs(line, header.header)) {
                state->section = header.section;
            }
        }
        return kModManifestOk;
    }
    switch (state->section) {
    case kSectionNone:
        return kModManifestOk;
    case kSectionMod:
        return ModParseModLine(line, state);
    default:
        return ModParseEntry(line, state);
    }
}

int ModManifestParse(const char *text, size_t length, ModManifest *manifest)
{
    if (manifest == nullptr) {
        return 0;
    }
    // The record starts zeroed, so counts are 0 and the id is empty. schemaVersion defaults to 1,
    // so a file without schema_version is accepted, and empty text parses as a manifest with no
    // entries.
    memset(manifest, 0, sizeof(*manifest));
    manifest->schemaVersion = 1;
    int32_t error = kModManifestOk;
    uint64_t lineNumber = 0;
    if (text == nullptr) {
        error = kModManifestInvalid;
    } else {
        ModParseState state = {manifest, kSectionNone, 0, 0, 0};
        size_t at = 0;
        while (at < length && error == kModManifestOk) {
            size_t start = at;
            // A line ends at "\n", "\r" or "\r\n", with the pair taken as one break. "a\r\nb"
            // gives lines "a" and "b", numbered 1 and 2.
            while (at < length && text[at] != '\n' && text[at] != '\r') {
                at++;
            }
            ModLine line = {text + start, at - start};
            lineNumber++;
            if (at < length && text[at] == '\r' && at + 1 < length && text[at + 1] == '\n') {
                at++;
            }
            if (at < length) {
                at++;
            }
            // The length limit applies before trimming, so leading and trailing spaces count
            // toward it. A NUL inside a line is refused.
            if (line.length > kModManifestLineMax || memchr(line.text, '\0', line.length) != nullptr) {
                error = kModManifestInvalid;
            } else {
                error = ModParseLine(line, &state);
            }
        }
    }
    // The partial record is cleared, so nothing parsed before the bad line stays visible.
    // schemaVersion drops to 0, and ModManifestUsable then refuses the record. errorLine is the
    // failing line, or 0 for null text.
    if (error != kModManifestOk) {
        memset(manifest, 0, sizeof(*manifest));
        manifest->errorCode = error;
        manifest->errorLine = lineNumber;
        return 0;
    }
    return 1;
}

int ModManifestUsable(const ModManifest *manifest)
{
    // The count bounds keep every later table scan inside the fixed arrays, whatever the record
    // holds.
    return manifest != nullptr && manifest->errorCode == kModManifestOk && manifest->schemaVersion == 1 &&
           manifest->requireCount <= kModRequireMax && manifest->textureCount <= kModTextureMax &&
           manifest->materialCount <= kModMaterialMax && manifest->meshCount <= kModMeshMax &&
           manifest->audioCount <= kModAudioMax;
}

static int ModTerminated(const char *field, size_t size)
{
    // A NUL inside the field means strcmp and any returned pointer stay within it.
    return memchr(field, '\0', size) != nullptr;
}

// Index of the last entry whose key is id: -1 none, -2 an unterminated
// entry met on the way.
static int64_t ModFindPath(const ModManifestPathEntry *table, uint64_t count, const char *id)
{
    // Scans from the last entry down. With "stone" at indexes 2 and 5, it returns 5. An
    // unterminated entry met on the way stops the scan with -2, even if an earlier entry would
    // match.
    for (uint64_t i = count; i > 0; i--) {
        const ModManifestPathEntry &entry = table[i - 1];
        if (!ModTerminated(entry.key, sizeof(entry.key)) || !ModTerminated(entry.path, sizeof(entry.path))) {
            return -2;
        }
        if (strcmp(entry.key, id) == 0) {
            return (int64_t)(i - 1);
        }
    }
    return -1;
}

static int64_t ModFindMaterial(const ModManifest *manifest, const char *id)
{
    for (uint64_t i = manifest->materialCount; i > 0; i--) {
        const ModManifestMaterialEntry &entry = manifest->materials[i - 1];
        if (!ModTerminated(entry.key, sizeof(entry.key)) ||
            !ModTerminated(entry.properties, sizeof(entry.properties))) {
            return -2;
        }
        if (strcmp(entry.key, id) == 0) {
            return (int64_t)(i - 1);
        }
    }
    return -1;
}

const char *ModManifestFindTexture(const ModManifest *manifest, const char *id)
{
    if (!ModManifestUsable(manifest) || id == nullptr || manifest->textureCount == 0) {
        return nullptr;
    }
    int64_t found = ModFindPath(manifest->textures, manifest->textureCount, id);
    return found >= 0 ? manifest->textures[found].path : nullptr;
}

const char *ModManifestFindMesh(const ModManifest *manifest, const char *id)
{
    if (!ModManifestUsable(manifest) || id == nullptr || manifest->meshCount == 0) {
        return nullptr;
    }
    int64_t found = ModFindPath(manifest->meshes, manifest->meshCount, id);
    return found >= 0 ? manifest->meshes[found].path : nullptr;
}

const char *ModManifestFindMaterialProperties(const ModManifest *manifest, const char *id)
{
    if (!ModManifestUsable(manifest) || id == nullptr || manifest->materialCount == 0) {
        return nullptr;
    }
    int64_t found = ModFindMaterial(manifest, id);
    return found >= 0 ? manifest->materials[found].properties : nullptr;
}

const char *ModManifestFindAudio(const ModManifest *manifest, const char *id)
{
    // Audio lookup checks the error code, the schema and audioCount itself instead of calling
    // ModManifestUsable, so the other counts are not examined here.
    if (manifest == nullptr || id == nullptr || manifest->errorCode != kModManifestOk ||
        manifest->schemaVersion != 1 || manifest->audioCount > kModAudioMax) {
        return nullptr;
    }
    int64_t found = ModFindPath(manifest->audio, manifest->audioCount, id);
    return found >= 0 ? manifest->audio[found].path : nullptr;
}

// The exact id first, then the fallback; -2 when a scan met an
// unterminated entry.
template <typename Find> static int64_t ModFindWithFallback(Find find, const char *id, const char *fallbackId)
{
    // A null id goes straight to the fallback. The fallback is tried only after -1, not after -2,
    // so a corrupt table is reported rather than hidden by the fallback.
    int64_t found = id != nullptr ? find(id) : -1;
    if (found == -1 && fallbackId != nullptr) {
        found = find(fallbackId);
    }
    return found;
}

ModManifestMatch *ModManifestResolve(ModManifestMatch *match, const ModManifest *manifest, const char *id,
                                     const char *fallbackId, uint32_t kinds)
{
    if (match == nullptr) {
        return nullptr;
    }
    *match = ModManifestMatch{};
    // kinds above 7 sets bits outside the three kinds and leaves the match all null. A kind whose
    // table is empty stays null without a search.
    if (kinds > 7 || !ModManifestUsable(manifest)) {
        return match;
    }
    // Results gather in a local and are copied out only at the end. A -2 in any table therefore
    // leaves *match all null: with kinds 3, a found texture and a corrupt material table return no
    // texture either.
    ModManifestMatch found = {};
    if ((kinds & kModKindTexture) && manifest->textureCount > 0) {
        int64_t i = ModFindWithFallback(
            [&](const char *key) { return ModFindPath(manifest->textures, manifest->textureCount, key); }, id,
            fallbackId);
        if (i == -2) {
            return match;
        }
        found.texture = i >= 0 ? &manifest->textures[i] : nullptr;
    }
    if ((kinds & kModKindMaterial) && manifest->materialCount > 0) {
        int64_t i = ModFindWithFallback([&](const char *key) { return ModFindMaterial(manifest, key); }, id,
                                        fallbackId);
        if (i == -2) {
            return match;
        }
        found.material = i >= 0 ? &manifest->materials[i] : nullptr;
    }
    if ((kinds & kModKindMesh) && manifest->meshCount > 0) {
        int64_t i = ModFindWithFallback(
            [&](const char *key) { return ModFindPath(manifest->meshes, manifest->meshCount, key); }, id,
            fallbackId);
        if (i == -2) {
            return match;
        }
        found.mesh = i >= 0 ? &manifest->meshes[i] : nullptr;
    }
    *match = found;
    return match;
}

const char *ModManifestErrorString(int32_t code)
{
    if (code == kModManifestOk) {
        return "no error";
    }
    if (code == kModManifestUnsupportedSchema) {
        return "unsupported mod schema_version (supported: 1)";
    }
    // Any code other than the two named ones, including unknown values, gets the generic message.
    return "invalid mod manifest";
}
