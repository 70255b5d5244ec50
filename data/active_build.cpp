/*
 * Checks the build that "active.json" in the mods folder points to, and returns its paths only
 * when every check passes. ActiveBuildOpen reads and parses the pointer, and ActiveBuildSchema
 * checks its shape and pulls out its fields. Next, ActiveBuildFileHashes hashes the car profile
 * and the manifest, and the profile is read as a car catalog. For format 2, ActiveBuildPayload
 * then checks the hashed file list and every file it names. The first failure becomes a one-line
 * reason, which ActiveBuildRefuse copies out as the result -1.
 */
#include "data/active_build.h"

#include "data/car_catalog.h"
#include "data/mod_file_policy.h"
#include "data/mod_json.h"
#include "data/sha256.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Reasons used by more than one exit; the other reasons are written inline.
static const char kBadSchema[] = "invalid active build schema";
static const char kBadPayload[] = "active build payload is missing or damaged";

// Writes the reason only when the caller gave a buffer, cut to errorSize, and returns -1 so every
// refusal can be a single return statement.
static int32_t ActiveBuildRefuse(char *error, size_t errorSize, const char *reason)
{
    if (error != nullptr && errorSize > 0) {
        snprintf(error, errorSize, "%s", reason);
    }
    return -1;
}

// 36 characters: lowercase hex with '-' at 8, 13, 18 and 23.
static int ActiveBuildIdValid(const char *text)
{
    // The length check comes first, so the loop below never reads past the terminator; uppercase
    // hex is refused, so "A" in any digit position fails.
    if (text == nullptr || strlen(text) != 36) {
        return 0;
    }
    for (int i = 0; i < 36; i++) {
        char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return 0;
            }
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return 0;
        }
    }
    return 1;
}

// Fields taken from the pointer document; the strings belong to the parsed yyjson document and are
// only usable until ActiveBuildOpen frees it.
struct ActiveBuildPointer {
    uint64_t format;
    const char *build;
    const char *region;
    const char *fingerprint;
    const char *profileHash;
    const char *manifestHash;
    yyjson_val *payloadHash;
};

static int ActiveBuildSchema(yyjson_val *root, ActiveBuildPointer *out)
{
    // The same object check with the same member limit is applied to the root and to "source"; an
    // empty root is refused as well.
    if (!ModJsonUniqueObject(root, kActiveBuildJsonMembersMax) || yyjson_obj_size(root) == 0) {
        return 0;
    }
    yyjson_val *format = yyjson_obj_get(root, "format");
    yyjson_val *source = yyjson_obj_get(root, "source");
    // Only format 1 or 2 passes; a negative, fractional or missing value fails yyjson_is_uint or
    // the comparison.
    if (!yyjson_is_uint(format) || (yyjson_get_uint(format) != 1 && yyjson_get_uint(format) != 2) ||
        !ModJsonUniqueObject(source, kActiveBuildJsonMembersMax)) {
        return 0;
    }
    out->format = yyjson_get_uint(format);
    out->build = ModJsonString(yyjson_obj_get(root, "build"));
    out->profileHash = ModJsonString(yyjson_obj_get(root, "profileHash"));
    out->manifestHash = ModJsonString(yyjson_obj_get(root, "manifestHash"));
    out->region = ModJsonString(yyjson_obj_get(source, "region"));
    out->fingerprint = ModJsonString(yyjson_obj_get(source, "fingerprint"));
    // Kept unchecked here: format 1 never uses it, and ActiveBuildPayload checks it for format 2.
    out->payloadHash = yyjson_obj_get(root, "payloadHash");
    // The id ends up as a path component, and since only hex digits and dashes pass, it cannot
    // hold '/' or '.'.
    return ActiveBuildIdValid(out->build) && ModJsonSha256Text(out->profileHash) &&
           ModJsonSha256Text(out->manifestHash) && out->region != nullptr && out->fingerprint != nullptr;
}

