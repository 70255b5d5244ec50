// The override table and its worker. A job's inputs are fixed when it is
// made; the worker writes its result (image and chain) while the job is
// running and nobody else looks at it; the stage and the abandoned flag change under the lock,
// and the main thread reads a result only after it saw the job done under
// that lock. An abandoned job still running is freed by the worker.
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
    int32_t state;            // the result: written while running, read once done
    RgbaImage image;
    TextureUploadChain chain;
    int32_t shared; // the image is the chain's level 0 (an opaque image premultiplies to itself)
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
static SDL_Condition *s_idle; // a job finished
static SDL_Thread *s_worker;
static TextureOverrideJob *s_queueHead, *s_queueTail; // under the lock
static int32_t s_busy;                                // under the lock: jobs taken and not done
static int32_t s_stop;                                // under the lock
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

// The upload chain of a decoded image: every pixel-sized step of an upload
// but the copy to the device, done here rather than on the frame's thread.
// Without memory for it the image alone is kept (the frame builds the chain
// then, as for any other texture). An opaque image is its chain's level 0.
static void BuildChain(TextureOverrideJob *job)
{
    if (TextureFitUploadChainRGBA8(&job->image, &job->chain) && job->chain.opaque) {
        free(job->image.pixels);
        job->image.pixels = (uint8_t *)job->chain.bytes;
        job->shared = 1;
    }
}

// Reads the file, checks the header's sides before any pixel is decoded,
// then decodes and builds the chain; the job's result says how it went.
static void Work(TextureOverrideJob *job)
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
    } else if (s_decode(png, (size_t)size, kModernPngTextureLimit, &job->image, job->reason, sizeof(job->reason))) {
        job->state = kTextureOverrideReady;
        BuildChain(job);
    }
    free(bytes);
}

static void FreeJob(TextureOverrideJob *job)
{
    if (!job->shared) {
        free(job->image.pixels);
    }
    free((void *)job->chain.bytes);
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
        Work(job);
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
    }
    if (s_lock == nullptr || s_wake == nullptr || s_idle == nullptr) {
        return 0;
    }
    s_stop = 0;
    s_worker = SDL_CreateThread(WorkerLoop, "zv-texture-overrides", nullptr);
    return s_worker != nullptr;
}

// Drops every job: queued ones at once, a running one when it ends.
static void DropTable(void)
{
    if (s_lock != nullptr) {
        SDL_LockMutex(s_lock);
    }
    for (uint32_t n = 0; n < s_count; n++) {
        if (s_table[n]->stage == kStageRunning) {
            s_table[n]->abandoned = 1;
        } else {
            FreeJob(s_table[n]);
        }
        s_table[n] = nullptr;
    }
    s_queueHead = s_queueTail = nullptr;
    if (s_lock != nullptr) {
        SDL_UnlockMutex(s_lock);
    }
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

// A new job in the table, queued for the worker (or done here when there
// is none); null when the table is full or a name does not fit.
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
    if (s_synchronous || !StartWorker()) {
        Work(job);
        job->stage = kStageDone;
        HandOver(job);
        return job;
    }
    SDL_LockMutex(s_lock);
    if (s_queueTail != nullptr) {
        s_queueTail->next = job;
    } else {
        s_queueHead = job;
    }
    s_queueTail = job;
    SDL_SignalCondition(s_wake);
    SDL_UnlockMutex(s_lock);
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
        *image = &job->image;
        if (chain != nullptr && job->chain.bytes != nullptr) {
            *chain = &job->chain;
        }
    }
    return job->state;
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
        while (s_queueHead != nullptr || s_busy != 0) {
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
