// Preparing a pair of captures: the gates that decide whether the two
// frames can be moved between at all, then draws, faces and packets matched
// by key, faces followed, components held, and the statistics. What each
// capture brings alone (keys, their index, polygons, shared vertices) is in
// its record, worked out once and kept for the next pair; the pair's own
// work is matching one owner at a time (a draw, whose entries the captures
// keep together, or a bucket of terrain owners) and what follows from the
// matches.
#include "render/classic_motion_local.h"

#include <initializer_list>
#include <math.h>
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
    m.side[kMotionPrev] = m.side[kMotionCur] = nullptr;
    m.matchCount = m.faceMatchCount = 0;
    m.stats = {};
    if (m.clean) {
        return;
    }
    memset(m.packetMatch, 0xFF, sizeof(m.packetMatch));
    memset(m.matchOwner, 0xFF, sizeof(m.matchOwner));
    memset(m.faceMatch, 0xFF, sizeof(m.faceMatch));
    memset(m.faceProjectable, 0, sizeof(m.faceProjectable));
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

// Whether group g of the current capture has the keys of group pg of the
// previous one place by place (one run each, of one length): then each
// previous entry's key is at its place, and the two groups' keys are the
// same keys, so whether any is shared is known for both once it is known
// for either.
int32_t SameKeysByPlace(const MotionGroups &p, int32_t pg, const uint64_t *prevKeys, const MotionGroups &c, int32_t g,
                        const uint64_t *curKeys)
{
    if (p.start[pg + 1] - p.start[pg] != 1 || c.start[g + 1] - c.start[g] != 1) {
        return 0;
    }
    const MotionRun &pr = p.runs[p.start[pg]], &cr = c.runs[c.start[g]];
    const int32_t n = pr.end - pr.first;
    if (n != cr.end - cr.first) {
        return 0;
    }
    int32_t k = 0;
    while (k < n && prevKeys[pr.first + k] == curKeys[cr.first + k]) {
        k++;
    }
    return k == n;
}

// Pairs up the two sides' entries group by group (a draw of the current
// capture with the previous draw mapped to it, a bucket of terrain owners
// with the same bucket): `found` is called for every previous entry whose
// key one current entry alone has. Consecutive frames mostly capture a
// draw's faces and packets alike and in the same order, so a group with
// the previous group's keys in the same places, none shared, pairs them
// place by place; only the other groups fill their slots in the current
// capture's index, and even there each previous entry is first compared
// with the current entry at the same place.
template <typename Found>
void MatchGroups(const MotionGroups &p, const uint64_t *prevKeys, MotionIndex &prevIndex, const MotionGroups &c,
                 const uint64_t *curKeys, MotionIndex &index, Found found)
{
    const ClassicMotionState &m = g_ClassicMotion;
    for (int32_t g = 0; g < kMotionKeyGroups; g++) {
        const int32_t pg = g < kCaptureMaxDraws ? m.reverseDrawMap[g] : g;
        if (c.start[g] == c.start[g + 1] || pg < 0 || p.start[pg] == p.start[pg + 1]) {
            continue;
        }
        const MotionRun &cr = c.runs[c.start[g]];
        if (!index.filled[g] && SameKeysByPlace(p, pg, prevKeys, c, g, curKeys)) {
            if (index.unique[g] == kMotionUniqueUnknown) {
                index.unique[g] = prevIndex.unique[pg];
            } else if (prevIndex.unique[pg] == kMotionUniqueUnknown) {
                prevIndex.unique[pg] = index.unique[g];
            }
            if (index.unique[g] == kMotionUnique) {
                const MotionRun &pr = p.runs[p.start[pg]];
                for (int32_t i = pr.first; i < pr.end; i++) {
                    found(i, cr.first + (i - pr.first));
                }
                continue;
            }
        }
        if (!index.filled[g]) {
            MotionIndexFill(&index, &c, curKeys, g);
        }
        // Places in one run of each side only.
        const int32_t aligned = index.unique[g] == kMotionUnique && p.start[pg + 1] - p.start[pg] == 1 &&
                                c.start[g + 1] - c.start[g] == 1;
        for (int32_t r = p.start[pg]; r < p.start[pg + 1]; r++) {
            const MotionRun &pr = p.runs[r];
            for (int32_t i = pr.first; i < pr.end; i++) {
                const int32_t place = cr.first + (i - pr.first);
                const int32_t j = aligned && place < cr.end && curKeys[place] == prevKeys[i]
                                      ? place
                                      : MotionIndexLookup(&index, curKeys, g, prevKeys[i]);
                if (j >= 0) {
                    found(i, j);
                }
            }
        }
    }
}

// A matched face is followed only when its corners move on screen.
void MatchFaces(MotionRecord *prev, MotionRecord *cur)
{
    MatchGroups(prev->faceRuns, prev->faceKey, prev->faceIndex, cur->faceRuns, cur->faceKey, cur->faceIndex,
                [prev, cur](int32_t i, int32_t j) {
                    ClassicMotionState &m = g_ClassicMotion;
                    m.faceMatch[i] = j;
                    m.faceProjectable[i] = (uint8_t)MotionFacePairOnScreen(prev->snapshot, i, cur->snapshot, j);
                    m.faceMatchCount++;
                });
}