// Hashes the file below the mods folder, at most limit bytes; 1 when it
// matches the expected digest. The total, when given, counts the bytes.
static int ActiveBuildFileHashes(const char *root, const char *relative, uint64_t limit, const char *expected,
                                 uint64_t *total)
{
    int fd = -1;
    uint64_t size = 0;
    if (ModFileOpenBelow(root, relative, limit, &fd, &size) != kModOpenOk) {
        return 0;
    }
    if (total != nullptr) {
        // Written as a subtraction from the cap so the running sum cannot overflow: with total at
        // the cap minus 10 and a 20-byte file, 20 > 10 refuses it.
        if (size > kActiveBuildPayloadTotalMax - *total) {
            close(fd);
            fprintf(stderr, "zorv-port: active build payload is larger than %llu MiB; refusing it\n",
                    (unsigned long long)(kActiveBuildPayloadTotalMax >> 20));
            return 0;
        }
        *total += size;
    }
    char digest[kSha256HexSize];
    // At most limit bytes are hashed, and a failed hash counts the same as a mismatch.
    int hashed = Sha256Descriptor(fd, limit, digest);
    close(fd);
    return hashed && strcmp(digest, expected) == 0;
}

static int ActiveBuildPayload(const char *root, const char *folder, const ActiveBuildPointer &pointer)
{
    // Format 2's list hash must be well-formed digest text before any file is opened.
    const char *payloadHash = ModJsonString(pointer.payloadHash);
    if (!ModJsonSha256Text(payloadHash)) {
        return 0;
    }
    char relative[kModOpenPathMax];
    // A return at or above the buffer size means the path was cut short, so it is refused rather
    // than opened shortened.
    if (snprintf(relative, sizeof(relative), "%s/files.json", folder) >= (int)sizeof(relative)) {
        return 0;
    }
    char *text = nullptr;
    uint64_t length = 0;
    if (ModFileReadBelow(root, relative, kActiveBuildFilesMax, &text, &length) != kModOpenOk) {
        return 0;
    }
    Sha256State state;
    Sha256Init(&state);
    Sha256Update(&state, text, (size_t)length);
    char digest[kSha256HexSize];
    Sha256Finish(&state, digest);
    // The list is parsed only when its own bytes hash to payloadHash; otherwise doc stays null,
    // the root lookup yields null, and ok becomes 0.
    yyjson_doc *doc = strcmp(digest, payloadHash) == 0 ? ModJsonRead(text, (size_t)length) : nullptr;
    free(text);
    yyjson_val *list = yyjson_doc_get_root(doc);
    int ok = yyjson_is_arr(list) && yyjson_arr_size(list) <= kActiveBuildFileEntriesMax;
    const char *previous = nullptr;
    uint64_t total = 0;
    size_t index = 0;
    size_t count = 0;
    yyjson_val *entry = nullptr;
    if (ok) {
        yyjson_arr_foreach(list, index, count, entry)
        {
            // Each entry must be exactly [path, hash]; an array of another size gives a null path,
            // which refuses the entry.
            const char *path = yyjson_is_arr(entry) && yyjson_arr_size(entry) == 2
                                   ? ModJsonString(yyjson_arr_get(entry, 0))
                                   : nullptr;
            const char *hash = yyjson_is_arr(entry) ? ModJsonString(yyjson_arr_get(entry, 1)) : nullptr;
            // mod.toml is refused because the manifest hash already covers it. Paths must rise
            // strictly in byte order, which also rejects duplicates: "a" followed by "a" compares
            // as 0. The total is shared across all files against kActiveBuildPayloadTotalMax.
            if (path == nullptr || !ModJsonSha256Text(hash) || ModFileClassify(path) == kModFileOther ||
                strcmp(path, "mod.toml") == 0 || (previous != nullptr && strcmp(previous, path) >= 0) ||
                snprintf(relative, sizeof(relative), "%s/%s", folder, path) >= (int)sizeof(relative) ||
                !ActiveBuildFileHashes(root, relative, kActiveBuildPayloadFileMax, hash, &total)) {
                ok = 0;
                break;
            }
            previous = path;
        }
    }
    // Freed only after the loop, because previous and path point into the document; yyjson accepts
    // a null document here.
    yyjson_doc_free(doc);
    return ok;
}

