// The scene trace's lines and the two hashes over a snapshot: the trace's,
// which leaves out what differs between runs (frame number, clip, host
// addresses), and the publication check's, over every used byte.
#include "render/frame_capture_local.h"
#include "render/render_hash.h"

#include <stddef.h>

namespace {

// Only the used records are hashed, count times record size, so stale bytes past the counts from
// an earlier frame cannot change the hash.
uint64_t HashRecords(uint64_t hash, const CaptureSnapshot *s)
{
    hash = RenderHashBytes(hash, s->terrain, (size_t)s->terrainCount * sizeof(CaptureTerrain));
    hash = RenderHashBytes(hash, s->packets, (size_t)s->packetCount * sizeof(CapturePacket));
    return RenderHashBytes(hash, s->faces, (size_t)s->faceCount * sizeof(CaptureFace));
}

void WritePacketLines(FILE *out, const CaptureSnapshot *s)
{
    for (int32_t i = 0; i < s->packetCount; i++) {
        const CapturePacket &p = s->packets[i];
        fprintf(out, "scene-packet frame=%u index=%d table=%d bucket=%d flags=%02x words=", s->frame, i, p.table,
                p.bucket, p.flags);
        // Only the packet's own wordCount words are printed, as eight hex digits each and
        // separated by commas.
        for (int32_t k = 0; k < p.wordCount; k++) {
            fprintf(out, k == 0 ? "%08x" : ",%08x", p.words[k]);
        }
        fputc('\n', out);
    }
}

} // namespace

uint64_t CaptureTraceHash(const CaptureSnapshot *s)
{
    // The first span covers scene and timer and leaves out frame; the second covers the camera
    // matrix and position and stops before the counts and the overflow counters.
    uint64_t hash = RenderHashBytes(kRenderHashBasis, &s->scene, offsetof(CaptureSnapshot, displayHeight) -
                                                         offsetof(CaptureSnapshot, scene));
    hash = RenderHashBytes(hash, &s->cameraMatrix, offsetof(CaptureSnapshot, drawCount) -
                                                 offsetof(CaptureSnapshot, cameraMatrix));
    for (int32_t i = 0; i < s->drawCount; i++) {
        // The model table is a host address: an identity, not content.
        CaptureDraw draw = s->draws[i];
        draw.modelTable = 0;
        hash = RenderHashBytes(hash, &draw, sizeof(draw));
    }
    return HashRecords(hash, s);
}

uint64_t CapturePublicationHash(const CaptureSnapshot *s)
{
    // The whole header is hashed here, frame number, counts and overflow counters included.
    uint64_t hash = RenderHashBytes(kRenderHashBasis, s, offsetof(CaptureSnapshot, draws));
    hash = RenderHashBytes(hash, s->draws, (size_t)s->drawCount * sizeof(CaptureDraw));
    return HashRecords(hash, s);
}

void CaptureWriteTrace(const CaptureSnapshot *s)
{
    FILE *out = g_Capture.trace;
    int32_t cells = 0;
    for (int32_t i = 0; i < s->terrainCount; i++) {
        cells += s->terrain[i].cellCount;
    }
    // The overflow list prints draws, packets, broken, faces and then the range overflow, which
    // comes from the capture state and not from the snapshot.
    fprintf(out,
            "scene-frame frame=%u scene=%d timer=%d draws=%d terrain=%d cells=%d packets=%d faces=%d "
            "skipped3d=%d overflow=%d,%d,%d,%d,%d hash=%016llx\n",
            s->frame, s->scene, s->timer, s->drawCount, s->terrainCount, cells, s->packetCount, s->faceCount,
            (int32_t)s->overflow[kCaptureSkipped3d], (int32_t)s->overflow[kCaptureOverflowDraws],
            (int32_t)s->overflow[kCaptureOverflowPackets], (int32_t)s->overflow[kCaptureOverflowBroken],
            (int32_t)s->overflow[kCaptureOverflowFaces], (int32_t)g_Capture.rangeOverflow,
            (unsigned long long)CaptureTraceHash(s));
    if (g_Capture.traceVerbose) {
        WritePacketLines(out, s);
    }
    // Each frame's lines are flushed, so the trace is complete up to the last finished frame.
    fflush(out);
}
