#include "data/disc_chd.h"

#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"

#include <libchdr/chd.h>

#include <mutex>
#include <stdarg.h>
#include <stdio.h>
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
    kChdCauseSize = 160,
};

// A CD of 99 minutes is 445,500 units of 2,448 bytes, about 1.1 GB: an image
// claiming more than twice that is not a CD, and its hunk map alone would
// take more memory than the whole disc is worth.
static const uint64_t kChdMaxLogicalBytes = 2ull << 30;

struct ChdCacheSlot {
    int64_t hunk;     // -1 when the slot holds none
    uint64_t lastUse; // s_chdUseClock at the last read; 0 when empty
};

// The open image. The game thread (data reads) and the audio thread (CD
// audio) share the one image and its hunk cache, so every read holds the
// lock.
static std::mutex s_chdLock;
static chd_file *s_chd;
static uint8_t *s_cacheMemory; // s_cacheSlotCount hunks of s_cacheStorage
// The cache's room, kept for the process: an open takes no memory block.
// (A fresh 313 KiB block every open was mapped and unmapped afresh under
// AddressSanitizer, most of an open's cost when a fuzzer opens images by
// the thousand.)
static uint8_t s_cacheStorage[kChdCacheBytes];
static ChdCacheSlot s_cacheSlots[kChdCacheHunks];
static uint32_t s_cacheSlotCount;
static uint64_t s_chdUseClock;
static uint64_t s_chdHunkReads;
static uint32_t s_hunkBytes;
static uint32_t s_unitBytes;
static uint32_t s_totalHunks;
static int32_t s_trackCount;
static ChdTrack s_tracks[kChdMaxTracks];
// Why the last open failed, for the disc layer's message.
static char s_chdCause[kChdCauseSize];

// An image held in memory, read by libchdr through callbacks. One image is
// open at a time, so one record serves; the bytes are the caller's.
struct ChdMemoryFile {
    const uint8_t *data;
    uint64_t size;
    uint64_t position;
};
static ChdMemoryFile s_memoryFile;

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

static void chd_set_cause(const char *text)
{
    snprintf(s_chdCause, sizeof(s_chdCause), "%s", text);
}

