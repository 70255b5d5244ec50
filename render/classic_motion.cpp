// Preparing a pair of captures: the gates that decide whether the two
// frames can be moved between at all, then draws, faces and packets matched
// by key, faces followed, components held, and the statistics. Keys are
// matched one owner at a time (a draw, whose entries the captures keep
// together, or a bucket of terrain owners) in a table small enough to stay
// in the cache; a new stamp empties it, so a new pair costs what it uses,
// not the table's size.
#include "render/classic_motion_local.h"

#include <initializer_list>
#include <string.h>

ClassicMotionState g_ClassicMotion;

namespace {

constexpr int64_t kCameraMoveLimit = 8192;
constexpr int32_t kRotationChangeLimit = 2048;

void Clear(void)
{
    ClassicMotionState &m = g_ClassicMotion;
    m.prev = m.cur = nullptr;
    m.prevFrame = m.curFrame = 0;
    m.prepared = 0;
    m.matchCount = m.faceMatchCount = 0;
    m.stats = {};
    if (m.clean) {
        return;
    }
    memset(m.packetMatch, 0xFF, sizeof(m.packetMatch));
    memset(m.matchOwner, 0xFF, sizeof(m.matchOwner));
    memset(m.faceMatch, 0xFF, sizeof(m.faceMatch));
    memset(m.faceProjectable, 0, sizeof(m.faceProjectable));
    memset(m.sourceFace, 0xFF, sizeof(m.sourceFace));
    memset(m.followFace, 0, sizeof(m.followFace));
    memset(m.held, 0, sizeof(m.held));
    memset(m.drawMap, 0xFF, sizeof(m.drawMap));
    memset(m.reverseDrawMap, 0xFF, sizeof(m.reverseDrawMap));
    m.clean = 1;
}

int32_t WithinLimit(int64_t a, int64_t b, int64_t limit)
{
    const int64_t d = a - b;
    return d <= limit && d >= -limit;
}

// Two consecutive frames of one scene, seen alike, each captured whole,
// with no camera cut between them.
int32_t PassesGates(const CaptureSnapshot *prev, const CaptureSnapshot *cur)
{
    if (cur->frame != prev->frame + 1u || cur->scene != prev->scene || prev->timer >= cur->timer ||
        cur->mirror != prev->mirror || cur->displayHeight != prev->displayHeight) {
        return 0;
    }
    for (const CaptureSnapshot *s : {prev, cur}) {
        if (s->overflow[kCaptureOverflowPackets] != 0 || s->overflow[kCaptureOverflowFaces] != 0) {
            return 0;
        }
    }
    for (int32_t i = 0; i < 3; i++) {
        if (!WithinLimit(cur->camera[i], prev->camera[i], kCameraMoveLimit)) {
            return 0;
        }
        for (int32_t j = 0; j < 3; j++) {
            if (!WithinLimit(cur->cameraMatrix.m[i][j], prev->cameraMatrix.m[i][j], kRotationChangeLimit)) {
                return 0;
            }
        }
    }
    return 1;
}

// Pairs up the two sides' entries group by group: the current side's keys
// go into the table, the previous side's are looked up; `found` is called
// for every previous entry whose key one current entry alone has.
template <typename Found>
void MatchGroups(const uint16_t *prevGroups, int32_t prevCount, const uint16_t *curGroups, int32_t curCount,
                 Found found)
{
    ClassicMotionState &m = g_ClassicMotion;
    MotionGroupEntries(&m.grouped[kMotionPrev], prevGroups, prevCount, kMotionKeyGroups);
    MotionGroupEntries(&m.grouped[kMotionCur], curGroups, curCount, kMotionKeyGroups);
    const MotionGroups &p = m.grouped[kMotionPrev], &c = m.grouped[kMotionCur];
    for (int32_t g = 0; g < kMotionKeyGroups; g++) {
        if (p.start[g] == p.start[g + 1] || c.start[g] == c.start[g + 1]) {
            continue;
        }
        MotionTableBegin(MotionGroupSize(&c, g));
        for (int32_t r = c.start[g]; r < c.start[g + 1]; r++) {
            for (int32_t j = c.runs[r].first; j < c.runs[r].end; j++) {
                MotionTableInsert(m.keys[kMotionCur][j], j);
            }
        }
        for (int32_t r = p.start[g]; r < p.start[g + 1]; r++) {
            for (int32_t i = p.runs[r].first; i < p.runs[r].end; i++) {
                const int32_t j = MotionTableLookup(m.keys[kMotionPrev][i]);
                if (j >= 0) {
                    found(i, j);
                }
            }
        }
    }
}

void MatchFaces(const CaptureSnapshot *prev, const CaptureSnapshot *cur)
{
    ClassicMotionState &m = g_ClassicMotion;
    MotionKeyFaces(cur, kMotionCur);
    MotionKeyFaces(prev, kMotionPrev);
    MatchGroups(m.faceGroup[kMotionPrev], MotionFaceCount(prev), m.faceGroup[kMotionCur], MotionFaceCount(cur),
                [&m](int32_t i, int32_t j) {
                    m.faceMatch[i] = j;
                    m.faceProjectable[i] = 1;
                    m.faceMatchCount++;
                });
}

// A previous packet's polygon, kept for the later steps and the moves, and
// its vertex space: its face's, split by table.
void ReadPacket(const CaptureSnapshot *prev, int32_t i)
{
    ClassicMotionState &m = g_ClassicMotion;
    ClassicMotionPolygon own;
    const CapturePacket &p = prev->packets[i];
    m.polygon3d[i] = (uint8_t)MotionIs3dPolygon(&p);
    m.vertexCount[i] = (uint8_t)MotionPolygonCoordinates(&p, &own);
    const int32_t face = m.sourceFace[i];
    const int32_t space = (face >= 0 ? m.faceSpace[face] : 0) + (p.table == 1 ? 1 : 0);
    m.packetSpace[i] = (uint16_t)(m.polygon3d[i] && m.vertexCount[i] > 0 ? space : kMotionNoGroup);
    for (int32_t k = 0; k < 4; k++) {
        m.points[i][k][0] = (int16_t)(k < m.vertexCount[i] ? own.x[k] : 0);
        m.points[i][k][1] = (int16_t)(k < m.vertexCount[i] ? own.y[k] : 0);
    }
}

// The same vertex count, every point on screen and none moved far; the
// motion is kept for the match.
int32_t CloseEnough(int32_t i, const CapturePacket *b)
{
    ClassicMotionState &m = g_ClassicMotion;
    ClassicMotionPolygon pb;
    const int32_t count = m.vertexCount[i];
    if (MotionPolygonCoordinates(b, &pb) != count) {
        return 0;
    }
    for (int32_t k = 0; k < count; k++) {
        const int32_t ax = m.points[i][k][0], ay = m.points[i][k][1];
        for (const int32_t v : {ax, ay, pb.x[k], pb.y[k]}) {
            if (v < -kMotionCoordinateLimit || v > kMotionCoordinateLimit) {
                return 0;
            }
        }
        if (!WithinLimit(ax, pb.x[k], kMotionMoveLimit) || !WithinLimit(ay, pb.y[k], kMotionMoveLimit)) {
            return 0;
        }
    }
    for (int32_t k = 0; k < count; k++) {
        m.motion[i][k][0] = (int16_t)(pb.x[k] - m.points[i][k][0]);
        m.motion[i][k][1] = (int16_t)(pb.y[k] - m.points[i][k][1]);
    }
    return 1;
}

// A current packet claimed twice goes to nobody.
void Claim(int32_t i, int32_t j)
{
    ClassicMotionState &m = g_ClassicMotion;
    const int32_t owner = m.matchOwner[j];
    if (owner == -1) {
        m.matchOwner[j] = i;
        m.packetMatch[i] = j;
        m.matchCount++;
    } else if (owner >= 0) {
        m.packetMatch[owner] = -1;
        m.matchCount--;
        m.matchOwner[j] = kMotionContested;
    }
}

void MatchPackets(const CaptureSnapshot *prev, const CaptureClassicSource *prevSources, const CaptureSnapshot *cur,
                  const CaptureClassicSource *curSources)
{
    ClassicMotionState &m = g_ClassicMotion;
    for (int32_t j = 0; j < MotionPacketCount(cur); j++) {
        MotionKeyPacket(cur, curSources, kMotionCur, j, MotionSourceFace(cur, curSources, j));
    }
    for (int32_t i = 0; i < MotionPacketCount(prev); i++) {
        m.sourceFace[i] = MotionSourceFace(prev, prevSources, i);
        MotionKeyPacket(prev, prevSources, kMotionPrev, i, m.sourceFace[i]);
        ReadPacket(prev, i);
    }
    MatchGroups(m.packetGroup[kMotionPrev], MotionPacketCount(prev), m.packetGroup[kMotionCur],
                MotionPacketCount(cur), [cur](int32_t i, int32_t j) {
                    if (CloseEnough(i, &cur->packets[j])) {
                        Claim(i, j);
                    }
                });
}

// Whether a 3D polygon can follow its matched face: every point inside it.
uint8_t CanFollow(int32_t i)
{
    ClassicMotionState &m = g_ClassicMotion;
    const int32_t face = m.sourceFace[i];
    const int32_t count = m.vertexCount[i];
    if (!m.polygon3d[i] || face < 0 || !m.faceProjectable[face] || count == 0) {
        return 0;
    }
    float xs[4], ys[4];
    for (int32_t k = 0; k < count; k++) {
        xs[k] = m.points[i][k][0];
        ys[k] = m.points[i][k][1];
    }
    return (uint8_t)ClassicMotionFaceCoordinates(face, xs, ys, count, 0.0f);
}

// Following matters to a packet without a match, or to the statistics of
// one whose match a hold takes away; packets that keep their match are
// moved by it and never asked.
void FollowFaces(const CaptureSnapshot *prev, int32_t afterHolds)
{
    ClassicMotionState &m = g_ClassicMotion;
    for (int32_t i = 0; i < MotionPacketCount(prev); i++) {
        if (afterHolds ? m.held[i] && m.followFace[i] == kMotionFollowUnknown : m.packetMatch[i] < 0) {
            m.followFace[i] = CanFollow(i);
        } else if (!afterHolds) {
            m.followFace[i] = kMotionFollowUnknown;
        }
    }
}

void CountStats(const CaptureSnapshot *prev, int32_t candidates)
{
    ClassicMotionState &m = g_ClassicMotion;
    ClassicMotionStats &s = m.stats;
    for (int32_t i = 0; i < MotionPacketCount(prev); i++) {
        if (!m.polygon3d[i]) {
            continue;
        }
        const int32_t face = m.sourceFace[i];
        const int32_t course = face >= 0 && m.faceCourse[face];
        const int32_t moving = m.packetMatch[i] >= 0 || m.followFace[i];
        s.polygons++;
        s.coursePolygons += course;
        s.moving += moving;
        s.courseMoving += course && moving;
    }
    s.candidates = candidates;
    s.faceParents = m.faceMatchCount;
}

} // namespace

