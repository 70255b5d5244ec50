// The override table and its worker. A job's inputs are fixed when it is
// made; the worker writes its result (chain, or image without memory for
// one) while the job is running and nobody else looks at it; the stage,
// the abandoned flag and the held bytes change under the lock, and the
// main thread reads a result only after it saw the job done under that
// lock. An abandoned job still running is freed by the worker. A job
// decoded again goes through the same stages; the main thread never
// queues one whose bytes it still reads (pinned or not released).
#include "modern/texture_overrides.h"

#include "data/mod_file_policy.h"
#include "modern/modern_png.h"
#include "modern/native_textures.h"

#include <SDL3/SDL_atomic.h>
#include <SDL3/SDL_mutex.h>
#include <SDL3/SDL_thread.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum : uint32_t {
    kTextureOverrideFiles = 512, // a manifest names at most this many textures
    kTextureOverrideRootMax = 1024,
    kTextureOverridePathMax = 512,
};
static_assert(kModSnapshotFileMax == 128 * 1024 * 1024, "the refusal below names the cap");
static_assert((uint32_t)kModernPngTextureLimit == (uint32_t)kTextureLargestSide,
              "an override is never decoded only to be halved");

enum TextureOverrideStage : int32_t {
    kStageQueued,
    kStageRunning,
    kStageDone,
};

struct TextureOverrideJob {
    char root[kTextureOverrideRootMax];
    char path[kTextureOverridePathMax];
    TextureOverrideJob *next; // the queue, under the lock
    int32_t stage;            // under the lock
    int32_t abandoned;        // under the lock
    int32_t handed;           // main thread only
    int32_t released;         // main thread only: the bytes went with an upload (or a trim)
    int32_t pinned;           // main thread only
    int32_t used;             // main thread only: its line was said
    uint64_t held;            // under the lock: bytes reserved for or held by the result
    int32_t state;            // the result: written while running, read once done
    RgbaImage image;          // only when there was no memory for the chain
    TextureUploadChain chain;
    char reason[kModernPngReasonMax];
};

static TextureOverrideJob *s_table[kTextureOverrideFiles]; // main thread only
static uint32_t s_count;
static uint64_t s_generation;
static int32_t s_haveGeneration;
static uint64_t s_revision; // hand-overs since start
static int s_seen;          // the finished count at the last hand-over
static int32_t s_synchronous;
static TextureOverrideDecoder s_decode = ModernPngDecodeMemory; // set before any job is queued

static SDL_Mutex *s_lock;
static SDL_Condition *s_wake; // a job was queued, or stop
static SDL_Condition *s_idle; // a job finished, or the worker waits for room
static SDL_Condition *s_room; // held bytes were freed, or a job was abandoned
static SDL_Thread *s_worker;
static TextureOverrideJob *s_queueHead, *s_queueTail; // under the lock
static int32_t s_busy;                                // under the lock: jobs taken and not done
static int32_t s_stop;                                // under the lock
static uint64_t s_held;                               // under the lock when there is one: the jobs' held bytes
static uint64_t s_roomWanted;                         // under the lock: what the waiting worker needs, else 0
static SDL_AtomicInt s_finished;

void TextureOverrideSynchronousForTests(int32_t synchronous)
{
    s_synchronous = synchronous;
}

void TextureOverrideDecoderForTests(TextureOverrideDecoder decoder)
{
    s_decode = decoder != nullptr ? decoder : ModernPngDecodeMemory;
}

static const char *OpenRefusal(int32_t opened, int error)
{
    if (opened == kModOpenTooLarge) {
        return "the file is over 128 MiB";
    }
    if (opened == kModOpenRefused && error == ELOOP) {
        return "the path is a link";
    }
    if (opened == kModOpenRefused && error == EINVAL) {
        return "not a regular file";
    }
    return "the file cannot be read";
}

// The fitted image's upload chain: every pixel-sized step of an upload but
// the copy to the device, done here rather than on the frame's thread. The
// chain alone is kept (the image can be had back from its level 0);
// without memory for it the image is kept instead, and the frame builds
// the chain then, as for any other texture.
static void BuildChain(TextureOverrideJob *job)
{
    if (TextureFitUploadChainRGBA8(&job->image, &job->chain)) {
        free(job->image.pixels);
        job->image = {};
    }
}

// The chain's bytes of a width x height file once fitted: what its decode
// will hold until the upload.
static uint64_t ChainBytes(uint32_t width, uint32_t height)
{
    while (width > kTextureLargestSide || height > kTextureLargestSide) {
        width = SDL_max(width / 2, 1u);
        height = SDL_max(height / 2, 1u);
    }
    return TextureMipChainSizeRGBA8(width, height, TextureUploadLevelCount(width, height));
}

