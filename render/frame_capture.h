// Capture of each classic frame as the game drew it: the GPU packets of both
// ordering tables, the model and terrain draws with the geometry unit's
// registers, and every 3D face the drawers queued. Three snapshots rotate
// (building, published, previous) so a presenter always has two complete
// frames to read; the snapshot's bytes are also the dump format.
#pragma once

#include "game/track/visible_cells.h"
#include "tesk/src/tesk/libgte.h"

#include <stddef.h>
#include <stdint.h>

enum {
    kCaptureMaxDraws = 2048,
    kCaptureMaxTerrain = 16,
    kCaptureMaxCells = 64,
    kCaptureMaxPackets = 32768,
    kCaptureMaxFaces = 49152,
    kCaptureMaxPacketWords = 16,
    kCaptureSkyTileBytes = 56, // one textured quad per sky tile
    kCapturePacketSky = 1,     // packet flag: drawn inside a sky scope
    kCapturePacket3d = 2,      // packet flag: drawn inside a model or terrain scope
};

// Overflow counters of a snapshot, in header order.
enum CaptureOverflow {
    kCaptureOverflowDraws = 0,
    kCaptureOverflowPackets,
    kCaptureOverflowBroken, // packets over 16 words and walks ended on a bad link
    kCaptureOverflowFaces,
    kCaptureSkipped3d,      // 3D packets left out in the modern presentation
    kCaptureOverflowCount,
};

// The geometry unit's control registers 0-23, then offsets, H, DQA, DQB.
struct CaptureGeometry {
    int32_t control[24];
    int32_t offsetX, offsetY; // registers 24 and 25 >> 16
    int32_t projection;       // H
    int32_t dqa, dqb;
};

struct CaptureDraw {
    uint8_t mode;      // 0 model of a bank, 1 course model
    uint8_t mirror;
    uint8_t table;     // ordering table the current table pointer lies in
    uint8_t courseFlag;
    uint8_t depthShift;
    uint8_t zero0[3];
    int32_t modelId;
    int32_t otIndex;
    int32_t renderMode;
    uint32_t zero1;
    uint64_t modelTable; // host address, an identity only
    CaptureGeometry geometry;
    uint32_t zero2;
};

struct CaptureTerrain {
    uint16_t flags; // bit 0 mirror, bit 8 render mode word non-zero
    uint8_t depthShift;
    uint8_t zero0;
    int16_t cellCount;
    uint16_t zero1;
    TerrainCellDraw cells[kCaptureMaxCells];
    CaptureGeometry geometry;
};

struct CapturePacket {
    uint16_t bucket;
    uint8_t table;
    uint8_t wordCount;
    uint8_t flags;
    uint8_t zero;
    int16_t skyTile; // -1 outside the sky
    uint32_t words[kCaptureMaxPacketWords];
};

struct CaptureFace {
    uint8_t ownerKind;
    uint8_t primitiveType;
    uint8_t flags;     // the submission's three switches
    int8_t attribute;  // depth bias
    int16_t ownerIndex;
    int16_t cell;
    int32_t otIndex;
    int32_t depthCue;
    int32_t clut;
    int32_t page;
    GteShortVector vertices[4];
    uint32_t projected[4]; // x low, y high 16 bits
    uint8_t uv[8];
    uint8_t colours[4][4]; // r, g, b, 0
};

struct CaptureSnapshot {
    uint32_t frame;
    int32_t scene;
    int32_t timer;
    int32_t displayHeight;
    int32_t drawOriginY;
    int32_t mirror;
    GteMatrix cameraMatrix;
    int32_t camera[3];
    int32_t drawCount, terrainCount, packetCount, faceCount;
    uint32_t overflow[kCaptureOverflowCount];
    CaptureDraw draws[kCaptureMaxDraws];
    CaptureTerrain terrain[kCaptureMaxTerrain];
    CapturePacket packets[kCaptureMaxPackets];
    CaptureFace faces[kCaptureMaxFaces];
};

// Where each packet of a classic snapshot came from.
struct CaptureClassicSource {
    int32_t face;   // -1 none
    int32_t offset; // bytes from the face's first packet
    int32_t size;   // bytes of the face's packet run
};