void ClassicMotionReset(void)
{
    Clear();
}

void ClassicMotionPrepare(const CaptureSnapshot *prev, const CaptureClassicSource *prevSources,
                          const CaptureSnapshot *cur, const CaptureClassicSource *curSources)
{
    ClassicMotionState &m = g_ClassicMotion;
    if (m.prepared && prev == m.prev && cur == m.cur && prev->frame == m.prevFrame && cur->frame == m.curFrame) {
        return;
    }
    Clear();
    if (prev == nullptr || cur == nullptr || prevSources == nullptr || curSources == nullptr) {
        return;
    }
    m.prev = prev;
    m.cur = cur;
    m.prevFrame = prev->frame;
    m.curFrame = cur->frame;
    m.prepared = 1;
    if (!PassesGates(prev, cur)) {
        return;
    }
    m.clean = 0;
    MotionMapDraws(prev, cur);
    MatchFaces(prev, cur);
    MatchPackets(prev, prevSources, cur, curSources);
    const int32_t candidates = m.matchCount;
    FollowFaces(prev, 0);
    MotionJoinComponents(prev);
    FollowFaces(prev, 1);
    CountStats(prev, candidates);
}

int32_t ClassicMotionMatchCount(void)
{
    return g_ClassicMotion.matchCount;
}

void ClassicMotionGetStats(ClassicMotionStats *out)
{
    *out = g_ClassicMotion.stats;
}
