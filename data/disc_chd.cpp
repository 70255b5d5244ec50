#include "data/disc_chd.h"

#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"

#include <libchdr/chd.h>

#include <mutex>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    kChdMetadataSize = 256,
    kChdFirstTrackLead = 150, // a first track without a stored pregap starts at 0
    kChdTrackPadding = 4,     // CHD pads every track to a multiple of four units
    // Decompressed hunks kept: the audio thread streams a CD-DA track while
    // the game thread reads a data file and jumps between a few assets, so
    // one hunk per reader would decompress a whole hunk for nearly every
    // sector. Sixteen of chdman's 19,584-byte hunks take 306 KiB; larger
    // hunks get fewer slots so the cache stays within kChdCacheBytes (but
    // always holds one).
    kChdCacheHunks = 16,
    kChdCacheBytes = 4 << 20,
};

struct ChdCacheSlot {
    int64_t hunk;     // -1 when the slot holds none
    uint64_t lastUse; // s_chdUseClock at the last read; 0 when empty
};

// The open image. The game thread (data reads) and the audio thread (CD
// audio) share the one image and its hunk cache, so every read holds the
// lock.
static std::mutex s_chdLock;
static chd_file *s_chd;
static uint8_t *s_cacheMemory; // s_cacheSlotCount hunks
static ChdCacheSlot s_cacheSlots[kChdCacheHunks];
static uint32_t s_cacheSlotCount;
static uint64_t s_chdUseClock;
static uint64_t s_chdHunkReads;
static uint32_t s_hunkBytes;
static uint32_t s_unitBytes;
static uint32_t s_totalHunks;
static int32_t s_trackCount;
static ChdTrack s_tracks[kChdMaxTracks];

void ChdTrackLayoutInit(ChdTrackLayout *cursor)
{
    cursor->nextSector = -kChdFirstTrackLead;
    cursor->nextUnit = 0;
}

int ChdTrackLayoutAppend(ChdTrackLayout *cursor, int32_t index, int32_t number, int32_t frames, int32_t pregap,
                         int32_t postgap, int32_t pregapStored, ChdTrack *out)
{
    if (index < 0 || pregap < 0 || postgap < 0 || number != (int64_t)index + 1 || frames <= 0) {
        return 0;
    }
    int64_t lead = index == 0 ? kChdFirstTrackLead : 0;
    int64_t length = frames;
    int64_t start = 0;
    int64_t firstUnit = 0;
    int64_t storedPregap = 0;
    if (pregapStored) {
        length = (int64_t)frames - pregap;
        if (length <= 0) {
            return 0;
        }
        storedPregap = pregap;
        start = (int64_t)cursor->nextSector + pregap + lead;
        firstUnit = (int64_t)cursor->nextUnit + pregap;
    } else {
        start = (int64_t)cursor->nextSector + (index == 0 ? lead : pregap);
        firstUnit = cursor->nextUnit;
    }
    int64_t end = start + length;
    int64_t nextSector = end + postgap;
    int64_t padding = (kChdTrackPadding - (int64_t)frames % kChdTrackPadding) % kChdTrackPadding;
    // A postgap takes sectors on the disc but no units in the image: chdman
    // stores only the track's frames and their padding.
    int64_t nextUnit = (int64_t)cursor->nextUnit + storedPregap + length + padding;
    if (start < INT32_MIN || nextSector > INT32_MAX || firstUnit > UINT32_MAX || nextUnit > UINT32_MAX) {
        return 0;
    }
    out->start = (int32_t)start;
    out->end = (int32_t)end;
    out->firstUnit = (uint32_t)firstUnit;
    out->audio = 0;
    cursor->nextSector = (int32_t)nextSector;
    cursor->nextUnit = (uint32_t)nextUnit;
    return 1;
}

static void chd_close_locked(void)
{
    if (s_chd != nullptr) {
        chd_close(s_chd);
        s_chd = nullptr;
    }
    free(s_cacheMemory);
    s_cacheMemory = nullptr;
    s_cacheSlotCount = 0;
    memset(s_cacheSlots, 0, sizeof(s_cacheSlots));
    s_chdUseClock = 0;
    s_chdHunkReads = 0;
    s_hunkBytes = 0;
    s_unitBytes = 0;
    s_totalHunks = 0;
    s_trackCount = 0;
    memset(s_tracks, 0, sizeof(s_tracks));
}

void ChdClose(void)
{
    std::lock_guard<std::mutex> hold(s_chdLock);
    chd_close_locked();
}