// Every track's units must lie in the image's hunks: metadata that claims
// more frames than were stored would read past the last hunk.
static int chd_tracks_fit(const chd_header *header, const ChdTrack *tracks, int32_t count)
{
    uint64_t units = (uint64_t)header->totalhunks * (header->hunkbytes / header->unitbytes);
    int32_t dataTrack = -1;
    for (int32_t i = 0; i < count && dataTrack < 0; i++) {
        dataTrack = tracks[i].audio ? -1 : i;
    }
    for (int32_t i = 0; i < count; i++) {
        const ChdTrack *track = &tracks[i];
        uint64_t length = (uint64_t)((int64_t)track->end - track->start);
        if ((uint64_t)track->firstUnit + length <= units) {
            continue;
        }
        int64_t held = (uint64_t)track->firstUnit >= units ? 0 : (int64_t)(units - track->firstUnit);
        char who[24];
        snprintf(who, sizeof(who), i == dataTrack ? "its data track" : "track %d", (int)i + 1);
        snprintf(s_chdCause, sizeof(s_chdCause), "the image ends at sector %lld but %s needs %lld",
                 (long long)(track->start + held), who, (long long)track->end);
        return 0;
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

// Sizes the hunk cache can hold, of a disc no larger than a CD.
static int chd_layout_supported(const chd_header *header)
{
    return header->unitbytes >= kCdSectorBytes && header->hunkbytes != 0 &&
           header->hunkbytes % header->unitbytes == 0 && header->hunkbytes <= kChdCacheBytes &&
           (uint64_t)header->totalhunks * header->hunkbytes <= kChdMaxLogicalBytes;
}

// Opens of a file report on standard error; opens of bytes in memory only
// leave their cause.
static bool s_chdReport;

static void chd_say(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void chd_say(const char *format, ...)
{
    if (!s_chdReport) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    vfprintf(stderr, format, arguments);
    va_end(arguments);
}

static int chd_refuse_layout(void)
{
    chd_say("zorv-port: unsupported CHD sector layout\n");
    chd_set_cause("unsupported CHD sector layout");
    return 0;
}

// Takes an opened image: its track layout, the hunk cache, the drive's
// virtual disc. The image is closed on failure.
static int chd_adopt(chd_file *chd)
{
    const chd_header *header = chd_get_header(chd);
    if (header == nullptr || !chd_layout_supported(header)) {
        chd_close(chd);
        return chd_refuse_layout();
    }
    uint32_t slots = kChdCacheBytes / header->hunkbytes;
    slots = slots < 1 ? 1u : slots > (uint32_t)kChdCacheHunks ? (uint32_t)kChdCacheHunks : slots;
    ChdTrack tracks[kChdMaxTracks] = {};
    int32_t count = 0;
    int32_t leadOut = 0;
    chd_set_cause("invalid or unsupported CD CHD metadata");
    if (!chd_read_tracks(chd, tracks, &count, &leadOut) || !chd_tracks_fit(header, tracks, count)) {
        chd_say("zorv-port: invalid or unsupported CD CHD metadata\n");
        chd_close(chd);
        return 0;
    }
    {
        std::lock_guard<std::mutex> hold(s_chdLock);
        s_chd = chd;
        s_cacheMemory = s_cacheStorage;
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
        chd_say("zorv-port: invalid or unsupported CD CHD metadata\n");
        ChdClose();
        return 0;
    }
    s_chdCause[0] = '\0';
    chd_say("zorv-port: CHD disc opened (%d tracks)\n", (int)count);
    return 1;
}

static void chd_refuse_open(const char *name, chd_error error)
{
    chd_say("zorv-port: cannot open CHD %s: %s\n", name, chd_error_string(error));
    snprintf(s_chdCause, sizeof(s_chdCause), "not a CHD image (%s)", chd_error_string(error));
}

int ChdOpen(const char *path)
{
    ChdClose();
    s_chdReport = true;
    if (path == nullptr || path[0] == '\0') {
        fprintf(stderr, "zorv-port: no CHD path was provided\n");
        chd_set_cause("no CHD path was provided");
        return 0;
    }
    chd_file *chd = nullptr;
    chd_error error = chd_open(path, CHD_OPEN_READ, nullptr, &chd);
    if (error != CHDERR_NONE || chd == nullptr) {
        chd_refuse_open(path, error);
        return 0;
    }
    return chd_adopt(chd);
}

static uint64_t chd_memory_size(void *file)
{
    return ((const ChdMemoryFile *)file)->size;
}

static size_t chd_memory_read(void *out, size_t size, size_t count, void *file)
{
    ChdMemoryFile *memory = (ChdMemoryFile *)file;
    if (size == 0 || memory->position >= memory->size) {
        return 0;
    }
    uint64_t whole = (memory->size - memory->position) / size;
    size_t items = whole < count ? (size_t)whole : count;
    memcpy(out, memory->data + memory->position, items * size);
    memory->position += (uint64_t)items * size;
    return items;
}

static int chd_memory_close(void *file)
{
    (void)file;
    return 0;
}

static int chd_memory_seek(void *file, int64_t offset, int whence)
{
    ChdMemoryFile *memory = (ChdMemoryFile *)file;
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (int64_t)memory->position : (int64_t)memory->size;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) {
        return -1;
    }
    if ((offset < 0 && base + offset < 0) || (offset > 0 && offset > INT64_MAX - base)) {
        return -1;
    }
    memory->position = (uint64_t)(base + offset);
    return 0;
}

static const core_file_callbacks kChdMemoryCallbacks = {chd_memory_size, chd_memory_read, chd_memory_close,
                                                        chd_memory_seek};

int ChdOpenMemory(const uint8_t *data, size_t size)
{
    ChdClose();
    s_chdReport = false;
    s_memoryFile = ChdMemoryFile{data, data != nullptr ? size : 0, 0};
    chd_file *chd = nullptr;
    chd_error error = chd_open_core_file_callbacks(&kChdMemoryCallbacks, &s_memoryFile, CHD_OPEN_READ, nullptr, &chd);
    if (error != CHDERR_NONE || chd == nullptr) {
        chd_refuse_open("(memory)", error);
        return 0;
    }
    return chd_adopt(chd);
}

const char *ChdOpenCause(void)
{
    return s_chdCause;
}

// The hunk's bytes from the cache, read into the least recently used slot
// on a miss; nullptr when it cannot be read (the slot is then left empty).
static const uint8_t *chd_cached_hunk_locked(uint32_t hunk, chd_error *error)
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
    *error = chd_read(s_chd, hunk, bytes);
    if (*error != CHDERR_NONE) {
        return nullptr;
    }
    *oldest = ChdCacheSlot{(int64_t)hunk, ++s_chdUseClock};
    return bytes;
}

int ChdReadRawSectorWhy(int32_t sector, uint8_t *buffer, const char **why)
{
    const char *ignored = nullptr;
    why = why != nullptr ? why : &ignored;
    std::lock_guard<std::mutex> hold(s_chdLock);
    if (s_chd == nullptr || buffer == nullptr) {
        *why = "no CHD image is open";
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
        *why = "it lies on no track of the CHD";
        return 0;
    }
    uint64_t unitsPerHunk = s_hunkBytes / s_unitBytes;
    uint64_t unit = (uint64_t)((int64_t)sector - track->start) + track->firstUnit;
    uint64_t hunk = unit / unitsPerHunk;
    if (hunk >= s_totalHunks) {
        *why = "it lies past the CHD's last hunk";
        return 0;
    }
    chd_error error = CHDERR_NONE;
    const uint8_t *bytes = chd_cached_hunk_locked((uint32_t)hunk, &error);
    if (bytes == nullptr) {
        *why = chd_error_string(error); // libchdr's texts are constants
        return 0;
    }
    memcpy(buffer, bytes + (unit % unitsPerHunk) * s_unitBytes, kCdSectorBytes);
    return 1;
}

int ChdReadRawSector(int32_t sector, uint8_t *buffer)
{
    return ChdReadRawSectorWhy(sector, buffer, nullptr);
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

static const ChdTrack *chd_data_track_locked(void)
{
    for (int32_t i = 0; i < s_trackCount; i++) {
        if (!s_tracks[i].audio) {
            return &s_tracks[i];
        }
    }
    return nullptr;
}

int32_t ChdDataTrackStart(void)
{
    std::lock_guard<std::mutex> hold(s_chdLock);
    const ChdTrack *track = chd_data_track_locked();
    return track != nullptr ? track->start : -1;
}

int32_t ChdDataTrackEnd(void)
{
    std::lock_guard<std::mutex> hold(s_chdLock);
    const ChdTrack *track = chd_data_track_locked();
    return track != nullptr ? track->end : -1;
}
