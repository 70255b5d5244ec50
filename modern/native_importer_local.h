// The live importer's own records: one face as both passes see it, the
// face sources by kind and the two passes. Only the importer's files, its
// tests and its benchmark include this.
#pragma once

#include "modern/native_importer.h"

#include <stddef.h>
#include <stdint.h>

enum : uint32_t {
    kImporterFaceLimit = 0x3FFFFFFFu, // the scan fails when the count reaches it
    kImporterFaceMax = 715827882,     // 6F indices fit in 32 bits
    kImporterGroupLimit = 65535,      // face groups read per model
    kImporterKeySlotBits = 12,        // the key table: twice the keys
    kImporterKeySlots = 1u << kImporterKeySlotBits,
};

struct ImportFace {
    const uint8_t *vertexTable; // 8-byte records: s16 x, y, z, spare
    const uint8_t *normalTable;
    uint16_t vertices[4];
    uint16_t normals[4];
    uint8_t uv[8]; // u0 v0 .. u3 v3
    uint8_t r, g, b;
    MaterialKey key;
    uint8_t bias;
    uint8_t type;
    uint8_t flags; // terrain only
    uint8_t textured;
    uint8_t hasNormals;
};

// Called for every face with its range (model, course model or cell);
// 0 stops the visit.
typedef int32_t (*ImportFaceFn)(void *context, const ImportFace *face, uint32_t range);

// Visits every face of what is loaded for the kind, in range order; 1 with
// the range count when the whole visit ran.
int32_t ImporterVisit(uint32_t kind, ImportFaceFn fn, void *context, uint32_t *rangeCount);
// The key's window from a texture window word (nothing unless its top byte
// is 0xE2 and a mask is set).
void ImporterWindowKey(uint32_t word, MaterialKey *key);
int32_t ImporterKeysSame(const MaterialKey *a, const MaterialKey *b);
// The material word of a face with key index idx (-1 none).
uint32_t ImporterMaterialWord(uint32_t kind, const ImportFace *face, int32_t idx);

// What the scan pass found: faces, ranges and the keys (into the caller's
// array of kImporterKeyMax), with a hash table of them (key index + 1, 0
// empty) that both passes look faces up in.
struct ImportScan {
    MaterialKey *keys;
    uint32_t keyCount;
    uint32_t faces;
    uint32_t ranges;
    uint16_t slots[kImporterKeySlots];
};
// 1 when the faces are 1..kImporterFaceMax and the keys fit.
int32_t ImporterScan(uint32_t kind, ImportScan *scan);
// The image (malloc'd) the write pass fills for a scan; null on failure.
uint8_t *ImporterWrite(uint32_t kind, const ImportScan *scan, size_t *size);
// Both passes into an entry whose keys are allocated: 1 with the mesh
// adopted, 0 with the entry's mesh empty. passes counts scans.
int32_t ImporterBuild(ImportedMeshEntry *entry, uint32_t kind, uint32_t *passes);

struct TrackTextureGeneration;
// The importer's own snapshot for the current track revision: the base
// (page -1) or a variant; a decode that follows the car image rereads after
// a car image upload.
const uint16_t *ImporterTexturesAcquire(int32_t page, int32_t followCarImage);
TrackTextureGeneration *ImporterTexturesRetain(void);
void ImporterTexturesShutdown(void);
// A texel of a video-memory copy; 0 outside it.
uint16_t ImportVramTexel(const uint16_t *vram, uint32_t x, uint32_t y);
// A 256 x 256 RGBA decode of a page through a CLUT (or direct colour), the
// key's window applied when given; codes (optional) get the car paint code
// of each palette texel.
void ImportDecodePage(const uint16_t *vram, uint32_t page, uint32_t clut, const MaterialKey *window, uint8_t *rgba,
                      uint8_t *codes);