static void Lock(void)
{
    if (s_lock != nullptr) {
        SDL_LockMutex(s_lock);
    }
}

static void Unlock(void)
{
    if (s_lock != nullptr) {
        SDL_UnlockMutex(s_lock);
    }
}

// Reserves the decode's bytes against the budget. The worker (onWorker)
// first waits until they fit or nothing else is held; 0 when the job was
// abandoned or the worker stops meanwhile. Work done on the main thread
// never waits: the frames that free room run there.
static int32_t Reserve(TextureOverrideJob *job, uint64_t bytes, int32_t onWorker)
{
    Lock();
    while (onWorker && !s_stop && !job->abandoned && s_held != 0 && s_held + bytes > kTextureOverrideDecodedBudget) {
        s_roomWanted = bytes;
        SDL_BroadcastCondition(s_idle);
        SDL_WaitCondition(s_room, s_lock);
    }
    s_roomWanted = 0;
    const int32_t go = !onWorker || (!job->abandoned && !s_stop);
    if (go) {
        s_held += bytes;
        job->held = bytes;
    }
    Unlock();
    return go;
}

// Frees the job's result and gives its bytes back (under the lock when
// there is one).
static void FreeResult(TextureOverrideJob *job)
{
    free(job->image.pixels);
    job->image = {};
    free((void *)job->chain.bytes);
    job->chain.bytes = nullptr;
    s_held -= job->held;
    job->held = 0;
    s_roomWanted = 0; // the waiting worker looks again, and says so if it still waits
    if (s_room != nullptr) {
        SDL_BroadcastCondition(s_room);
    }
}

// Reads the file, checks the header's sides before any pixel is decoded,
// waits for room in the budget, then decodes and builds the chain; the
// job's result says how it went.
static void Work(TextureOverrideJob *job, int32_t onWorker)
{
    job->state = kTextureOverrideFailed;
    char *bytes = nullptr;
    uint64_t size = 0;
    errno = 0;
    const int32_t opened = ModFileReadBelow(job->root, job->path, kModSnapshotFileMax, &bytes, &size);
    if (opened != kModOpenOk) {
        snprintf(job->reason, sizeof(job->reason), "%s", OpenRefusal(opened, errno));
        return;
    }
    const uint8_t *png = (const uint8_t *)bytes;
    uint32_t width = 0, height = 0;
    if (!ModernPngReadSize(png, (size_t)size, &width, &height)) {
        snprintf(job->reason, sizeof(job->reason), "%s", kModernPngBadHeader);
    } else if (width == 0 || height == 0) {
        snprintf(job->reason, sizeof(job->reason), "%s", kModernPngBadSize);
    } else if (width > kModernPngTextureLimit || height > kModernPngTextureLimit) {
        snprintf(job->reason, sizeof(job->reason), "the image is %ux%u, larger than %u a side", width, height,
                 (uint32_t)kModernPngTextureLimit);
    } else if (!Reserve(job, ChainBytes(width, height), onWorker)) {
        snprintf(job->reason, sizeof(job->reason), "%s", "abandoned");
    } else if (s_decode(png, (size_t)size, kModernPngTextureLimit, &job->image, job->reason, sizeof(job->reason))) {
        // The file's bytes go before the chain is built: they are not
        // needed any more, and the build is the decode's largest moment.
        free(bytes);
        bytes = nullptr;
        job->state = kTextureOverrideReady;
        BuildChain(job);
    }
    free(bytes);
    // What is held in the end: the chain, the image kept without one, or
    // nothing after a failure.
    const uint64_t kept = job->state != kTextureOverrideReady ? 0
                          : job->chain.bytes != nullptr    ? job->chain.size
                                                           : job->image.size;
    if (kept != job->held) {
        Lock();
        s_held = s_held - job->held + kept;
        job->held = kept;
        if (s_room != nullptr) {
            SDL_BroadcastCondition(s_room);
        }
        Unlock();
    }
}

// Under the lock when there is one.
static void FreeJob(TextureOverrideJob *job)
{
    FreeResult(job);
    free(job);
}

// Main thread, for a job seen done.
static void HandOver(TextureOverrideJob *job)
{
    job->handed = 1;
    s_revision++;
    if (job->state == kTextureOverrideFailed) {
        fprintf(stderr, "zorv-port: cannot load texture override %s/%s: %s\n", job->root, job->path, job->reason);
    }
}

