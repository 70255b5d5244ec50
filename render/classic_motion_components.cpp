// Packets that share a screen vertex must move together, or the mesh they
// draw tears open. Packets are joined into components over shared vertices
// (one vertex space per model draw and table, one for everything else in a
// table); a component whose members disagree on a shared vertex's motion,
// or that holds a packet that cannot move, is held still as a whole.
#include "render/classic_motion_local.h"

namespace {

constexpr uint32_t kVertexHashFactor = 2135587861u;
constexpr int32_t kCoordinateBias = 1024; // signed 11-bit to 0..2047
constexpr int32_t kSpaceShift = 22;
constexpr int32_t kXShift = 11;
constexpr int32_t kFetchAhead = 8; // vertex slots asked for before they are probed
constexpr uint64_t kKeyMask = ((uint64_t)1 << kMotionVertexKeyBits) - 1;

int32_t Root(int32_t packet)
{
    int32_t *parent = g_ClassicMotion.parent;
    while (parent[packet] != packet) {
        parent[packet] = parent[parent[packet]]; // path halving
        packet = parent[packet];
    }
    return packet;
}

int32_t VertexSpace(const CaptureSnapshot *prev, int32_t packet)
{
    const int32_t face = g_ClassicMotion.sourceFace[packet];
    int32_t space = 0;
    if (face >= 0 && prev->faces[face].ownerKind == 0 && prev->faces[face].ownerIndex >= 0 &&
        prev->faces[face].ownerIndex < MotionDrawCount(prev)) {
        space = 2 * prev->faces[face].ownerIndex + 2;
    }
    return space + (prev->packets[packet].table == 1 ? 1 : 0);
}

uint32_t VertexSlot(uint64_t key)
{
    return (uint32_t)(key ^ key >> 32) * kVertexHashFactor >> kMotionVertexShift;
}

// Joins the vertex's packet into the component of the packet that brought
// the vertex's key first, or makes it the first.
void AddVertex(int32_t n)
{
    ClassicMotionState &m = g_ClassicMotion;
    const uint64_t key = m.vertexKeys[n];
    uint32_t slot = VertexSlot(key);
    uint64_t stored = m.vertices[slot];
    while (stored != 0 && (stored & kKeyMask) != key) {
        slot = (slot + 1) & (kMotionVertexSlots - 1);
        stored = m.vertices[slot];
    }
    if (stored == 0) {
        m.vertices[slot] = key | (uint64_t)n << kMotionVertexKeyBits;
        m.usedVertexSlots[m.usedVertexCount++] = (int32_t)slot;
        return;
    }
    const int32_t first = (int32_t)(stored >> kMotionVertexKeyBits);
    const int32_t root = Root(m.vertexPackets[first]);
    const int32_t own = Root(m.vertexPackets[n]);
    const int32_t differs = m.vertexMotion[first][0] != m.vertexMotion[n][0] ||
                            m.vertexMotion[first][1] != m.vertexMotion[n][1];
    m.componentHeld[root] |= m.componentHeld[own] | (uint8_t)differs;
    m.parent[own] = root;
}

// Every screen vertex of the previous capture's 3D polygons with its key
// and motion, in packet order; the count.
int32_t CollectVertices(const CaptureSnapshot *prev)
{
    ClassicMotionState &m = g_ClassicMotion;
    int32_t n = 0;
    for (int32_t i = 0; i < MotionPacketCount(prev); i++) {
        const int32_t vertices = m.polygon3d[i] ? m.vertexCount[i] : 0;
        const int32_t matched = m.packetMatch[i] >= 0;
        const uint64_t space = vertices > 0 ? (uint64_t)VertexSpace(prev, i) << kSpaceShift : 0;
        for (int32_t k = 0; k < vertices; k++) {
            m.vertexKeys[n] = (space | (uint64_t)(m.points[i][k][1] + kCoordinateBias) |
                               (uint64_t)(m.points[i][k][0] + kCoordinateBias) << kXShift) + 1;
            m.vertexPackets[n] = i;
            m.vertexMotion[n][0] = matched ? m.motion[i][k][0] : 0;
            m.vertexMotion[n][1] = matched ? m.motion[i][k][1] : 0;
            n++;
        }
    }
    return n;
}

} // namespace

void MotionJoinComponents(const CaptureSnapshot *prev)
{
    ClassicMotionState &m = g_ClassicMotion;
    const int32_t count = MotionPacketCount(prev);
    for (int32_t i = 0; i < count; i++) {
        m.parent[i] = i;
        m.componentHeld[i] = m.packetMatch[i] < 0 && !m.followFace[i];
    }
    const int32_t vertices = CollectVertices(prev);
    for (int32_t n = 0; n < vertices; n++) {
        if (n + kFetchAhead < vertices) {
            __builtin_prefetch(&m.vertices[VertexSlot(m.vertexKeys[n + kFetchAhead])]);
        }
        AddVertex(n);
    }
    // Held components keep every member still.
    for (int32_t i = 0; i < count; i++) {
        if (m.componentHeld[Root(i)]) {
            if (m.packetMatch[i] >= 0) {
                m.packetMatch[i] = -1;
                m.matchCount--;
            }
            m.held[i] = 1;
        }
    }
}
