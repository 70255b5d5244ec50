// A whole capture through the 2D replay. The modern presentation draws the
// world itself and replays only what lies over or behind it: the sky, the
// 2D layer and the mirror panel's own packets; the classic one replays
// everything, its 3D packets moved by classic motion.
#include "modern/modern_overlay.h"
#include "render/frame_capture.h"
#include "render/render_hash.h"

enum {
    kLayerSky = 0,
    kLayer2d = 1,
    kLayerMirrorPanel = 2,
    kGroupMain = 0,
    kGroupMirrorPanel = 1,
    kFirst3dBucket = 576, // buckets from here hold the world's faces
};

static bool Environment(const CapturePacket &p)
{
    return p.words[0] > 0xDFFFFFFFu;
}

static void ReplayModern(OverlayReplay *replay, const CaptureSnapshot *capture, OverlayState *state)
{
    OverlayBatchList *list = replay->list;
    for (int32_t i = 0; i < capture->packetCount && i < kCaptureMaxPackets; i++) {
        const CapturePacket &p = capture->packets[i];
        const bool sky = (p.flags & kCapturePacketSky) != 0;
        if (p.table != 0 || (p.flags & kCapturePacket3d) != 0 ||
            !(sky || p.bucket < kFirst3dBucket || Environment(p))) {
            continue;
        }
        list->group = kGroupMain;
        list->layer = sky ? kLayerSky : kLayer2d;
        ModernReplay2DPacket(replay, &p, state);
    }
    // The mirror panel's frame and glass; the state carries over.
    list->group = kGroupMirrorPanel;
    list->layer = kLayerMirrorPanel;
    for (int32_t i = 0; i < capture->packetCount && i < kCaptureMaxPackets; i++) {
        const CapturePacket &p = capture->packets[i];
        if (p.table != 1 || (p.flags & kCapturePacket3d) != 0 ||
            !(Environment(p) || (state->hasScissor && p.bucket < kFirst3dBucket))) {
            continue;
        }
        ModernReplay2DPacket(replay, &p, state);
    }
    list->group = kGroupMain;
    list->layer = kLayer2d;
}

void ModernReplayCapture(OverlayReplay *replay, const CaptureSnapshot *capture)
{
    ModernOverlayBatchesReset(replay->list, kGroupMain, kLayer2d);
    OverlayState state;
    ModernOverlayStateInit(&state, capture->drawOriginY);
    if (!replay->classic) {
        ReplayModern(replay, capture, &state);
        return;
    }
    for (int32_t i = 0; i < capture->packetCount && i < kCaptureMaxPackets; i++) {
        replay->packetIndex = i;
        ModernReplay2DPacket(replay, &capture->packets[i], &state);
    }
    replay->packetIndex = -1;
}

uint64_t ModernOverlayXyHash(const OverlayBatchList *list)
{
    uint64_t hash = kRenderHashBasis;
    for (uint32_t i = 0; i < list->vertexCount; i++) {
        hash = RenderHashBytes(hash, &list->vertices[i].x, sizeof(float));
        hash = RenderHashBytes(hash, &list->vertices[i].y, sizeof(float));
    }
    return hash;
}