static int WorkerLoop(void *)
{
    SDL_LockMutex(s_lock);
    for (;;) {
        while (!s_stop && s_queueHead == nullptr) {
            SDL_WaitCondition(s_wake, s_lock);
        }
        if (s_queueHead == nullptr) {
            break;
        }
        TextureOverrideJob *job = s_queueHead;
        s_queueHead = job->next;
        s_queueTail = s_queueHead != nullptr ? s_queueTail : nullptr;
        job->stage = kStageRunning;
        s_busy++;
        SDL_UnlockMutex(s_lock);
        Work(job, 1);
        SDL_LockMutex(s_lock);
        job->stage = kStageDone;
        s_busy--;
        if (job->abandoned) {
            FreeJob(job);
        }
        SDL_AddAtomicInt(&s_finished, 1);
        SDL_BroadcastCondition(s_idle);
    }
    SDL_UnlockMutex(s_lock);
    return 0;
}

// 1 when the worker runs (started now if it was not).
static int32_t StartWorker(void)
{
    if (s_worker != nullptr) {
        return 1;
    }
    if (s_lock == nullptr) {
        s_lock = SDL_CreateMutex();
        s_wake = SDL_CreateCondition();
        s_idle = SDL_CreateCondition();
        s_room = SDL_CreateCondition();
    }
    if (s_lock == nullptr || s_wake == nullptr || s_idle == nullptr || s_room == nullptr) {
        return 0;
    }
    s_stop = 0;
    s_worker = SDL_CreateThread(WorkerLoop, "zv-texture-overrides", nullptr);
    return s_worker != nullptr;
}

// Drops every job: queued ones at once, a running one when it ends.
static void DropTable(void)
{
    Lock();
    for (uint32_t n = 0; n < s_count; n++) {
        if (s_table[n]->stage == kStageRunning) {
            s_table[n]->abandoned = 1;
        } else {
            FreeJob(s_table[n]);
        }
        s_table[n] = nullptr;
    }
    s_queueHead = s_queueTail = nullptr;
    if (s_room != nullptr) {
        SDL_BroadcastCondition(s_room); // a running job waiting for room stops waiting
    }
    Unlock();
    s_count = 0;
}

static TextureOverrideJob *Find(const char *root, const char *path)
{
    for (uint32_t n = 0; n < s_count; n++) {
        if (strcmp(s_table[n]->path, path) == 0 && strcmp(s_table[n]->root, root) == 0) {
            return s_table[n];
        }
    }
    return nullptr;
}

// Queues the job for the worker, or does it here when there is none.
static void Enqueue(TextureOverrideJob *job)
{
    job->next = nullptr;
    job->handed = 0;
    if (s_synchronous || !StartWorker()) {
        job->stage = kStageRunning;
        Work(job, 0);
        job->stage = kStageDone;
        HandOver(job);
        return;
    }
    SDL_LockMutex(s_lock);
    job->stage = kStageQueued;
    if (s_queueTail != nullptr) {
        s_queueTail->next = job;
    } else {
        s_queueHead = job;
    }
    s_queueTail = job;
    SDL_SignalCondition(s_wake);
    SDL_UnlockMutex(s_lock);
}

// A new job in the table, queued; null when the table is full or a name
// does not fit.
static TextureOverrideJob *Queue(const char *root, const char *path)
{
    if (s_count >= kTextureOverrideFiles || strlen(root) >= kTextureOverrideRootMax ||
        strlen(path) >= kTextureOverridePathMax) {
        return nullptr;
    }
    TextureOverrideJob *job = (TextureOverrideJob *)calloc(1, sizeof(TextureOverrideJob));
    if (job == nullptr) {
        return nullptr;
    }
    memcpy(job->root, root, strlen(root) + 1);
    memcpy(job->path, path, strlen(path) + 1);
    s_table[s_count++] = job;
    Enqueue(job);
    return job;
}

int32_t TextureOverrideRequest(uint64_t generation, const char *root, const char *path, const RgbaImage **image,
                               const TextureUploadChain **chain)
{
    *image = nullptr;
    if (chain != nullptr) {
        *chain = nullptr;
    }
    if (!s_haveGeneration || generation != s_generation) {
        DropTable();
        s_generation = generation;
        s_haveGeneration = 1;
    }
    TextureOverrideJob *job = Find(root, path);
    if (job == nullptr) {
        job = Queue(root, path);
    }
    if (job == nullptr) {
        return kTextureOverrideFailed;
    }
    if (!job->handed) {
        return kTextureOverridePending;
    }
    if (job->state == kTextureOverrideReady) {
        *image = job->image.pixels != nullptr ? &job->image : nullptr;
        if (chain != nullptr) {
            *chain = &job->chain;
        }
    }
    return job->state;
}

// The ready job of a chain record of this table, or null.
static TextureOverrideJob *JobOf(const TextureUploadChain *chain)
{
    for (uint32_t n = 0; n < s_count; n++) {
        if (&s_table[n]->chain == chain) {
            return s_table[n]->handed && s_table[n]->state == kTextureOverrideReady ? s_table[n] : nullptr;
        }
    }
    return nullptr;
}