struct ChdTrackMetadata {
    int number;
    char type[64];
    int frames;
    int pregap;
    int postgap;
    int pregapStored;
};

// 1 with the track's metadata, 0 when the list is complete, -1 on error.
static int chd_track_metadata(chd_file *chd, uint32_t index, ChdTrackMetadata *out)
{
    char text[kChdMetadataSize];
    char subtype[32];
    char pregapType[32];
    char pregapSubtype[32];
    uint32_t length = 0;
    memset(text, 0, sizeof(text));
    memset(out, 0, sizeof(*out));
    chd_error error = chd_get_metadata(chd, CDROM_TRACK_METADATA2_TAG, index, text, sizeof(text) - 1, &length,
                                       nullptr, nullptr);
    if (error == CHDERR_NONE) {
        if (sscanf(text, "TRACK:%d TYPE:%63s SUBTYPE:%31s FRAMES:%d PREGAP:%d PGTYPE:%31s PGSUB:%31s POSTGAP:%d",
                   &out->number, out->type, subtype, &out->frames, &out->pregap, pregapType, pregapSubtype,
                   &out->postgap) != 8) {
            return -1;
        }
        out->pregapStored = pregapType[0] == 'V';
        return 1;
    }
    memset(text, 0, sizeof(text));
    error = chd_get_metadata(chd, CDROM_TRACK_METADATA_TAG, index, text, sizeof(text) - 1, &length, nullptr,
                             nullptr);
    if (error == CHDERR_METADATA_NOT_FOUND) {
        return 0;
    }
    if (error != CHDERR_NONE ||
        sscanf(text, "TRACK:%d TYPE:%63s SUBTYPE:%31s FRAMES:%d", &out->number, out->type, subtype,
               &out->frames) != 4) {
        return -1;
    }
    return 1;
}

// The track list from the metadata; 0 when any of it is unusable.
static int chd_read_tracks(chd_file *chd, ChdTrack *tracks, int32_t *count, int32_t *leadOut)
{
    ChdTrackLayout cursor;
    ChdTrackLayoutInit(&cursor);
    *count = 0;
    for (uint32_t index = 0; index < kChdMaxTracks; index++) {
        ChdTrackMetadata metadata;
        int found = chd_track_metadata(chd, index, &metadata);
        if (found < 0) {
            return 0;
        }
        if (found == 0) {
            break;
        }
        int audio = strcmp(metadata.type, "AUDIO") == 0;
        if (!audio && strcmp(metadata.type, "MODE1_RAW") != 0 && strcmp(metadata.type, "MODE2_RAW") != 0) {
            return 0;
        }
        ChdTrack *track = &tracks[index];
        if (!ChdTrackLayoutAppend(&cursor, (int32_t)index, metadata.number, metadata.frames, metadata.pregap,
                                  metadata.postgap, metadata.pregapStored, track)) {
            return 0;
        }
        track->audio = audio;
        *count = (int32_t)index + 1;
    }
    *leadOut = cursor.nextSector;
    return *count > 0;
}

