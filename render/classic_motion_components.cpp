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
    if (face >= 0 && prev->faces[face].ownerKind == 0) {
        space = 2 * prev->faces[face].ownerIndex + 2;
    }
    return space + (prev->packets[packet].table == 1 ? 1 : 0);
}

// Joins the packet into the component of the vertex's first packet, or
// makes it the first.
void AddVertex(int32_t packet, uint64_t key, int16_t dx, int16_t dy)
{
    ClassicMotionState &m = g_ClassicMotion;
    uint32_t slot = (uint32_t)(key ^ key >> 32) * kVertexHashFactor >> kMotionVertexShift;
    while (m.vertices[slot].key != 0 && m.vertices[slot].key != key) {
        slot = (slot + 1) & (kMotionVertexSlots - 1);
    }
    MotionVertexSlot &v = m.vertices[slot];
    if (v.key == 0) {
        v = {key, dx, dy, packet};
        m.usedVertexSlots[m.usedVertexCount++] = (int32_t)slot;
        return;
    }
    const int32_t stored = Root(v.packet);
    const int32_t own = Root(packet);
    const int32_t differs = v.dx != dx || v.dy != dy;
    m.componentHeld[stored] |= m.componentHeld[own] | (uint8_t)differs;
    m.parent[own] = stored;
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
    for (int32_t i = 0; i < count; i++) {
        ClassicMotionPolygon own, matched;
        const CapturePacket &p = prev->packets[i];
        const int32_t vertices = MotionIs3dPolygon(&p) ? ClassicMotionPolygonCoordinates(&p, &own) : 0;
        if (vertices == 0) {
            continue;
        }
        const int32_t match = m.packetMatch[i];
        if (match >= 0) {
            ClassicMotionPolygonCoordinates(&m.cur->packets[match], &matched);
        }
        const uint64_t space = (uint64_t)VertexSpace(prev, i) << kSpaceShift;
        for (int32_t k = 0; k < vertices; k++) {
            const int16_t dx = match >= 0 ? (int16_t)(matched.x[k] - own.x[k]) : 0;
            const int16_t dy = match >= 0 ? (int16_t)(matched.y[k] - own.y[k]) : 0;
            const uint64_t key = (space | (uint64_t)(own.y[k] + kCoordinateBias) |
                                  (uint64_t)(own.x[k] + kCoordinateBias) << kXShift) + 1;
            AddVertex(i, key, dx, dy);
        }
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
