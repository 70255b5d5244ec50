// Terrain projection and the near-plane rescue: the geometry unit cannot
// place a vertex behind the camera or closer than half the projection
// distance (its divide saturates), so a face crossing that zone is clipped
// at view depth 8 and its pieces are projected in software.
#include "game/draw/draw_terrain.h"

#include "game/draw/draw_3d.h"
#include "game/render/render_state.h"

#include <string.h>

// The soft screen bounds keep each software-projected coordinate inside the signed 16-bit half it
// is packed into, and kRescueNearFloor is the smallest near bound the rescue tests against.
enum {
    kRescueFrontDepth = 7, // a vertex beyond it lies in front of the camera
    kRescueNearFloor = 9,
    kSoftScreenMin = -1024,
    kSoftScreenMax = 1023,
};

static int32_t ClampTo(int64_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : (int32_t)value;
}

TerrainProjection ProjectTerrainQuad(const GteShortVector *const vertices[4], int32_t mode, TerrainProjected *out)
{
    // RotAverage4 projects all four corners and yields their mean depth; positions, depth cue and
    // flag word stay in out even when a later test refuses the quad.
    out->mean = RotAverage4(vertices[0], vertices[1], vertices[2], vertices[3], &out->sxy[0], &out->sxy[1],
                            &out->sxy[2], &out->sxy[3], &out->depthCue, &out->flag);
    // With a shift of 2, a mean depth of 1000 gives index 250.
    out->depthIndex = out->mean >> g_RenderState.modelDepthShift;
    // Only mode 1 tests the depth range; any other mode tests the divide overflow instead, so a
    // grid cell is never refused for its depth.
    if (mode == 1) {
        if (out->depthIndex < 1) {
            return kTerrainProjectBelowRange;
        }
        if (out->depthIndex >= kModelDepthIndexEnd) {
            return kTerrainProjectAboveRange;
        }
    } else if ((out->flag & kTerrainDivideOverflow) != 0) {
        return kTerrainProjectNear;
    }
    const ScreenRect &screen = g_RenderState.screen;
    if (ScreenQuadOutsideBounds(out->sxy, screen.left, screen.right, screen.top, screen.bottom, DrawCullMargin())) {
        return kTerrainProjectOutside;
    }
    // Facing is judged from the winding of the two triangles (0,1,2) and (1,2,3), read by
    // CourseQuadVisible together with the mirror flag.
    if (!CourseQuadVisible(g_RenderState.mirrorFlag, NormalClip(out->sxy[0], out->sxy[1], out->sxy[2]),
                           NormalClip(out->sxy[1], out->sxy[2], out->sxy[3]))) {
        return kTerrainProjectBackFacing;
    }
    return kTerrainProjectKept;
}

int32_t TerrainQuadKept(const int32_t sxy[4])
{
    if (!CourseQuadVisible(g_RenderState.mirrorFlag, NormalClip(sxy[0], sxy[1], sxy[2]),
                           NormalClip(sxy[1], sxy[2], sxy[3]))) {
        return 0;
    }
    const ScreenRect &screen = g_RenderState.screen;
    return ScreenQuadOutsideBounds(sxy, screen.left, screen.right, screen.top, screen.bottom, DrawCullMargin()) ? 0
                                                                                                                 : 1;
}

int32_t SoftwareProjectSxy(const GteShortVector *vertex, int32_t *out)
{
    GteVector view{};
    int32_t flag = 0;
    RotTrans(vertex, &view, &flag);
    const int64_t h = ReadGeomScreen();
    // A vertex on or behind the camera plane, or a non-positive projection distance, has no screen
    // position, so the caller drops the whole piece.
    if (view.z <= 0 || h <= 0) {
        return 0;
    }
    int32_t ofx = 0, ofy = 0;
    ReadGeomOffset(&ofx, &ofy);
    // C++ division rounds toward zero.
    const int32_t x = ClampTo(h * view.x / view.z + ofx, kSoftScreenMin, kSoftScreenMax);
    // Worked: h 256, view (100, -50, 200) and offset (160, 120) give x 128 + 160 = 288 and y -64 +
    // 120 = 56, packed as 56 << 16 | 288.
    const int32_t y = ClampTo(h * view.y / view.z + ofy, kSoftScreenMin, kSoftScreenMax);
    *out = (int32_t)((uint32_t)(uint16_t)y << 16 | (uint16_t)x);
    return 1;
}

// previous + (near - previous depth) × (current - previous) / (current depth
// - previous depth), rounding toward zero.
static int64_t Crossing(int64_t previous, int64_t current, int64_t previousDepth, int64_t currentDepth,
                        int64_t nearDepth)
{
    // With depths 4 and 20 and near 8 the point lies a quarter of the way along, so x from 0 to
    // 100 gives 25; it is only called on an edge whose depths straddle near, so the divisor is
    // never zero.
    return previous + (nearDepth - previousDepth) * (current - previous) / (currentDepth - previousDepth);
}

