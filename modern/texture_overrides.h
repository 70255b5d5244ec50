// Texture override files of a mod, each read and decoded on a worker
// thread, so that no decode holds the frame: the frame asks, draws the
// source's texture meanwhile, and takes the result once it has been handed
// over. The worker fits the image to the texture cache's largest side and
// builds its upload chain, so the frame only uploads; the table keeps the
// chain alone (its level 0 gives the image back, see
// TextureOverrideCopyImage). Decoded chains are memory waiting for an
// upload: they count against kTextureOverrideDecodedBudget, and once a
// chain is on the GPU its bytes are released; the file is decoded again
// only when its texture must be made again (after a device change). The
// table and the hand-over belong to the main thread; the worker only reads
// files, decodes and builds chains.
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

enum : uint64_t {
    // Decoded bytes held for uploads: the worker waits for room before
    // decoding a file that would pass it (a file alone always goes). One
    // 4,096-a-side chain is 85 MiB.
    kTextureOverrideDecodedBudget = 128ull * 1024 * 1024,
};

// The decode of root/path for this generation (any other generation drops
// the table first, abandoning what is pending). The first request queues
// it. Ready: *chain is the file's chain record, the same pointer for every
// request of the generation; its bytes are the table's until released
// (then null). *image (when image is not null) is the fitted image only
// when there was no memory for the chain (the record's bytes are null
// then too), else null.
int32_t TextureOverrideRequest(uint64_t generation, const char *root, const char *path, const RgbaImage **image,
                               const TextureUploadChain **chain);
// Hands finished decodes over (a refusal logs its line here) and returns
// how many answers changed since start (hand-overs and files queued again):
// a moved count says some request may have a new answer.
uint64_t TextureOverrideRevision(void);
// 1 the first time a ready chain is taken in its generation (its line is
// said then).
int32_t TextureOverrideFirstUse(const TextureUploadChain *chain);
// The image a ready chain was built from, in a new allocation (freed by
// the caller): level 0 with its colour divided by alpha again, rounded so
// that premultiplying it gives level 0 back texel for texel. 0 when the
// bytes were released or allocate fails.
int32_t TextureOverrideCopyImage(const TextureUploadChain *chain, void *(*allocate)(size_t), RgbaImage *image);
// A chain being uploaded over frames is pinned: no trim releases it.
void TextureOverridePin(const TextureUploadChain *chain, int32_t pinned);
// The chain is on the GPU: its bytes are freed (the record stays, ready).
void TextureOverrideRelease(const TextureUploadChain *chain);
// A released chain's file queued to be decoded again (pending until it is
// handed over); 0 when the chain is not a released one of this table.
int32_t TextureOverrideDecodeAgain(const TextureUploadChain *chain);
// While the worker waits for room, releases the unpinned ready chains,
// oldest first, until its file fits: an override nobody uploaded is
// decoded again when asked for, instead of holding the budget for good.
void TextureOverrideTrim(void);
// The decoded bytes the table holds (or has reserved for a decode).
uint64_t TextureOverrideHeldBytes(void);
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