// The same vertex count, every point on screen and none moved far; the
// motion is kept for the match. Points past the count are zero on both
// sides, so all four are compared.
int32_t CloseEnough(const MotionRecord *prev, int32_t i, const MotionRecord *cur, int32_t j)
{
    if (cur->vertexCount[j] != prev->vertexCount[i] || !prev->onScreen[i] || !cur->onScreen[j]) {
        return 0;
    }
    // All eight coordinates at once (points are 11-bit: no difference
    // overflows).
    static_assert(sizeof(MotionLanes) == sizeof(prev->points[i]));
    MotionLanes a, b;
    memcpy(&a, prev->points[i], sizeof(a));
    memcpy(&b, cur->points[j], sizeof(b));
    const MotionLanes motion = b - a;
    const MotionLanes far = (motion > (int16_t)kMotionMoveLimit) | (motion < (int16_t)-kMotionMoveLimit);
    uint64_t any[2];
    memcpy(any, &far, sizeof(any));
    if ((any[0] | any[1]) != 0) {
        return 0;
    }
    memcpy(g_ClassicMotion.motion[i], &motion, sizeof(motion));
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

void MatchPackets(MotionRecord *prev, MotionRecord *cur)
{
    MatchGroups(prev->packetRuns, prev->packetKey, prev->packetIndex, cur->packetRuns, cur->packetKey,
                cur->packetIndex,
                [prev, cur](int32_t i, int32_t j) {
                    if (CloseEnough(prev, i, cur, j)) {
                        Claim(i, j);
                    }
                });
}

// Whether a 3D polygon can follow its matched face: every point inside it,
// and none carried further than a match may move.
uint8_t CanFollow(const MotionRecord *prev, int32_t i)
{
    const ClassicMotionState &m = g_ClassicMotion;
    const int32_t face = prev->sourceFace[i];
    const int32_t count = prev->vertexCount[i];
    if (!prev->polygon3d[i] || face < 0 || !m.faceProjectable[face] || count == 0) {
        return 0;
    }
    float xs[4], ys[4];
    for (int32_t k = 0; k < count; k++) {
        xs[k] = prev->points[i][k][0];
        ys[k] = prev->points[i][k][1];
    }
    if (!ClassicMotionFaceCoordinates(face, xs, ys, count, 1.0f)) {
        return 0;
    }
    for (int32_t k = 0; k < count; k++) {
        if (fabsf(xs[k] - prev->points[i][k][0]) > kMotionMoveLimit ||
            fabsf(ys[k] - prev->points[i][k][1]) > kMotionMoveLimit) {
            return 0;
        }
    }
    return 1;
}

// Following matters to a packet without a match, or to the statistics of
// one whose match a hold takes away; packets that keep their match are
// moved by it and never asked.
void FollowFaces(const MotionRecord *prev, int32_t afterHolds)
{
    ClassicMotionState &m = g_ClassicMotion;
    for (int32_t i = 0; i < prev->packetCount; i++) {
        if (afterHolds ? m.held[i] && m.followFace[i] == kMotionFollowUnknown : m.packetMatch[i] < 0) {
            m.followFace[i] = CanFollow(prev, i);
        } else if (!afterHolds) {
            m.followFace[i] = kMotionFollowUnknown;
        }
    }
}

void CountStats(const MotionRecord *prev, int32_t candidates)
{
    const ClassicMotionState &m = g_ClassicMotion;
    ClassicMotionStats s = {};
    for (int32_t i = 0; i < prev->packetCount; i++) {
        if (!prev->polygon3d[i]) {
            continue;
        }
        const int32_t face = prev->sourceFace[i];
        const int32_t course = face >= 0 && prev->faceCourse[face];
        const int32_t moving = m.packetMatch[i] >= 0 || m.followFace[i];
        s.polygons++;
        s.coursePolygons += course;
        s.moving += moving;
        s.courseMoving += course && moving;
    }
    s.candidates = candidates;
    s.faceParents = m.faceMatchCount;
    g_ClassicMotion.stats = s;
}

} // namespace

void ClassicMotionReset(void)
{
    Clear();
    MotionRecordsForget();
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
    // The previous capture's record is usually the last pair's current one.
    MotionRecord *p = MotionRecordFor(prev, prevSources, MotionRecordFind(cur, curSources), 1);
    MotionRecord *c = MotionRecordFor(cur, curSources, p, 0);
    m.side[kMotionPrev] = p;
    m.side[kMotionCur] = c;
    MotionMapDraws(p, prev, c, cur);
    MatchFaces(p, c);
    MatchPackets(p, c);
    const int32_t candidates = m.matchCount;
    FollowFaces(p, 0);
    MotionJoinComponents(p);
    FollowFaces(p, 1);
    CountStats(p, candidates);
}

int32_t ClassicMotionMatchCount(void)
{
    return g_ClassicMotion.matchCount;
}

void ClassicMotionGetStats(ClassicMotionStats *out)
{
    *out = g_ClassicMotion.stats;
}
