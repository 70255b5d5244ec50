// The records of captures kept between preparations. The game prepares
// consecutive pairs, (A, B) then (B, C): B's record, worked out when it was
// the current capture, serves again when it is the previous one, so each
// new pair works out one capture, not two. Two records are kept: the pair's
// other capture's is never the one replaced.
#include "render/classic_motion_local.h"

namespace {

int32_t StandsFor(const MotionCapture &c, const CaptureSnapshot *s, const CaptureClassicSource *sources)
{
    return c.valid && c.snapshot == s && c.sources == sources && c.frame == s->frame && c.scene == s->scene &&
           c.timer == s->timer && c.drawCount == MotionDrawCount(s) && c.terrainCount == s->terrainCount &&
           c.faceCount == MotionFaceCount(s) && c.packetCount == MotionPacketCount(s);
}

MotionCapture *Find(const CaptureSnapshot *s, const CaptureClassicSource *sources)
{
    for (MotionCapture &c : g_ClassicMotion.captures) {
        if (StandsFor(c, s, sources)) {
            return &c;
        }
    }
    return nullptr;
}

} // namespace

const MotionCapture *MotionCaptureFind(const CaptureSnapshot *s, const CaptureClassicSource *sources)
{
    return Find(s, sources);
}

const MotionCapture *MotionCaptureFor(const CaptureSnapshot *s, const CaptureClassicSource *sources,
                                      const MotionCapture *keep, int32_t linked)
{
    MotionCapture *captures = g_ClassicMotion.captures;
    MotionCapture *c = Find(s, sources);
    if (c == nullptr) {
        c = keep == &captures[0] ? &captures[1] : &captures[0];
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

void MotionCapturesForget(void)
{
    for (MotionCapture &c : g_ClassicMotion.captures) {
        c.valid = 0;
    }
}