int32_t ActiveBuildOpen(const char *directory, const char *region, const char *fingerprint, ActiveBuildPaths *out,
                        char *error, size_t errorSize)
{
    // Cleared so that an accepted build, or one that has no pointer file, leaves an empty message.
    if (error != nullptr && errorSize > 0) {
        error[0] = '\0';
    }
    // No mods folder is treated like a missing pointer: 0, not a refusal.
    if (directory == nullptr || directory[0] == '\0') {
        return 0;
    }
    // sizeof counts the terminator, so the directory plus "/active.json" must fit kModOpenPathMax
    // exactly.
    if (strlen(directory) + sizeof("/active.json") > kModOpenPathMax) {
        return ActiveBuildRefuse(error, errorSize, "active build path is too long");
    }
    char *text = nullptr;
    uint64_t length = 0;
    int32_t opened = ModFileReadBelow(directory, "active.json", kActiveBuildPointerMax, &text, &length);
    // A missing pointer means play without a build, not an error.
    if (opened == kModOpenMissing) {
        return 0;
    }
    if (opened == kModOpenTooLarge) {
        return ActiveBuildRefuse(error, errorSize, "invalid active build pointer size");
    }
    if (opened != kModOpenOk) {
        return ActiveBuildRefuse(error, errorSize, "cannot read active build pointer");
    }
    yyjson_doc *doc = ModJsonRead(text, (size_t)length);
    free(text);
    if (doc == nullptr) {
        return ActiveBuildRefuse(error, errorSize, "invalid active build JSON");
    }
    // From here on every exit releases the document.
    ActiveBuildPointer pointer = {};
    const char *reason = nullptr;
    char folder[kActiveBuildPathSize] = "";
    char profile[kActiveBuildPathSize] = "";
    char relative[kActiveBuildRelativeSize] = "";
    // Each later check runs only when all earlier ones passed, so the first failure supplies the
    // reason.
    if (!ActiveBuildSchema(yyjson_doc_get_root(doc), &pointer)) {
        reason = kBadSchema;
    } else if (strcmp(pointer.region, region != nullptr ? region : "") != 0 ||
               strcmp(pointer.fingerprint, fingerprint != nullptr ? fingerprint : "") != 0) {
        reason = "active build belongs to a different disc revision";
    } else {
        // The id is already known to be exactly 36 characters, so relative is "builds/" plus the
        // id: 43 characters and the terminator, within 48.
        snprintf(relative, sizeof(relative), "builds/%.36s", pointer.build);
        // Holds relative plus "/cars.toml" or "/mod.toml"; the 16 extra bytes cover either suffix.
        char file[kActiveBuildRelativeSize + 16];
        snprintf(file, sizeof(file), "%s/cars.toml", relative);
        // folder and profile are the full paths handed back to the caller; the hash itself opens
        // the file through the mods folder and the relative name.
        if (snprintf(folder, sizeof(folder), "%s/%s", directory, relative) >= (int)sizeof(folder) ||
            snprintf(profile, sizeof(profile), "%s/cars.toml", folder) >= (int)sizeof(profile) ||
            !ActiveBuildFileHashes(directory, file, kActiveBuildProfileMax, pointer.profileHash, nullptr)) {
            reason = "active car profile is missing or damaged";
        } else if (snprintf(file, sizeof(file), "%s/mod.toml", relative) >= (int)sizeof(file) ||
                   !ActiveBuildFileHashes(directory, file, kActiveBuildManifestMax, pointer.manifestHash,
                                          nullptr)) {
            reason = "active mod manifest is missing or damaged";
        } else {
            char catalogError[kActiveBuildErrorSize];
            // A failed allocation counts as failed validation; the catalog is only used to
            // validate and is freed on every path.
            CarCatalog *catalog = (CarCatalog *)malloc(sizeof(CarCatalog));
            snprintf(file, sizeof(file), "%s/cars.toml", relative);
            if (catalog == nullptr ||
                !CarCatalogReadBelow(directory, file, catalog, catalogError, sizeof(catalogError))) {
                reason = "active car profile failed runtime validation";
            } else if (pointer.format == 2 && !ActiveBuildPayload(directory, relative, pointer)) {
                reason = kBadPayload;
            }
            free(catalog);
        }
    }
    // Freed before the reason is copied; each reason is a string literal, so it stays valid.
    yyjson_doc_free(doc);
    if (reason != nullptr) {
        return ActiveBuildRefuse(error, errorSize, reason);
    }
    // out is written only on acceptance; a null out just validates.
    if (out != nullptr) {
        snprintf(out->folder, sizeof(out->folder), "%s", folder);
        snprintf(out->carProfile, sizeof(out->carProfile), "%s", profile);
        snprintf(out->relative, sizeof(out->relative), "%s", relative);
    }
    return 1;
}
