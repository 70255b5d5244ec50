// Packets that share a screen vertex must move together, or the mesh they
// draw tears open. Packets are joined into components over shared vertices
// (one vertex space per model draw and table, one for everything else in a
// table); a component whose members disagree on a shared vertex's motion,
// or that holds a packet that cannot move, is held still as a whole.
#include "render/classic_motion_local.h"

namespace {

constexpr int32_t kCoordinateBias = 1024; // signed 11-bit to 0..2047
constexpr int32_t kSpaceShift = 22;
constexpr int32_t kXShift = 11;
constexpr int32_t kVertexBits = 2; // a vertex entry: packet << 2 | vertex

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
    const int32_t space = face >= 0 ? g_ClassicMotion.faceSpace[face] : 0;
    return space + (prev->packets[packet].table == 1 ? 1 : 0);
}

// A vertex's motion: its partner's point less its own, none unmatched.
int32_t SameMotion(int32_t a, int32_t ka, int32_t b, int32_t kb)
{
    const ClassicMotionState &m = g_ClassicMotion;
    const int32_t ma = m.packetMatch[a] >= 0, mb = m.packetMatch[b] >= 0;
    for (int32_t c = 0; c < 2; c++) {
        if ((ma ? m.motion[a][ka][c] : 0) != (mb ? m.motion[b][kb][c] : 0)) {
            return 0;
        }
    }
    return 1;
}

// Joins the vertex's packet into the component of the packet that brought
// the vertex's key first, or makes it the first. Which packet comes first
// changes nothing: a component ends up held when any member was, or when
// the packets at any one vertex disagree on its motion.
void AddVertex(uint64_t key, int32_t packet, int32_t k)
{
    ClassicMotionState &m = g_ClassicMotion;
    MotionKeySlot *slot = MotionTableSlot(key);
    if (slot->stamp != m.stamp) {
        *slot = {key, packet << kVertexBits | k, m.stamp};
        return;
    }
    const int32_t first = slot->index >> kVertexBits;
    const int32_t root = Root(first);
    const int32_t own = Root(packet);
    const int32_t differs = !SameMotion(first, slot->index & ((1 << kVertexBits) - 1), packet, k);
    m.componentHeld[root] |= m.componentHeld[own] | (uint8_t)differs;
    m.parent[own] = root;
}

} // namespace

void MotionJoinComponents(const CaptureSnapshot *prev)
{
    ClassicMotionState &m = g_ClassicMotion;
    const int32_t count = MotionPacketCount(prev);
    for (int32_t i = 0; i < count; i++) {
        m.parent[i] = i;
        m.componentHeld[i] = m.packetMatch[i] < 0 && !m.followFace[i];
        const int32_t polygon = m.polygon3d[i] && m.vertexCount[i] > 0;
        m.packetSpace[i] = (uint16_t)(polygon ? VertexSpace(prev, i) : kMotionNoGroup);
    }
    // One vertex space at a time: vertices of different spaces never meet.
    MotionGroups &spaces = m.grouped[kMotionPrev];
    MotionGroupEntries(&spaces, m.packetSpace, count, kMotionSpaces);
    for (int32_t space = 0; space < kMotionSpaces; space++) {
        if (spaces.start[space] == spaces.start[space + 1]) {
            continue;
        }
        MotionTableBegin(4 * MotionGroupSize(&spaces, space));
        for (int32_t r = spaces.start[space]; r < spaces.start[space + 1]; r++) {
            for (int32_t i = spaces.runs[r].first; i < spaces.runs[r].end; i++) {
                for (int32_t k = 0; k < m.vertexCount[i]; k++) {
                    const uint64_t key = ((uint64_t)space << kSpaceShift |
                                          (uint64_t)(m.points[i][k][1] + kCoordinateBias) |
                                          (uint64_t)(m.points[i][k][0] + kCoordinateBias) << kXShift) +
                                         1;
                    AddVertex(key, i, k);
                }
            }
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
