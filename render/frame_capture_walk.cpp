// The walk of the frame's two ordering tables into the building snapshot.
// The links are the game's own and are trusted as the GPU library's walk
// trusts them: a link below 4096 or off 4-byte alignment ends a table's
// walk, and so does a chain longer than any table plus a full primitive
// buffer could hold (a loop). Words are read only after the packet's word
// count has been checked.
#include "render/frame_capture_local.h"

#include "game/scene/frame_context.h"

#include <string.h>

namespace {

constexpr uintptr_t kLowestLink = 4096;
constexpr int32_t kEndPacketWords = 4;
// Every element a walk may meet: the entries and as many 16-byte tags as
// the primitive buffer holds.
constexpr int32_t kWalkLimit = kOrderingTableEntries + kPrimitiveBufferBytes / (int32_t)sizeof(PacketTag);
static_assert(kWalkLimit == 704 + 524318);

constexpr uint32_t kPackedCodeFirst = 0x20;
constexpr uint32_t kPackedCodeLast = 0x7F;
constexpr uint32_t kCodeRaw = 0x01;      // textured without shading
constexpr uint32_t kCodeTextured = 0x04;
constexpr uint32_t kCodeQuad = 0x08;
constexpr uint32_t kTopByte = 0x00FFFFFF; // mask that clears it
constexpr uint32_t kLowHalf = 0x0000FFFF;

uint64_t TagNext(const uint8_t *packet)
{
    uint64_t next;
    memcpy(&next, packet, sizeof(next));
    return next;
}

uint32_t TagWords(const uint8_t *packet)
{
    return packet[offsetof(PacketTag, count)];
}

// Drawing primitives pack their words from byte 16; every other packet
// keeps one word in the low half of each 8-byte slot.
void ReadWords(const uint8_t *packet, uint32_t count, uint32_t *out)
{
    const uint8_t *words = packet + sizeof(PacketTag);
    const uint32_t code = words[3];
    const uint32_t stride = code >= kPackedCodeFirst && code <= kPackedCodeLast ? 4 : 8;
    for (uint32_t i = 0; i < count; i++) {
        memcpy(&out[i], words + stride * i, sizeof(uint32_t));
    }
}

// The shared end packet of every cleared table: four no-ops ending the chain.
int32_t IsEndPacket(const uint8_t *packet, uint32_t count)
{
    if (count != kEndPacketWords || TagNext(packet) != kGpuChainEnd) {
        return 0;
    }
    uint32_t words[kEndPacketWords];
    ReadWords(packet, count, words);
    return words[0] == 0 && words[1] == 0 && words[2] == 0 && words[3] == 0;
}

struct Walk {
    CaptureSnapshot *snapshot;
    uintptr_t buffer;  // the primitive buffer
    int32_t rangeTable; // the block tables are filled
    int32_t faceTable;
    CaptureClassicSource *sources; // classic presentation only
    int32_t modern;
    int32_t table;
    int32_t bucket;
};

// Ordered runs inside the primitive buffer are found through a block table:
// per block, the last run beginning before the block ends; a lookup steps
// back from there while the run begins after the address. Runs out of
// order or outside the buffer are searched for.
int32_t BuildBlockTable(const CaptureRange *runs, const CaptureRangeList *list, uintptr_t buffer, int32_t shift,
                        int32_t *table)
{
    const int32_t count = list->count;
    if (list->unordered || count == 0 || runs[0].begin < buffer || runs[count - 1].end > buffer + kPrimitiveBufferBytes) {
        return 0;
    }
    // Blocks after the last run's end are never looked up.
    const int32_t blocks = (int32_t)((runs[count - 1].end - buffer) >> shift) + 1;
    int32_t run = -1;
    for (int32_t block = 0; block < blocks; block++) {
        const uintptr_t blockEnd = buffer + ((uintptr_t)(block + 1) << shift);
        while (run + 1 < count && runs[run + 1].begin < blockEnd) {
            run++;
        }
        table[block] = run;
    }
    return 1;
}

int32_t FindRun(const CaptureRange *runs, const CaptureRangeList *list, const int32_t *table, int32_t shift,
                uintptr_t buffer, uintptr_t address)
{
    if (table == nullptr || address < buffer || address >= buffer + kPrimitiveBufferBytes) {
        return CaptureRangeFind(runs, list, address);
    }
    if (address >= runs[list->count - 1].end) {
        return -1;
    }
    int32_t run = table[(address - buffer) >> shift];
    while (run >= 0 && runs[run].begin > address) {
        run--;
    }
    return run >= 0 && address < runs[run].end ? run : -1;
}

void FillSource(const Walk *w, CaptureClassicSource *source, uintptr_t address)
{
    const CaptureState &c = g_Capture;
    const int32_t face = FindRun(c.faceRuns, &c.faceList, w->faceTable ? c.faceBlocks : nullptr,
                                 kCaptureFaceBlockShift, w->buffer, address);
    if (face >= 0) {
        const CaptureRange &run = c.faceRuns[face];
        source->face = face;
        source->offset = (int32_t)(address - run.begin);
        source->size = (int32_t)(run.end - run.begin);
    }
}

void RecordPacket(Walk *w, const uint8_t *packet, uint32_t count, int32_t range3d)
{
    CaptureSnapshot *s = w->snapshot;
    if (s->packetCount >= kCaptureMaxPackets) {
        s->overflow[kCaptureOverflowPackets]++;
        return;
    }
    const uintptr_t address = (uintptr_t)packet;
    CapturePacket *p = &s->packets[s->packetCount];
    memset(p, 0, sizeof(*p));
    p->bucket = (uint16_t)w->bucket;
    p->table = (uint8_t)w->table;
    p->wordCount = (uint8_t)count;
    p->skyTile = -1;
    if (w->sources != nullptr) {
        CaptureClassicSource *source = &w->sources[s->packetCount];
        source->face = -1;
        source->offset = 0;
        source->size = 0;
        if (range3d >= 0) {
            p->flags |= kCapturePacket3d;
            FillSource(w, source, address);
        }
    }
    const CaptureState &c = g_Capture;
    for (int32_t i = 0; i < c.skyCount; i++) {
        if (address >= c.skyRanges[i].begin && address < c.skyRanges[i].end) {
            p->flags |= kCapturePacketSky;
            p->skyTile = (int16_t)((address - c.skyRanges[i].begin) / kCaptureSkyTileBytes);
            break;
        }
    }
    ReadWords(packet, count, p->words);
    CaptureNormalisePacket(p);
    s->packetCount++;
}

void VisitPacket(Walk *w, const uint8_t *packet, uint32_t count)
{
    CaptureSnapshot *s = w->snapshot;
    const CaptureState &c = g_Capture;
    const int32_t range3d = w->modern || w->sources != nullptr
                                ? FindRun(c.ranges3d, &c.list3d, w->rangeTable ? c.rangeBlocks : nullptr,
                                          kCaptureRangeBlockShift, w->buffer, (uintptr_t)packet)
                                : -1;
    if (w->modern && range3d >= 0) {
        s->overflow[kCaptureSkipped3d]++;
        return;
    }
    if (count > kCaptureMaxPacketWords) {
        s->overflow[kCaptureOverflowBroken]++;
        return;
    }
    if (count == 0) {
        return;
    }
    RecordPacket(w, packet, count, range3d);
}

void WalkTable(Walk *w, const PacketTag *table)
{
    const uintptr_t first = (uintptr_t)table;
    const uintptr_t last = first + kOrderingTableEntries * sizeof(PacketTag);
    const uint8_t *element = (const uint8_t *)&table[kOrderingTableLast];
    for (int32_t step = 0;; step++) {
        if (step == kWalkLimit) {
            w->snapshot->overflow[kCaptureOverflowBroken]++;
            return;
        }
        const uintptr_t address = (uintptr_t)element;
        const uint32_t count = TagWords(element);
        if (address >= first && address < last) {
            w->bucket = (int32_t)((address - first) / sizeof(PacketTag));
        } else if (IsEndPacket(element, count)) {
            return;
        } else {
            VisitPacket(w, element, count);
        }
        const uint64_t next = TagNext(element);
        if (next == kGpuChainEnd) {
            return;
        }
        if (next < kLowestLink || (next & 3) != 0) {
            w->snapshot->overflow[kCaptureOverflowBroken]++;
            return;
        }
        element = (const uint8_t *)(uintptr_t)next;
    }
}

} // namespace

