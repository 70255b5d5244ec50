// Texture override files of a mod, each read and decoded at most once per
// generation on a worker thread, so that no decode holds the frame: the
// frame asks, draws the source's texture meanwhile, and takes the image
// once it has been handed over. The worker also fits the image to the
// texture cache's largest side and builds its upload chain, so the frame
// only uploads. The table and the hand-over belong to the main thread; the
// worker only reads files, decodes and builds chains.
#pragma once

#include "modern/native_textures.h"
#include "modern/rgba_image.h"

#include <stddef.h>
#include <stdint.h>

enum TextureOverrideState : int32_t {
    kTextureOverridePending = 0, // queued or being decoded
    kTextureOverrideReady = 1,
    kTextureOverrideFailed = 2, // said once, when handed over
};

// The decode of root/path for this generation (any other generation drops
// the table first, abandoning what is pending). The first request queues
// it. Ready: *image (fitted to the cache's largest side) and *chain (when
// not null; null when there was no memory to build it) are the table's
// own, valid until the generation changes.
int32_t TextureOverrideRequest(uint64_t generation, const char *root, const char *path, const RgbaImage **image,
                               const TextureUploadChain **chain);
// Hands finished decodes over (a refusal logs its line here) and returns
// how many were handed over since start: a moved count says some pending
// request is now answered.
uint64_t TextureOverrideRevision(void);
// The same count without handing anything over: what a cached answer was
// read at stays true until this moves.
uint64_t TextureOverrideHandedCount(void);
// Abandons what is pending, waits for the worker to finish the file it is
// on and stops it, and frees the table.
void TextureOverrideShutdown(void);

// Test seams. Synchronous: a request reads and decodes on the caller's
// thread and is handed over at once (fuzz targets). The decoder (null: the
// PNG decoder) runs only after the header was found within the limit. Wait:
// returns when the worker has nothing queued or running, then hands over.
typedef int (*TextureOverrideDecoder)(const uint8_t *bytes, size_t size, uint32_t limit, RgbaImage *image,
                                      char *reason, size_t reasonSize);
void TextureOverrideSynchronousForTests(int32_t synchronous);
void TextureOverrideDecoderForTests(TextureOverrideDecoder decoder);
void TextureOverrideWaitForTests(void);