int32_t ClipQuadToCameraNear(const GteShortVector vertices[4], const int32_t depths[4], const uint8_t uv[8],
                             int32_t nearDepth, GteShortVector outVertices[kTerrainClipMaxVertices],
                             uint8_t outUv[2 * kTerrainClipMaxVertices])
{
    // The perimeter of a quad in the console's corner order.
    static const int32_t kPerimeter[4] = {0, 1, 3, 2};
    // Counts corners at or beyond nearDepth; with none, every corner is nearer than the plane and
    // nothing remains.
    int32_t inside = 0;
    for (int32_t k = 0; k < 4; k++) {
        inside += depths[k] >= nearDepth ? 1 : 0;
    }
    if (inside == 0) {
        return 0;
    }
    int32_t count = 0;
    // add keeps at most five vertices and drops any beyond, so the output arrays never overflow.
    const auto add = [&](const GteShortVector &v, uint8_t u, uint8_t w) {
        if (count < kTerrainClipMaxVertices) {
            outVertices[count] = v;
            outUv[2 * count] = u;
            outUv[2 * count + 1] = w;
            count++;
        }
    };
    if (inside == 4) {
        for (int32_t k : kPerimeter) {
            add(vertices[k], uv[2 * k], uv[2 * k + 1]);
        }
        return count;
    }
    // Each perimeter edge p to c adds its crossing point, then c if kept: one corner cut off gives
    // five vertices, two adjacent corners four, three corners three.
    for (int32_t e = 0; e < 4; e++) {
        const int32_t p = kPerimeter[e], c = kPerimeter[(e + 1) % 4];
        const bool previousIn = depths[p] >= nearDepth, currentIn = depths[c] >= nearDepth;
        if (previousIn != currentIn) {
            const GteShortVector &a = vertices[p], &b = vertices[c];
            GteShortVector at{};
            // Position and uv are interpolated with the same fraction, so the texture stays fixed
            // to the surface at the cut.
            at.x = (int16_t)ClampTo(Crossing(a.x, b.x, depths[p], depths[c], nearDepth), -32768, 32767);
            at.y = (int16_t)ClampTo(Crossing(a.y, b.y, depths[p], depths[c], nearDepth), -32768, 32767);
            at.z = (int16_t)ClampTo(Crossing(a.z, b.z, depths[p], depths[c], nearDepth), -32768, 32767);
            const int32_t u = ClampTo(Crossing(uv[2 * p], uv[2 * c], depths[p], depths[c], nearDepth), 0, 255);
            const int32_t v =
                ClampTo(Crossing(uv[2 * p + 1], uv[2 * c + 1], depths[p], depths[c], nearDepth), 0, 255);
            add(at, (uint8_t)u, (uint8_t)v);
        }
        if (currentIn) {
            add(vertices[c], uv[2 * c], uv[2 * c + 1]);
        }
    }
    return count >= 3 ? count : 0;
}

// One piece of the clipped polygon, four of its vertices in console order;
// 0 when a projection fails.
static int32_t ProjectPiece(const GteShortVector polygon[], const uint8_t polygonUv[], const int32_t order[4],
                            TerrainRescueQuad *out)
{
    for (int32_t k = 0; k < 4; k++) {
        if (!SoftwareProjectSxy(&polygon[order[k]], &out->sxy[k])) {
            return 0;
        }
        out->uv[2 * k] = polygonUv[2 * order[k]];
        out->uv[2 * k + 1] = polygonUv[2 * order[k] + 1];
    }
    return 1;
}

// The face is rescued only when some corner lies beyond depth 7 and some corner is at depth 7 or
// less or nearer than nearBound.
int32_t RescueNearTerrain(const GteShortVector vertices[4], const uint8_t uv[8], TerrainRescue *out)
{
    int32_t depths[4];
    bool front = false, near = false;
    const int32_t h = ReadGeomScreen();
    // nearBound is half the projection distance plus one, at least 9: h 256 gives 129, h 10 gives
    // 9.
    const int32_t nearBound = h / 2 + 1 > kRescueNearFloor ? h / 2 + 1 : kRescueNearFloor;
    for (int32_t k = 0; k < 4; k++) {
        GteVector view{};
        int32_t flag = 0;
        RotTrans(&vertices[k], &view, &flag);
        depths[k] = view.z;
        front = front || view.z > kRescueFrontDepth;
        near = near || view.z <= kRescueFrontDepth || view.z < nearBound;
    }
    if (!front || !near) {
        return 0;
    }
    GteShortVector polygon[kTerrainClipMaxVertices];
    uint8_t polygonUv[2 * kTerrainClipMaxVertices];
    // The cut is at depth 8, which may be nearer than nearBound, so corners between the two keep
    // their place and go through the software projection.
    const int32_t count = ClipQuadToCameraNear(vertices, depths, uv, kTerrainNearDepth, polygon, polygonUv);
    if (count < 3) {
        return 0;
    }
    // The polygon runs round the perimeter; console quads list top left, top
    // right, bottom left, bottom right, so p0 p1 p2 p3 is (p0, p1, p3, p2)
    // and a triangle repeats its last vertex.
    static const int32_t kTriangle[4] = {0, 1, 2, 2};
    // kQuadA takes polygon vertices p0 p1 p2 p3 as a quad; kQuadB covers the rest of a five-vertex
    // polygon as the triangle p0 p3 p4.
    static const int32_t kQuadA[4] = {0, 1, 3, 2};
    static const int32_t kQuadB[4] = {0, 3, 4, 4};
    TerrainRescueQuad a{}, b{};
    if (!ProjectPiece(polygon, polygonUv, count == 3 ? kTriangle : kQuadA, &a)) {
        return 0;
    }
    // A single piece is stored even when the test refuses it, but the return of 0 then tells the
    // caller to take none.
    if (count < 5) {
        out->quads[0] = a;
        return TerrainQuadKept(a.sxy);
    }
    // A five-vertex polygon needs both pieces projected; either failing drops the whole face.
    if (!ProjectPiece(polygon, polygonUv, kQuadB, &b)) {
        return 0;
    }
    const int32_t keepA = TerrainQuadKept(a.sxy), keepB = TerrainQuadKept(b.sxy);
    int32_t written = 0;
    if (keepA) {
        out->quads[written++] = a;
    }
    if (keepB) {
        out->quads[written++] = b;
    }
    return written;
}