int32_t TextureOverrideFirstUse(const TextureUploadChain *chain)
{
    TextureOverrideJob *job = JobOf(chain);
    if (job == nullptr || job->used) {
        return 0;
    }
    job->used = 1;
    return 1;
}

int32_t TextureOverrideCopyImage(const TextureUploadChain *chain, void *(*allocate)(size_t), RgbaImage *image)
{
    *image = {};
    const TextureOverrideJob *job = JobOf(chain);
    if (job == nullptr || chain->bytes == nullptr) {
        return 0;
    }
    const uint64_t size = (uint64_t)chain->width * chain->height * 4;
    uint8_t *pixels = (uint8_t *)allocate((size_t)size);
    if (pixels == nullptr) {
        return 0;
    }
    // Level 0 holds p = floor((v a + 127) / 255) for each colour v; the
    // smallest v giving p back is ceil((255 p - 127) / a) (0 for p = 0).
    for (uint64_t i = 0; i < size; i += 4) {
        const uint8_t *from = chain->bytes + i;
        const uint32_t a = from[3];
        for (int c = 0; c < 3; c++) {
            const uint32_t p = from[c];
            const uint32_t v = a == 0 || p == 0 ? 0 : (255 * p - 127 + a - 1) / a;
            pixels[i + c] = (uint8_t)SDL_min(v, 255u);
        }
        pixels[i + 3] = (uint8_t)a;
    }
    *image = {pixels, size, chain->width, chain->height};
    return 1;
}

void TextureOverridePin(const TextureUploadChain *chain, int32_t pinned)
{
    TextureOverrideJob *job = JobOf(chain);
    if (job != nullptr) {
        job->pinned = pinned != 0;
    }
}

// Frees a handed-over job's bytes; it stays ready, to be decoded again
// when asked for.
static void Release(TextureOverrideJob *job)
{
    Lock();
    FreeResult(job);
    Unlock();
    job->released = 1;
    job->pinned = 0;
}

void TextureOverrideRelease(const TextureUploadChain *chain)
{
    TextureOverrideJob *job = JobOf(chain);
    if (job != nullptr) {
        Release(job);
    }
}

int32_t TextureOverrideDecodeAgain(const TextureUploadChain *chain)
{
    TextureOverrideJob *job = JobOf(chain);
    if (job == nullptr || !job->released) {
        return 0;
    }
    job->released = 0;
    job->chain = TextureUploadChain{};
    s_revision++; // its answer is pending again
    Enqueue(job);
    return 1;
}

void TextureOverrideTrim(void)
{
    if (s_lock == nullptr) {
        return;
    }
    Lock();
    const uint64_t wanted = s_roomWanted;
    Unlock();
    for (uint32_t n = 0; n < s_count && wanted != 0; n++) {
        TextureOverrideJob *job = s_table[n];
        if (job->handed && job->state == kTextureOverrideReady && !job->released && !job->pinned) {
            Release(job);
            Lock();
            const int32_t fits = s_held == 0 || s_held + wanted <= kTextureOverrideDecodedBudget;
            Unlock();
            if (fits) {
                break;
            }
        }
    }
}

uint64_t TextureOverrideHeldBytes(void)
{
    Lock();
    const uint64_t held = s_held;
    Unlock();
    return held;
}

uint64_t TextureOverrideRevision(void)
{
    const int finished = SDL_GetAtomicInt(&s_finished);
    if (finished == s_seen || s_lock == nullptr) {
        return s_revision;
    }
    s_seen = finished;
    SDL_LockMutex(s_lock);
    for (uint32_t n = 0; n < s_count; n++) {
        if (s_table[n]->stage == kStageDone && !s_table[n]->handed) {
            HandOver(s_table[n]);
        }
    }
    SDL_UnlockMutex(s_lock);
    return s_revision;
}

uint64_t TextureOverrideHandedCount(void)
{
    return s_revision;
}

void TextureOverrideWaitForTests(void)
{
    if (s_lock != nullptr) {
        SDL_LockMutex(s_lock);
        while ((s_queueHead != nullptr || s_busy != 0) && s_roomWanted == 0) {
            SDL_WaitCondition(s_idle, s_lock);
        }
        SDL_UnlockMutex(s_lock);
    }
    TextureOverrideRevision();
}

void TextureOverrideShutdown(void)
{
    DropTable();
    s_haveGeneration = 0;
    if (s_worker != nullptr) {
        SDL_LockMutex(s_lock);
        s_stop = 1;
        SDL_SignalCondition(s_wake);
        SDL_UnlockMutex(s_lock);
        SDL_WaitThread(s_worker, nullptr);
        s_worker = nullptr;
    }
}
