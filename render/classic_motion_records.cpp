// The records of captures kept between preparations. The game prepares
// consecutive pairs, (A, B) then (B, C): B's record, worked out when it was
// the current capture, serves again when it is the previous one, so each
// new pair works out one capture, not two. Two records are kept: the pair's
// other capture's is never the one replaced.
#include "render/classic_motion_local.h"

namespace {

int32_t StandsFor(const MotionRecord &c, const CaptureSnapshot *s, const CaptureClassicSource *sources)
{
    return c.valid && c.snapshot == s && c.sources == sources && c.frame == s->frame && c.scene == s->scene &&
           c.timer == s->timer && c.drawCount == MotionDrawCount(s) && c.terrainCount == s->terrainCount &&
           c.faceCount == MotionFaceCount(s) && c.packetCount == MotionPacketCount(s);
}

MotionRecord *Find(const CaptureSnapshot *s, const CaptureClassicSource *sources)
{
    for (MotionRecord &c : g_ClassicMotion.records) {
        if (StandsFor(c, s, sources)) {
            return &c;
        }
    }
    return nullptr;
}

} // namespace

const MotionRecord *MotionRecordFind(const CaptureSnapshot *s, const CaptureClassicSource *sources)
{
    return Find(s, sources);
}

MotionRecord *MotionRecordFor(const CaptureSnapshot *s, const CaptureClassicSource *sources,
                              const MotionRecord *keep, int32_t linked)
{
    MotionRecord *records = g_ClassicMotion.records;
    MotionRecord *c = Find(s, sources);
    if (c == nullptr) {
        c = keep == &records[0] ? &records[1] : &records[0];
        c->valid = 0;
        c->linked = 0;
        c->snapshot = s;
        c->sources = sources;
        c->frame = s->frame;
        c->scene = s->scene;
        c->timer = s->timer;
        c->drawCount = MotionDrawCount(s);
        c->terrainCount = s->terrainCount;
        c->faceCount = MotionFaceCount(s);
        c->packetCount = MotionPacketCount(s);
        MotionKeyCapture(c, s, sources);
        MotionDrawsOfCapture(c, s);
        c->valid = 1;
    }
    if (linked && !c->linked) {
        MotionLinkVertices(c);
    }
    return c;
}

void MotionRecordsForget(void)
{
    for (MotionRecord &c : g_ClassicMotion.records) {
        c.valid = 0;
    }
}
