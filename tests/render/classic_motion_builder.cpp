// Packets are laid out as the GPU library's polygon records lay them out:
// the command word with the first colour, then per vertex its colour
// (gouraud, from the second vertex on), its xy word and its texture word
// (textured; the first carries the palette, the second the page).
#include "tests/render/classic_motion_builder.h"

#include <algorithm>
#include <string.h>

namespace zvtest {
namespace {

// Builds test captures record by record in a heap-held snapshot, with each packet's classic source
// and original screen points kept in parallel vectors indexed by packet. Draw, Terrain, Face and
// Packet each fill the record at the snapshot's current count, then bump the count and return that
// record's index. Rewrite empties everything so one object can stand for a new frame.
// MotionPair::Prepare resets classic motion and prepares the previous capture against the current
// one. MoveFromCaptured then replays a packet's stored points through ClassicMotionCoordinates.
constexpr uint32_t kGouraud = 0x10;
constexpr uint32_t kTextured = 0x04;
constexpr uint32_t kQuad = 0x08;
// One in 4.12 fixed point, so a diagonal of these is the identity rotation.
constexpr int32_t kUnrotated = 4096;
constexpr int32_t kScreenDistance = 320;
constexpr int32_t kTerrainDepth = 1000;
constexpr uint64_t kModelTable = 0x5000;

uint32_t Xy(MotionPoint p)
{
    // Each coordinate is truncated to 16 bits, x in the low half and y in the high half; (-1, 2)
    // packs to 0x0002FFFF.
    return (uint32_t)(uint16_t)p.x | (uint32_t)(uint16_t)p.y << 16;
}

} // namespace

MotionCapture::MotionCapture(uint32_t frame)
    : m_snapshot(std::make_unique<CaptureSnapshot>()), m_sources(kCaptureMaxPackets, CaptureClassicSource{-1, 0, 0})
{
    Rewrite(frame);
}

void MotionCapture::Rewrite(uint32_t frame)
{
    memset(m_snapshot.get(), 0, sizeof(CaptureSnapshot)); // too large for a temporary
    // Entries beyond the packets written keep face -1, so they name no face.
    std::fill(m_sources.begin(), m_sources.end(), CaptureClassicSource{-1, 0, 0});
    m_points.clear();
    CaptureSnapshot &s = *m_snapshot;
    s.frame = frame;
    s.scene = 12;
    s.timer = (int32_t)frame;
    s.displayHeight = 240;
    for (int32_t i = 0; i < 3; i++) {
        s.cameraMatrix.m[i][i] = kUnrotated;
    }
}

int32_t MotionCapture::Draw(int32_t modelId, int32_t x, int32_t y, int32_t z, uint8_t mode)
{
    CaptureSnapshot &s = *m_snapshot;
    // The record is filled at the current count, and the post-increment on return yields its
    // index.
    CaptureDraw &d = s.draws[s.drawCount];
    d.mode = mode;
    d.modelId = modelId;
    d.modelTable = kModelTable;
    d.geometry.control[5] = 4 * x;
    d.geometry.control[6] = 4 * y;
    d.geometry.control[7] = 4 * z;
    d.geometry.projection = kScreenDistance;
    return s.drawCount++;
}

int32_t MotionCapture::Terrain(uint32_t model)
{
    CaptureSnapshot &s = *m_snapshot;
    CaptureTerrain &t = s.terrain[s.terrainCount];
    t.cellCount = 1;
    t.cells[0].model = model;
    t.cells[0].z = 4 * kTerrainDepth;
    t.geometry.projection = kScreenDistance;
    return s.terrainCount++;
}

int32_t MotionCapture::Face(int32_t kind, int32_t owner, int32_t shape, const std::vector<MotionPoint> &projected)
{
    CaptureSnapshot &s = *m_snapshot;
    CaptureFace &f = s.faces[s.faceCount];
    f.ownerKind = (uint8_t)kind;
    f.primitiveType = 1;
    f.ownerIndex = (int16_t)owner;
    // Only terrain faces (kind 2) refer to a cell; faces of draws carry -1.
    f.cell = (int16_t)(kind == 2 ? 0 : -1);
    f.depthCue = -1;
    for (int16_t k = 0; k < 4; k++) {
        // The vertices depend only on shape and k, so equal shapes give equal faces across
        // captures; shape 9 gives (63, 45, 0), (66, 44, 11), (69, 43, 22), (72, 42, 33).
        f.vertices[k] = {(int16_t)(shape * 7 + k * 3), (int16_t)(shape * 5 - k), (int16_t)(k * 11), 0};
    }
    // At most four points are stored; missing ones stay zero from the memset in Rewrite.
    for (size_t k = 0; k < projected.size() && k < 4; k++) {
        f.projected[k] = Xy(projected[k]);
    }
    return s.faceCount++;
}

int32_t MotionCapture::Packet(int32_t face, uint32_t command, const std::vector<MotionPoint> &points, uint8_t table,
                              int32_t offset, int32_t run)
{
    CaptureSnapshot &s = *m_snapshot;
    const int32_t index = s.packetCount++;
    CapturePacket &p = s.packets[index];
    p.table = table;
    p.flags = kCapturePacket3d;
    p.skyTile = -1;
    // The quad bit picks four vertices: GT4 gives 1 + 4 xy + 3 colours + 4 texture words = 12, and
    // F3 only 4.
    const int32_t count = (command & kQuad) ? 4 : 3;
    int32_t n = 0;
    p.words[n++] = command << 24 | 0x404040;
    for (int32_t k = 0; k < count; k++) {
        if ((command & kGouraud) && k > 0) {
            p.words[n++] = 0x101010u * (uint32_t)k;
        }
        p.words[n++] = Xy(points[(size_t)k]);
        if (command & kTextured) {
            const uint32_t upper = k == 0 ? 0x7800u : k == 1 ? 0x0012u : 0;
            // The texture word's low byte is k * 4 and the next byte k * 8.
            p.words[n++] = upper << 16 | (uint32_t)(k * 8) << 8 | (uint32_t)(k * 4);
        }
    }
    p.wordCount = (uint8_t)n;
    m_sources[(size_t)index] = {face, offset, run};
    // Growing to index + 1 keeps m_points indexed like the packets.
    m_points.resize((size_t)index + 1);
    m_points[(size_t)index] = points;
    return index;
}

void MotionPair::Prepare()
{
    // Resetting first means nothing kept from earlier preparations affects this pair.
    ClassicMotionReset();
    ClassicMotionPrepare(prev.Snapshot(), prev.Sources(), cur.Snapshot(), cur.Sources());
}

std::vector<MotionPoint> Shifted(const std::vector<MotionPoint> &points, int32_t dx, int32_t dy)
{
    std::vector<MotionPoint> out = points;
    for (MotionPoint &p : out) {
        p.x += dx;
        p.y += dy;
    }
    return out;
}

MotionResult MoveFromCaptured(const MotionCapture &capture, int32_t packet, float t)
{
    MotionResult r{};
    // For a packet index out of range, the empty list leaves all four entries at kMotionUnused.
    static const std::vector<MotionPoint> kNone;
    const std::vector<MotionPoint> &points =
        packet >= 0 && packet < capture.Snapshot()->packetCount ? capture.Points(packet) : kNone;
    for (size_t k = 0; k < 4; k++) {
        r.x[k] = k < points.size() ? (float)points[k].x : kMotionUnused;
        r.y[k] = k < points.size() ? (float)points[k].y : kMotionUnused;
    }
    r.moved = ClassicMotionCoordinates(packet, r.x, r.y, t);
    return r;
}

} // namespace zvtest
