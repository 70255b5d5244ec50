/*
 * Puts mod selection entries in an order where each comes after every entry it requires, or
 * reports why it cannot. ModSelectionBuildOrder checks its input, then runs a depth-first walk
 * over one shared ModOrderWalk. The walk's marks tell unvisited, in-progress and finished entries
 * apart, so a requirement met by an in-progress entry reveals a cycle. ModManifestBuildOrder turns
 * manifests into entries that require by ID, runs the same walk and maps its status into manifest
 * terms. On failure the output holds a status, the failing entry and requirement index (-1 when
 * none applies) and an empty order.
 */
#include "data/mod_manifest.h"

#include <stdio.h>
#include <string.h>

// Kept per entry during the walk; an in-progress entry lies on the current recursion path.
enum ModVisitMark : uint8_t {
    kModUnvisited = 0,
    kModInProgress = 1,
    kModDone = 2,
};

// A null string compares as an empty one, so a null field and "" are treated alike.
static int ModTextEqual(const char *a, const char *b)
{
    return strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

struct ModOrderWalk {
    const ModSelectionEntry *entries;
    uint32_t count;
    // Indexed like entries and zeroed at the start of each build, so every entry begins unvisited.
    uint8_t marks[kModSelectionMax];
    ModSelectionOrder *out;
};

// Records the failure in the caller's output and returns 0, so callers can return its result
// directly; enclosing visits then return 0 without overwriting it.
static int ModOrderFail(ModOrderWalk *walk, int32_t status, const char *message, uint32_t entry,
                        uint32_t requirement)
{
    walk->out->status = status;
    walk->out->entry = (int32_t)entry;
    walk->out->requirement = (int32_t)requirement;
    snprintf(walk->out->message, sizeof(walk->out->message), "%s", message);
    return 0;
}

// Depth-first post-order: an entry is appended after everything it requires.
static int ModOrderVisit(ModOrderWalk *walk, uint32_t index)
{
    // Marked in progress before its requirements are visited, so a requirement that leads back
    // here, including one an entry makes of itself, is reported as a cycle instead of recursing
    // forever; recursion depth stays at most count.
    const ModSelectionEntry &entry = walk->entries[index];
    walk->marks[index] = kModInProgress;
    for (uint32_t r = 0; r < entry.requirementCount; r++) {
        const ModSelectionRequirement &requirement = entry.requirements[r];
        int64_t match = -1;
        // Every entry is a candidate, searched linearly; a requirement of kind ID compares the
        // candidate's id, any other its provides field, and only candidates in the requiring
        // entry's namespace count.
        for (uint32_t j = 0; j < walk->count; j++) {
            const ModSelectionEntry &candidate = walk->entries[j];
            const char *name = requirement.kind == kModRequireId ? candidate.id : candidate.provides;
            if (!ModTextEqual(name, requirement.id) || !ModTextEqual(candidate.nameSpace, entry.nameSpace)) {
                continue;
            }
            // A null or empty version accepts any version; otherwise the text must be equal.
            if (requirement.version != nullptr && requirement.version[0] != '\0' &&
                !ModTextEqual(candidate.version, requirement.version)) {
                continue;
            }
            // The search goes on past the first match so that two matches fail instead of one
            // winning by position.
            if (match >= 0) {
                return ModOrderFail(walk, kModSelectionMultipleProviders, "multiple matching providers", index, r);
            }
            match = j;
        }
        if (match < 0) {
            return ModOrderFail(walk, kModSelectionMissingProvider, "missing matching provider", index, r);
        }
        if (walk->marks[match] == kModInProgress) {
            return ModOrderFail(walk, kModSelectionCycle, "mod dependency cycle", index, r);
        }
        // A finished match is already in the order and is skipped. Example: A (0) requiring B (1),
        // and C (2) requiring A, give the order 1, 0, 2.
        if (walk->marks[match] == kModUnvisited && !ModOrderVisit(walk, (uint32_t)match)) {
            return 0;
        }
    }
    walk->marks[index] = kModDone;
    // Appended only after all its requirements; each entry finishes once, so count never exceeds
    // the entry count.
    walk->out->order[walk->out->count++] = index;
    return 1;
}

// Returns 1 with the full order, or 0; a null out returns 0 with nothing written.
int ModSelectionBuildOrder(const ModSelectionEntry *entries, uint32_t count, ModSelectionOrder *out)
{
    if (out == nullptr) {
        return 0;
    }
    // The output starts as a generic invalid-selection failure, so every early return below leaves
    // a status and message.
    memset(out, 0, sizeof(*out));
    out->entry = -1;
    out->requirement = -1;
    out->status = kModSelectionInvalid;
    snprintf(out->message, sizeof(out->message), "invalid mod selection");
    if (count > kModSelectionMax || (entries == nullptr && count > 0)) {
        return 0;
    }
    // Structural checks run before any walking, so the walk can read namespaces and requirement
    // arrays freely; a bad entry reports its index, a bad requirement also its own.
    for (uint32_t i = 0; i < count; i++) {
        const ModSelectionEntry &entry = entries[i];
        if (entry.nameSpace == nullptr || entry.requirementCount > kModSelectionRequireMax ||
            (entry.requirements == nullptr && entry.requirementCount > 0)) {
            out->entry = (int32_t)i;
            return 0;
        }
        for (uint32_t r = 0; r < entry.requirementCount; r++) {
            const ModSelectionRequirement &requirement = entry.requirements[r];
            if (requirement.id == nullptr || requirement.id[0] == '\0' ||
                (requirement.kind != kModRequireProvides && requirement.kind != kModRequireId)) {
                out->entry = (int32_t)i;
                out->requirement = (int32_t)r;
                return 0;
            }
        }
    }
    ModOrderWalk walk = {entries, count, {}, out};
    for (uint32_t i = 0; i < count; i++) {
        if (walk.marks[i] == kModUnvisited && !ModOrderVisit(&walk, i)) {
            // The partial order from entries finished before the failure is wiped, leaving count
            // 0.
            memset(out->order, 0, sizeof(out->order));
            out->count = 0;
            return 0;
        }
    }
    out->status = kModSelectionOk;
    out->message[0] = '\0';
    return 1;
}

// Accepts a field only when its terminator lies within the first kModIdSize bytes and each
// character before it passes ModIdentifierChar; an empty field passes only with mayBeEmpty set.
static int ModFieldIdentifier(const char *field, int mayBeEmpty)
{
    const char *end = (const char *)memchr(field, '\0', kModIdSize);
    if (end == nullptr || (end == field && !mayBeEmpty)) {
        return 0;
    }
    for (const char *p = field; p < end; p++) {
        if (!ModIdentifierChar(*p)) {
            return 0;
        }
    }
    return 1;
}

// Each manifest becomes an entry requiring each of its required IDs by ID, with the other text
// fields empty and no version, so matching comes down to exact ID text.
int ModManifestBuildOrder(const ModManifest *const *manifests, uint32_t count, ModManifestOrder *out)
{
    if (out == nullptr) {
        return 0;
    }
    memset(out, 0, sizeof(*out));
    out->status = kModOrderInvalid;
    out->manifest = -1;
    out->requirement = -1;
    if (count > kModRequireMax || (manifests == nullptr && count > 0)) {
        return 0;
    }
    // Per-manifest requirement rows live on this frame for the whole call, since the entries keep
    // pointers into them.
    ModSelectionEntry entries[kModRequireMax];
    ModSelectionRequirement requirements[kModRequireMax][kModRequireMax];
    for (uint32_t i = 0; i < count; i++) {
        const ModManifest *manifest = manifests[i];
        // Set before each check so any failure in this loop reports the manifest at fault.
        out->manifest = (int32_t)i;
        if (!ModManifestUsable(manifest) || manifest->requireCount > kModRequireMax ||
            !ModFieldIdentifier(manifest->id, count == 1)) {
            return 0;
        }
        for (uint64_t r = 0; r < manifest->requireCount; r++) {
            if (!ModFieldIdentifier(manifest->requiredIds[r], 0)) {
                out->requirement = (int32_t)r;
                return 0;
            }
        }
        // Duplicate IDs are rejected here, reporting the later index, before the walk could meet
        // them as multiple providers.
        for (uint32_t j = 0; j < i; j++) {
            if (strcmp(manifests[j]->id, manifest->id) == 0) {
                out->status = kModOrderDuplicateId;
                return 0;
            }
        }
        for (uint64_t r = 0; r < manifest->requireCount; r++) {
            requirements[i][r] = {manifest->requiredIds[r], nullptr, kModRequireId};
        }
        entries[i] = {manifest->id, "", "", "", requirements[i], (uint32_t)manifest->requireCount};
    }
    out->manifest = -1;
    ModSelectionOrder selection;
    if (!ModSelectionBuildOrder(entries, count, &selection)) {
        out->manifest = selection.entry;
        out->requirement = selection.requirement;
        // Only a cycle and a missing provider keep their own status; every other walk status
        // reports as invalid.
        out->status = selection.status == kModSelectionCycle             ? kModOrderCycle
                      : selection.status == kModSelectionMissingProvider ? kModOrderMissingRequired
                                                                         : kModOrderInvalid;
        return 0;
    }
    for (uint32_t i = 0; i < selection.count; i++) {
        out->order[i] = selection.order[i];
    }
    out->count = selection.count;
    out->status = kModOrderOk;
    return 1;
}

// Unknown codes read as an invalid selection.
const char *ModManifestOrderErrorString(int32_t status)
{
    switch (status) {
    case kModOrderOk:
        return "no error";
    case kModOrderDuplicateId:
        return "duplicate mod ID";
    case kModOrderMissingRequired:
        return "missing required mod";
    case kModOrderCycle:
        return "mod dependency cycle";
    default:
        return "invalid mod selection";
    }
}