// The snapshot is the dump format: its layout must not move.
static_assert(sizeof(CaptureGeometry) == 116 && sizeof(CaptureDraw) == 152 && sizeof(CaptureTerrain) == 1148);
static_assert(sizeof(CapturePacket) == 72 && sizeof(CaptureFace) == 96 && sizeof(CaptureClassicSource) == 12);
static_assert(offsetof(CaptureDraw, modelId) == 8 && offsetof(CaptureDraw, renderMode) == 16 &&
              offsetof(CaptureDraw, modelTable) == 24 && offsetof(CaptureDraw, geometry) == 32 &&
              offsetof(CaptureDraw, geometry) + offsetof(CaptureGeometry, offsetX) == 128 &&
              offsetof(CaptureDraw, geometry) + offsetof(CaptureGeometry, dqb) == 144);
static_assert(offsetof(CaptureTerrain, cellCount) == 4 && offsetof(CaptureTerrain, cells) == 8 &&
              offsetof(CaptureTerrain, geometry) == 1032 &&
              offsetof(CaptureTerrain, geometry) + offsetof(CaptureGeometry, offsetX) == 1128);
static_assert(offsetof(CapturePacket, flags) == 4 && offsetof(CapturePacket, skyTile) == 6 &&
              offsetof(CapturePacket, words) == 8);
static_assert(offsetof(CaptureFace, ownerIndex) == 4 && offsetof(CaptureFace, cell) == 6 &&
              offsetof(CaptureFace, otIndex) == 8 && offsetof(CaptureFace, clut) == 16 &&
              offsetof(CaptureFace, vertices) == 24 && offsetof(CaptureFace, projected) == 56 &&
              offsetof(CaptureFace, uv) == 72 && offsetof(CaptureFace, colours) == 80);
static_assert(offsetof(CaptureSnapshot, displayHeight) == 12 && offsetof(CaptureSnapshot, mirror) == 20 &&
              offsetof(CaptureSnapshot, cameraMatrix) == 24 && offsetof(CaptureSnapshot, camera) == 56 &&
              offsetof(CaptureSnapshot, drawCount) == 68 && offsetof(CaptureSnapshot, overflow) == 84);
static_assert(offsetof(CaptureSnapshot, draws) == 104 && offsetof(CaptureSnapshot, terrain) == 311400 &&
              offsetof(CaptureSnapshot, packets) == 329768 && offsetof(CaptureSnapshot, faces) == 2689064 &&
              sizeof(CaptureSnapshot) == 7407656);

// On while the modern presentation is active or a scene trace is open; the
// first call opens the trace the settings name.
int32_t CaptureActive(void);
// The port's frame hooks: begin before the scene handler runs, end after it
// (header, walk of both ordering tables, trace, rotation).
void CaptureFrameBegin(void);
void CaptureFrameEnd(void);
// Brackets around the sky's packets in the frame's ordering tables.
void CaptureSkyBegin(void);
void CaptureSkyEnd(void);

// The published and the previously published snapshot: always valid
// memory, zero before the first publications.
const CaptureSnapshot *CaptureCurrent(void);
const CaptureSnapshot *CapturePrevious(void);
// A snapshot's packet sources when it was captured in the classic
// presentation (one per packet), else null.
const CaptureClassicSource *CaptureClassicSources(const CaptureSnapshot *snapshot);
// Tests: every snapshot zeroed, the rotation reset, the trace closed and
// the settings read again on next use.
void CaptureResetForTests(void);

// One face as a 3D drawer queued it, handed to CaptureFace3D.
struct CaptureFaceInput {
    uint64_t packet;         // address of the face's first GPU packet
    int32_t ownerKind;       // 0 model, 1 course model, 2 terrain
    int32_t primitiveType;   // 0 flat, 1 textured, 2 lit, 3 lit textured
    int32_t switches[3];     // one bit each
    int32_t attribute;       // the face's signed depth bias
    int32_t otIndex;         // ordering-table entry, relative to entry 0
    int32_t depthCue;        // or -1
    int32_t cellIndex;       // -1 except for terrain faces
    const GteShortVector *vertices[4];
    const int32_t *projected; // four words, x low and y high 16 bits
    const uint8_t *uv;        // eight bytes u0 v0 .. u3 v3, or null
    int32_t clut;
    int32_t page;
    const uint8_t *colours;   // r, g, b bytes, colours four bytes apart
    int32_t colourCount;      // 1 or 4
    uint32_t textureWindow;   // subdivided course faces' window word, else 0
};

// The 3D drawers' hooks: a model or course-model scope, a terrain scope, one
// face of the open scope, and the scope's end.
void CaptureModelBegin(int32_t mode, int32_t modelId, int32_t courseFlag);
void CaptureTerrainBegin(const void *cells, int32_t count);
void CaptureFace3D(const CaptureFaceInput *face);
void CaptureSubmitEnd(void);