int ChdOpen(const char *path)
{
    ChdClose();
    if (path == nullptr || path[0] == '\0') {
        fprintf(stderr, "zorv-port: no CHD path was provided\n");
        return 0;
    }
    chd_file *chd = nullptr;
    chd_error error = chd_open(path, CHD_OPEN_READ, nullptr, &chd);
    if (error != CHDERR_NONE || chd == nullptr) {
        fprintf(stderr, "zorv-port: cannot open CHD %s: %s\n", path, chd_error_string(error));
        return 0;
    }
    const chd_header *header = chd_get_header(chd);
    if (header == nullptr || header->unitbytes < kCdSectorBytes || header->hunkbytes == 0 ||
        header->hunkbytes % header->unitbytes != 0) {
        fprintf(stderr, "zorv-port: unsupported CHD sector layout\n");
        chd_close(chd);
        return 0;
    }
    uint32_t slots = kChdCacheBytes / header->hunkbytes;
    slots = slots < 1 ? 1u : slots > (uint32_t)kChdCacheHunks ? (uint32_t)kChdCacheHunks : slots;
    uint8_t *cache = (uint8_t *)malloc((size_t)slots * header->hunkbytes);
    ChdTrack tracks[kChdMaxTracks] = {};
    int32_t count = 0;
    int32_t leadOut = 0;
    if (cache == nullptr || !chd_read_tracks(chd, tracks, &count, &leadOut)) {
        fprintf(stderr, "zorv-port: invalid or unsupported CD CHD metadata\n");
        free(cache);
        chd_close(chd);
        return 0;
    }
    {
        std::lock_guard<std::mutex> hold(s_chdLock);
        s_chd = chd;
        s_cacheMemory = cache;
        s_cacheSlotCount = slots;
        for (uint32_t i = 0; i < kChdCacheHunks; i++) {
            s_cacheSlots[i] = ChdCacheSlot{-1, 0};
        }
        s_chdUseClock = 0;
        s_chdHunkReads = 0;
        s_hunkBytes = header->hunkbytes;
        s_unitBytes = header->unitbytes;
        s_totalHunks = header->totalhunks;
        s_trackCount = count;
        memcpy(s_tracks, tracks, sizeof(s_tracks));
    }
    CdSectorBackendTrack backend[kChdMaxTracks] = {};
    for (int32_t i = 0; i < count; i++) {
        backend[i] = CdSectorBackendTrack{tracks[i].start, tracks[i].end, tracks[i].audio, tracks[i].audio};
    }
    Tesk_AudioLock();
    int installed = Tesk_CdSetSectorBackend(backend, count, leadOut, ChdReadCallback, nullptr) == 0;
    Tesk_AudioUnlock();
    if (!installed) {
        fprintf(stderr, "zorv-port: invalid or unsupported CD CHD metadata\n");
        ChdClose();
        return 0;
    }
    fprintf(stderr, "zorv-port: CHD disc opened (%d tracks)\n", (int)count);
    return 1;
}

// The hunk's bytes from the cache, read into the least recently used slot
// on a miss; nullptr when it cannot be read (the slot is then left empty).
static const uint8_t *chd_cached_hunk_locked(uint32_t hunk)
{
    ChdCacheSlot *oldest = &s_cacheSlots[0];
    for (uint32_t i = 0; i < s_cacheSlotCount; i++) {
        ChdCacheSlot *slot = &s_cacheSlots[i];
        if (slot->hunk == (int64_t)hunk) {
            slot->lastUse = ++s_chdUseClock;
            return s_cacheMemory + (size_t)i * s_hunkBytes;
        }
        if (slot->lastUse < oldest->lastUse) {
            oldest = slot;
        }
    }
    uint8_t *bytes = s_cacheMemory + (size_t)(oldest - s_cacheSlots) * s_hunkBytes;
    *oldest = ChdCacheSlot{-1, 0};
    s_chdHunkReads++;
    if (chd_read(s_chd, hunk, bytes) != CHDERR_NONE) {
        return nullptr;
    }
    *oldest = ChdCacheSlot{(int64_t)hunk, ++s_chdUseClock};
    return bytes;
}

int ChdReadRawSector(int32_t sector, uint8_t *buffer)
{
    std::lock_guard<std::mutex> hold(s_chdLock);
    if (s_chd == nullptr || buffer == nullptr) {
        return 0;
    }
    const ChdTrack *track = nullptr;
    for (int32_t i = 0; i < s_trackCount; i++) {
        if (s_tracks[i].start <= sector && sector < s_tracks[i].end) {
            track = &s_tracks[i];
            break;
        }
    }
    if (track == nullptr) {
        return 0;
    }
    uint64_t unitsPerHunk = s_hunkBytes / s_unitBytes;
    uint64_t unit = (uint64_t)((int64_t)sector - track->start) + track->firstUnit;
    uint64_t hunk = unit / unitsPerHunk;
    if (hunk >= s_totalHunks) {
        return 0;
    }
    const uint8_t *bytes = chd_cached_hunk_locked((uint32_t)hunk);
    if (bytes == nullptr) {
        return 0;
    }
    memcpy(buffer, bytes + (unit % unitsPerHunk) * s_unitBytes, kCdSectorBytes);
    return 1;
}

uint64_t ChdHunkReads(void)
{
    std::lock_guard<std::mutex> hold(s_chdLock);
    return s_chdHunkReads;
}

int ChdReadCallback(int32_t sector, uint8_t *buffer, void *user)
{
    (void)user;
    return ChdReadRawSector(sector, buffer) ? kCdSectorBytes : -1;
}

int32_t ChdDataTrackStart(void)
{
    std::lock_guard<std::mutex> hold(s_chdLock);
    for (int32_t i = 0; i < s_trackCount; i++) {
        if (!s_tracks[i].audio) {
            return s_tracks[i].start;
        }
    }
    return -1;
}
