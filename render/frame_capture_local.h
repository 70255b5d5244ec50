// The frame capture's state, shared by its files (frame, hooks, walk,
// trace); nothing outside the capture includes this.
#pragma once

#include "game/scene/frame_context.h"
#include "render/frame_capture.h"

#include <stdint.h>
#include <stdio.h>

enum {
    kCaptureSnapshotCount = 3,
    kCaptureMax3dRanges = 4096,
    kCaptureMaxSkyRanges = 2,
    kCaptureSceneRace = 12,
    kCaptureRangeBlockShift = 9, // 3D ranges: 512-byte blocks of the primitive buffer
    kCaptureRangeBlocks = (kPrimitiveBufferBytes >> kCaptureRangeBlockShift) + 1,
    kCaptureFaceBlockShift = 7,  // face runs: 128-byte blocks
    kCaptureFaceBlocks = (kPrimitiveBufferBytes >> kCaptureFaceBlockShift) + 1,
};

// A run of primitive-buffer bytes [begin, end).
struct CaptureRange {
    uintptr_t begin, end;
};

// Runs appended at rising addresses, found by binary search; a run that
// breaks the order sets `unordered`, and lookups fall back to a scan.
struct CaptureRangeList {
    int32_t count;
    int32_t unordered;
};

struct CaptureState {
    CaptureSnapshot snapshots[kCaptureSnapshotCount];
    CaptureClassicSource sources[kCaptureSnapshotCount][kCaptureMaxPackets];
    uint8_t classic[kCaptureSnapshotCount];      // captured in the classic presentation
    uint8_t sourcesValid[kCaptureSnapshotCount]; // and its sources are sound
    // The building snapshot; the published one follows it, the previous one
    // follows that (all zero is a valid start, so the state stays in .bss).
    int32_t building;
    int32_t frameOpen; // a begin happened and the end has not
    int32_t frameClassic, frameModern;

    // Model or terrain scope.
    uintptr_t scopeStart;
    int32_t scopeOpen, scopeHasOwner;
    CaptureRange ranges3d[kCaptureMax3dRanges];
    CaptureRangeList list3d;
    uint32_t rangeOverflow;
    // For the walk: per block of the primitive buffer, the last 3D range
    // and the last face run beginning before the block's end (-1 none).
    int32_t rangeBlocks[kCaptureRangeBlocks];
    int32_t faceBlocks[kCaptureFaceBlocks];

    // Sky scope.
    uintptr_t skyStart;
    int32_t skyOpen;
    CaptureRange skyRanges[kCaptureMaxSkyRanges];
    int32_t skyCount;

    // Faces' packet runs (classic capture): begin and end per face.
    CaptureRange faceRuns[kCaptureMaxFaces];
    CaptureRangeList faceList;
    int32_t hasPendingFace, pendingFace;

    // Settings, read on first use.
    int32_t settingsRead;
    FILE *trace;
    int32_t traceOwned, traceVerbose;
    int32_t verify;
    uint64_t publishedHash, previousHash;
};

extern CaptureState g_Capture;

int32_t CapturePublishedIndex(void);
int32_t CapturePreviousIndex(void);
CaptureSnapshot *CaptureBuilding(void);
// The primitive write pointer of the render state as an address.
uintptr_t CaptureWritePointer(void);
void CaptureReadGeometry(CaptureGeometry *out);
// Appends a run; 0 when the list is full.
int32_t CaptureRangeAppend(CaptureRange *ranges, int32_t capacity, CaptureRangeList *list, uintptr_t begin,
                           uintptr_t end);
// The index of the run holding the address, or -1.
int32_t CaptureRangeFind(const CaptureRange *ranges, const CaptureRangeList *list, uintptr_t address);

// Walks both ordering tables of the frame context into the building
// snapshot (and its sources in the classic presentation).
void CaptureWalkTables(void);
// Clears what makes equal primitives differ (pad bytes, unused colours).
void CaptureNormalisePacket(CapturePacket *packet);

uint64_t CaptureTraceHash(const CaptureSnapshot *snapshot);
uint64_t CapturePublicationHash(const CaptureSnapshot *snapshot);
void CaptureWriteTrace(const CaptureSnapshot *snapshot);
