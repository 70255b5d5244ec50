// Classic motion: moves the presented classic frame (the previous capture)
// toward the next one (the current capture) between logic frames. Each 3D
// polygon packet of the previous capture either matches the same primitive
// in the current one, follows the motion of the face it was cut from, or is
// held still; anything unsure is held. One pair is prepared at a time and
// reused for every display frame until the captures change.
#pragma once

#include "render/frame_capture.h"

#include <stdint.h>

// Diagnostics of the prepared pair, counted over the previous capture's 3D
// polygon packets.
struct ClassicMotionStats {
    int32_t polygons;
    int32_t candidates;     // matches before holds
    int32_t moving;         // matched or following their face
    int32_t coursePolygons; // of course-model or terrain faces
    int32_t courseMoving;
    int32_t faceParents;    // faces matched between the captures
};

// A polygon packet's screen points, draw offset not added.
struct ClassicMotionPolygon {
    int32_t x[4];
    int32_t y[4];
};

// Forgets the prepared pair and zeroes the statistics.
void ClassicMotionReset(void);
// Prepares the pair (prev, cur) with their classic sources; nothing when it
// is already prepared for the same two captures and frame numbers. A pair
// that fails a gate, or lacks a capture or a source table, moves nothing.
void ClassicMotionPrepare(const CaptureSnapshot *prev, const CaptureClassicSource *prevSources,
                          const CaptureSnapshot *cur, const CaptureClassicSource *curSources);
// Moves the screen points of the previous capture's packet (as many as the
// packet has vertices, at most four) toward the current capture by t in
// 0..1; 1 when moved, 0 when the packet stays as captured.
int32_t ClassicMotionCoordinates(int32_t packet, float *xs, float *ys, float t);
int32_t ClassicMotionMatchCount(void);
void ClassicMotionGetStats(ClassicMotionStats *out);

// The vertex count (3 or 4) and screen points of a polygon packet, 0 for
// any other packet or one with too few words.
int32_t ClassicMotionPolygonCoordinates(const CapturePacket *packet, ClassicMotionPolygon *out);
// The identity of a face, and of a 3D polygon packet through its source
// face, in a capture; 0 when it has none. Faces of model draws of the
// previous capture (forPrev) name the current capture's draw that the
// prepared pair maps theirs to.
uint64_t ClassicMotionFaceKey(const CaptureSnapshot *snapshot, int32_t face, int32_t forPrev);
uint64_t ClassicMotionPacketKey(const CaptureSnapshot *snapshot, const CaptureClassicSource *sources,
                                int32_t packet, int32_t forPrev);
// The draw of b that is unambiguously nearest to draw `draw` of a in the
// world, of the same model and state, within 4,096 units; -1 none.
int32_t ClassicMotionNearestDraw(const CaptureSnapshot *a, int32_t draw, const CaptureSnapshot *b);
// Moves `count` points in the previous capture's screen space of a matched
// face by the motion of that face's projected points; 0 (nothing moved)
// when the face has no match, cannot move on screen (a corner at or behind
// the camera's near plane, or in the screen's range in one frame only) or
// a point lies outside both of its triangles.
int32_t ClassicMotionFaceCoordinates(int32_t face, float *xs, float *ys, int32_t count, float t);