void CaptureWalkTables(void)
{
    if (g_DrawBuffer == nullptr) {
        return;
    }
    CaptureState &c = g_Capture;
    Walk w{};
    w.snapshot = CaptureBuilding();
    w.sources = c.frameClassic ? c.sources[c.building] : nullptr;
    w.modern = c.frameModern;
    w.buffer = (uintptr_t)g_DrawBuffer->primitives;
    if (w.modern || w.sources != nullptr) {
        w.rangeTable = BuildBlockTable(c.ranges3d, &c.list3d, w.buffer, kCaptureRangeBlockShift, c.rangeBlocks);
    }
    if (w.sources != nullptr) {
        w.faceTable = BuildBlockTable(c.faceRuns, &c.faceList, w.buffer, kCaptureFaceBlockShift, c.faceBlocks);
    }
    w.table = 0;
    w.bucket = kOrderingTableLast;
    WalkTable(&w, g_DrawBuffer->ot0);
    w.table = 1;
    w.bucket = kOrderingTableLast;
    WalkTable(&w, g_DrawBuffer->ot1);
}

void CaptureNormalisePacket(CapturePacket *packet)
{
    uint32_t *words = packet->words;
    const uint32_t code = words[0] >> 24;
    const int32_t quad = (code & kCodeQuad) != 0;
    const int32_t textured = (code & kCodeTextured) != 0;
    const int32_t raw = (code & kCodeRaw) != 0;
    if ((code & 0xF0) == 0x50 && packet->wordCount == 4) {
        // Gouraud line: the second colour's command byte is unused.
        words[2] &= kTopByte;
    } else if ((code & 0xF0) == 0x30) {
        // Gouraud polygon: only the first colour word carries the command.
        const int32_t stride = textured ? 3 : 2;
        const int32_t colours = quad ? 4 : 3;
        for (int32_t k = 1; k < colours; k++) {
            words[stride * k] &= kTopByte;
        }
        if (textured) {
            words[8] &= kLowHalf;
            if (quad) {
                words[11] &= kLowHalf;
            }
        }
    } else if ((code & 0xF0) == 0x20 && textured && raw) {
        // Raw-textured flat polygon: colour and pad halves unused.
        words[0] &= ~kTopByte;
        words[6] &= kLowHalf;
        if (quad) {
            words[8] &= kLowHalf;
        }
    } else if (code >= 0x60 && code <= kPackedCodeLast && textured && raw) {
        // Raw-textured rectangle: the colour is unused.
        words[0] &= ~kTopByte;
    }
}
