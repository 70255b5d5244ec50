// Packets that share a screen vertex must move together, or the mesh they
// draw tears open. Packets are joined into components over shared vertices
// (one vertex space per model draw and table, one for everything else in a
// table); a component whose members disagree on a shared vertex's motion,
// or that holds a packet that cannot move, is held still as a whole. Which
// packets share a vertex depends on the previous capture alone and is kept
// in its record; a pair only compares motions and marks holds.
#include "render/classic_motion_local.h"

#include <string.h>

namespace {

constexpr int32_t kCoordinateBias = 1024; // signed 11-bit to 0..2047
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

// Links the vertex to the entry that had its key first, or makes it the
// first; the vertex's packet, whose component's root is *own, joins that
// entry's component.
void AddVertex(MotionRecord *c, uint32_t key, int32_t packet, int32_t k, int32_t *own)
{
    ClassicMotionState &m = g_ClassicMotion;
    const uint32_t slot = MotionTableSlot(key);
    if (m.tags[slot] != MotionTableTag(key)) {
        m.tags[slot] = MotionTableTag(key);
        m.entries[slot] = packet << kVertexBits | k;
        c->firstVertex[packet][k] = -1;
        return;
    }
    c->firstVertex[packet][k] = m.entries[slot];
    // *own stays a root while its packet's vertices are added, so an entry
    // whose packet hangs right under it is in its component already: most
    // shared vertices are met again from the same neighbours.
    const int32_t other = m.entries[slot] >> kVertexBits;
    if (m.parent[other] == *own) {
        return;
    }
    const int32_t root = Root(other);
    m.parent[*own] = root;
    *own = root;
}

} // namespace

void MotionLinkVertices(MotionRecord *c)
{
    ClassicMotionState &m = g_ClassicMotion;
    const int32_t count = c->packetCount;
    for (int32_t i = 0; i < count; i++) {
        m.parent[i] = i;
    }
    // One vertex space at a time: vertices of different spaces never meet.
    MotionGroups &spaces = m.spaces;
    MotionGroupEntries(&spaces, c->packetSpace, count, kMotionSpaces);
    for (int32_t space = 0; space < kMotionSpaces; space++) {
        if (spaces.start[space] == spaces.start[space + 1]) {
            continue;
        }
        MotionTableBegin(4 * MotionGroupSize(&spaces, space));
        for (int32_t r = spaces.start[space]; r < spaces.start[space + 1]; r++) {
            for (int32_t i = spaces.runs[r].first; i < spaces.runs[r].end; i++) {
                int32_t own = i; // its own root until its vertices join it to others
                for (int32_t k = 0; k < c->vertexCount[i]; k++) {
                    // One table per space: the point alone is the key.
                    const uint32_t key = ((uint32_t)(c->points[i][k][1] + kCoordinateBias) |
                                          (uint32_t)(c->points[i][k][0] + kCoordinateBias) << kXShift) +
                                         1;
                    AddVertex(c, key, i, k, &own);
                }
            }
        }
    }
    for (int32_t i = 0; i < count; i++) {
        c->root[i] = Root(i);
    }
    c->linked = 1;
}

// A component is held when any member was, or when the packets at any one
// vertex disagree on its motion (none for unmatched packets): every entry
// is compared with the first at its point, so which came first changes
// nothing. The first entry at a point is never of a later packet (a space's
// packets were linked in capture order), so one pass settles each packet's
// motion before any later packet compares with it.
void MotionJoinComponents(const MotionRecord *prev)
{
    ClassicMotionState &m = g_ClassicMotion;
    const int32_t count = prev->packetCount;
    memset(m.componentHeld, 0, (size_t)count);
    for (int32_t i = 0; i < count; i++) {
        if (m.packetMatch[i] < 0) {
            memset(m.motion[i], 0, sizeof(m.motion[i])); // moved by nothing
            m.componentHeld[prev->root[i]] |= (uint8_t)!m.followFace[i];
        }
        if (prev->packetSpace[i] == kMotionNoGroup) {
            continue;
        }
        // A vertex's motion, dx and dy, compared as one word.
        uint32_t own[4];
        static_assert(sizeof(own) == sizeof(m.motion[i]));
        memcpy(own, m.motion[i], sizeof(own));
        uint8_t differs = 0;
        for (int32_t k = 0; k < prev->vertexCount[i]; k++) {
            const int32_t first = prev->firstVertex[i][k];
            if (first >= 0) {
                uint32_t motion;
                memcpy(&motion, m.motion[first >> kVertexBits][first & ((1 << kVertexBits) - 1)], sizeof(motion));
                differs |= (uint8_t)(motion != own[k]);
            }
        }
        m.componentHeld[prev->root[i]] |= differs;
    }
    // Held components keep every member still.
    for (int32_t i = 0; i < count; i++) {
        if (m.componentHeld[prev->root[i]]) {
            if (m.packetMatch[i] >= 0) {
                m.packetMatch[i] = -1;
                m.matchCount--;
            }
            m.held[i] = 1;
        }
    }
}
