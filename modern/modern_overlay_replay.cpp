// One captured GPU packet replayed as triangles in the 2D logical space:
// x from -X to 320 + X, y from 0 to 240, the console's 320-wide picture
// centred in it. Words are read only below the packet's word count: a
// primitive whose words run out draws nothing.
#include "modern/modern_overlay.h"
#include "modern/modern_overlay_local.h"
#include "render/classic_motion.h"
#include "render/frame_capture.h"

#include <math.h>
#include <stdlib.h>

// The top three bits of the command byte pick the primitive kind in ModernReplay2DPacket; the
// lower bits are flags read by each replay function.
constexpr uint32_t kCommandPolygon = 0x20, kCommandLine = 0x40, kCommandRectangle = 0x60;
constexpr uint32_t kCommandGouraud = 0x10, kCommandQuad = 0x08; // quad: polylines for lines
constexpr uint32_t kCommandTextured = 0x04, kCommandSemi = 0x02, kCommandRaw = 0x01;
constexpr int32_t kSemiModeMask = 0x60, kSemiModeSubtract = 0x40;
// A polyline stops at the first word, from its third point on, whose masked bits equal
// kPolylineEnd. Without one it stops at kPolylinePoints points.
constexpr uint32_t kPolylineEnd = 0x50005000, kPolylineEndMask = 0xF000F000;
constexpr int32_t kPolylinePoints = 8;
constexpr uint32_t kNeutralColour = 0x808080; // textured raw: colour 128 leaves the texel
constexpr float kScreenWidth = 320.0f, kScreenHeight = 240.0f;

// The packet's words, bounded by its count.
struct PacketWords {
    const CapturePacket *packet;
    // Bounded by both the packet's own count and the array's size, so an oversized count cannot
    // read past the array.
    bool at(int32_t i, uint32_t *word) const
    {
        if (i < 0 || i >= packet->wordCount || i >= kCaptureMaxPacketWords) {
            return false;
        }
        *word = packet->words[i];
        return true;
    }
};

static int32_t SignExtend11(uint32_t value)
{
    // Moves bit 10 up to the sign bit and back down: 0x3FF stays 1023, 0x400 becomes -1024, and
    // 0x7FF becomes -1.
    return (int32_t)(value << 21) >> 21;
}

// x comes from bits 0 to 10 and y from bits 16 to 26, each signed, and then the state's drawing
// offset is added.
static void ReadPoint(uint32_t word, const OverlayState &state, float *x, float *y)
{
    *x = (float)(SignExtend11(word & 0x7FF) + state.offsetX);
    *y = (float)(SignExtend11((word >> 16) & 0x7FF) + state.offsetY);
}

static void SetColour(OverlayVertex *v, uint32_t word, bool semi)
{
    v->r = (uint8_t)word;
    v->g = (uint8_t)(word >> 8);
    v->b = (uint8_t)(word >> 16);
    // Alpha holds only whether the primitive is semi-transparent: 0 for semi, 255 otherwise.
    v->a = semi ? 0 : 255;
}

void OverlayPlace(const OverlayReplay *replay, OverlayVertex *v, float x, float y)
{
    // x maps from the range -overscan to logicalWidth - overscan onto -1..1. For example, with
    // logicalWidth 400 and overscan 40, x 160 gives 0. y is flipped, so 0 gives 1 and 240 gives
    // -1.
    v->x = (x + replay->overscan) / (replay->logicalWidth * 0.5f) - 1.0f;
    v->y = 1.0f - y / 120.0f;
    v->z = 0.0f;
    v->w = 1.0f;
}

static bool SkyPacket(const CapturePacket *packet)
{
    return packet->table == 0 && (packet->flags & kCapturePacketSky) != 0;
}

// The packet's scissor in target pixels into *rect: false when it has none;
// *drop when it is narrower or lower than a pixel.
static bool PacketScissor(const OverlayReplay *replay, const CapturePacket *packet, const OverlayState &state,
                          OverlayRect *rect, bool *drop)
{
    *drop = false;
    // Sky packets are never scissored, whatever the state holds.
    if (SkyPacket(packet) || !state.hasScissor) {
        return false;
    }
    *rect = OverlayRect{state.scissorX, state.scissorY, state.scissorWidth, state.scissorHeight};
    // A full-width scissor of the classic picture takes the overscan in.
    if (replay->classic && packet->table == 0 && rect->x == 0 && rect->width >= (int32_t)kScreenWidth) {
        // Rounded up so the band covers a fractional overscan. For example, overscan 40.5 gives a
        // band of 41, so x 0 and width 320 become -41 and 402.
        const int32_t band = (int32_t)ceilf(replay->overscan);
        rect->x = -band;
        rect->width += 2 * band;
    }
    ModernOverlayStateScaleScissor(rect, replay->targetWidth, replay->targetHeight, replay->logicalWidth,
                                   replay->overscan);
    *drop = rect->width < 1 || rect->height < 1;
    return true;
}

static uint8_t Pipeline(bool semi, int32_t drawMode)
{
    // Only semi-transparent primitives whose mode bits under kSemiModeMask equal kSemiModeSubtract
    // get the subtractive pipeline; all others, opaque ones included, get the normal one.
    return semi && (drawMode & kSemiModeMask) == kSemiModeSubtract ? kOverlayPipelineSubtractive
                                                                   : kOverlayPipelineNormal;
}

// Full-screen fills of table 0 reach to the overscan's edges.
static void WidenFullScreen(const OverlayReplay *replay, float *xs, const float *ys, int32_t n)
{
    float minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
    for (int32_t k = 1; k < n; k++) {
        minX = fminf(minX, xs[k]);
        maxX = fmaxf(maxX, xs[k]);
        minY = fminf(minY, ys[k]);
        maxY = fmaxf(maxY, ys[k]);
    }
    // A shape counts as full-screen only if its bounding box reaches within one unit of all four
    // screen edges. Its ys are never changed.
    if (!(minX < 1 && minY < 1 && maxX > kScreenWidth - 1 && maxY > kScreenHeight - 1)) {
        return;
    }
    for (int32_t k = 0; k < n; k++) {
        // Points at or beyond a side edge move out by the overscan; points inside stay. With
        // overscan 40, a quad at x 0 and 320 becomes -40 and 360.
        if (xs[k] <= 0) {
            xs[k] = -replay->overscan;
        } else if (xs[k] >= kScreenWidth) {
            xs[k] = kScreenWidth + replay->overscan;
        }
    }
}

// An untextured sky band reaches past the screen's diagonal along its
// first edge.
static void StretchSkyBand(const OverlayReplay *replay, float *xs, float *ys)
{
    const float dx = xs[1] - xs[0], dy = ys[1] - ys[0];
    const float length = hypotf(dx, dy);
    // A first edge of near-zero length gives no direction to stretch along, and dividing by it
    // would make k huge.
    if (length < 0.001f) {
        return;
    }
    // Each end of the first edge moves by the logical diagonal plus 512 units. With logicalWidth
    // 400 and an edge 100 long, hypot(400, 240) is about 466.5, so k is about 9.8. Points 0 and 2
    // move back along the edge and 1 and 3 move forward.
    const float k = (hypotf(replay->logicalWidth, (float)kScreenHeight) + 512.0f) / length;
    xs[0] -= dx * k;
    ys[0] -= dy * k;
    xs[2] -= dx * k;
    ys[2] -= dy * k;
    xs[1] += dx * k;
    ys[1] += dy * k;
    xs[3] += dx * k;
    ys[3] += dy * k;
}

static void ReplayPolygon(const OverlayReplay *replay, const CapturePacket *packet, const OverlayState &state,
                          const OverlayRect *scissor)
{
    const PacketWords words{packet};
    // Read directly because ModernReplay2DPacket returns early on a packet with no words.
    const uint32_t w0 = packet->words[0];
    const uint32_t cmd = w0 >> 24;
    const bool gouraud = cmd & kCommandGouraud, textured = cmd & kCommandTextured;
    const bool semi = cmd & kCommandSemi, raw = cmd & kCommandRaw;
    const int32_t n = (cmd & kCommandQuad) ? 4 : 3;
    uint32_t colours[4], points[4], texels[4] = {};
    int32_t i = 1;
    // For each vertex the words are read in order: a colour word for every vertex after the first
    // when gouraud (the first uses w0), then a point word, then a texel word when textured. Any
    // missing word returns before anything is emitted.
    for (int32_t k = 0; k < n; k++) {
        colours[k] = w0;
        if ((gouraud && k > 0 && !words.at(i++, &colours[k])) || !words.at(i++, &points[k]) ||
            (textured && !words.at(i++, &texels[k]))) {
            return;
        }
    }
    float xs[4], ys[4];
    for (int32_t k = 0; k < n; k++) {
        ReadPoint(points[k], state, &xs[k], &ys[k]);
    }
    const bool is3d = (packet->flags & kCapturePacket3d) != 0;
    // Only flat, non-3D table-0 shapes are widened, and only when there is an overscan to reach.
    if (packet->table == 0 && !is3d && replay->overscan > 0) {
        WidenFullScreen(replay, xs, ys, n);
    }
    if (is3d && replay->classic) {
        ClassicMotionCoordinates(replay->packetIndex, xs, ys, replay->classicFraction);
    }
    if (SkyPacket(packet)) {
        // A textured sky quad tries ModernSkyBuildSmoothQuad first. When that is not used or
        // returns false, each point is reprojected from the packet's camera to the presentation
        // camera on its own.
        const bool smooth =
            textured && n == 4 && ModernSkyBuildSmoothQuad(packet, replay->packetCamera, replay->presentationCamera, xs, ys);
        for (int32_t k = 0; !smooth && k < n; k++) {
            ModernSkyReprojectPoint(replay->packetCamera, replay->presentationCamera, &xs[k], &ys[k]);
        }
        if (!textured && n == 4) {
            StretchSkyBand(replay, xs, ys);
        }
    }
    // A textured primitive takes its draw mode from bits 16 to 24 of the second vertex's texel
    // word rather than from the state. Its palette comes from the first vertex's texel word.
    const int32_t drawMode = textured ? (int32_t)((texels[1] >> 16) & 0x1FF) : state.drawMode;
    OverlayVertex vertices[4] = {};
    for (int32_t k = 0; k < n; k++) {
        OverlayVertex &v = vertices[k];
        OverlayPlace(replay, &v, xs[k], ys[k]);
        SetColour(&v, textured && raw ? kNeutralColour : colours[k], semi);
        v.u = (float)(texels[k] & 0xFF);
        v.v = (float)((texels[k] >> 8) & 0xFF);
        v.attribute = (uint32_t)drawMode | (textured ? 0 : kOverlayUntextured);
        v.window = state.window;
        v.palette = textured ? texels[0] >> 16 : 0;
    }
    // If the batch array is full, batch is nullptr and the primitive is dropped.
    OverlayBatch *batch = ModernOverlayBatchesBegin(replay->list, Pipeline(semi, drawMode), scissor);
    if (n == 4) {
        ModernOverlayBatchesEmitQuad(replay->list, batch, vertices);
    } else {
        ModernOverlayBatchesEmitTriangle(replay->list, batch, vertices);
    }
}

// One run of whole console pixels of a line, from (x0, y0) up to (x1, y1)
// exclusive, its colour going from c0 at its first pixel to c1 at its last
// along the line.
struct LineRun {
    int32_t x0, y0, x1, y1;
    uint32_t c0, c1;
};

// Each of the low three bytes is interpolated with integer division truncating toward zero:
// channels 0 and 255 at step 2 of 4 give 127. The top byte of the result is 0, and steps of 0
// returns a's channels.
static uint32_t MixColour(uint32_t a, uint32_t b, int64_t step, int64_t steps)
{
    uint32_t mixed = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int64_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        const int64_t c = steps > 0 ? ca + (cb - ca) * step / steps : ca;
        mixed |= (uint32_t)c << shift;
    }
    return mixed;
}

static void EmitRun(const OverlayReplay *replay, const OverlayState &state, const OverlayRect *scissor,
                    const LineRun &run, bool steep, bool semi)
{
    OverlayVertex quad[4] = {};
    for (int32_t k = 0; k < 4; k++) {
        const bool right = k & 1, down = k & 2;
        OverlayPlace(replay, &quad[k], (float)(right ? run.x1 : run.x0), (float)(down ? run.y1 : run.y0));
        // The colour changes along the run's own direction: down the quad for steep runs and
        // across it otherwise, with c1 on the far corners.
        SetColour(&quad[k], (steep ? down : right) ? run.c1 : run.c0, semi);
        quad[k].attribute = (uint32_t)state.drawMode | kOverlayUntextured;
        quad[k].window = state.window;
    }
    ModernOverlayBatchesEmitQuad(replay->list, ModernOverlayBatchesBegin(replay->list, kOverlayPipelineNormal, scissor),
                                 quad);
}

// A segment as the console draws it: one pixel per step along its longer
// axis from one end pixel to the other, both included, each the pixel
// nearest the line. The pixels go out as runs of whole console pixels, so
// at an internal scale above 1 each fills its block as in the console's
// picture scaled up; a thin band along the line would leave parts of those
// blocks uncovered, and the terrain's seam lines behind its cells would
// show the sky there.
static void EmitSegment(const OverlayReplay *replay, const OverlayState &state, const OverlayRect *scissor,
                        const float x[2], const float y[2], const uint32_t colour[2], bool semi)
{
    // The casts truncate toward zero. Ties in length count as not steep, so a 45-degree line walks
    // along x.
    const int32_t ax = (int32_t)x[0], ay = (int32_t)y[0], bx = (int32_t)x[1], by = (int32_t)y[1];
    const bool steep = abs(bx - ax) < abs(by - ay);
    // Walk along the longer axis (major m, minor n) from its lower end.
    const bool swap = steep ? by < ay : bx < ax;
    const int32_t m0 = steep ? (swap ? by : ay) : (swap ? bx : ax), n0 = steep ? (swap ? bx : ax) : (swap ? by : ay);
    const int32_t m1 = steep ? (swap ? ay : by) : (swap ? ax : bx), n1 = steep ? (swap ? ax : bx) : (swap ? ay : by);
    // The colours swap along with the ends, so c0 stays at the walk's first pixel.
    const uint32_t c0 = colour[swap ? 1 : 0], c1 = colour[swap ? 0 : 1];
    const int64_t span = (int64_t)m1 - m0, rise = (int64_t)n1 - n0;
    // Minor coordinate at step i: n0 + floor((2 rise i + span) / (2 span)).
    auto minorAt = [&](int64_t i) -> int32_t {
        if (span == 0) {
            return n0;
        }
        const int64_t num = 2 * rise * i + span, den = 2 * span;
        // Rounds down for a negative numerator too. For example, with n0 0, rise 1 and span 4,
        // steps 0 to 4 give minors 0, 0, 1, 1, 1, so two runs go out.
        return n0 + (int32_t)(num >= 0 ? num / den : -((-num + den - 1) / den));
    };
    int64_t start = 0;
    // The test is <= so both end pixels are drawn: a span of 4 covers 5 pixels, and a zero-length
    // segment still draws one.
    while (start <= span) {
        const int32_t minor = minorAt(start);
        int64_t end = start + 1;
        while (end <= span && minorAt(end) == minor) {
            end++;
        }
        const int32_t a = m0 + (int32_t)start, b = m0 + (int32_t)end;
        // from is the colour of the run's first pixel and to is the colour of its last pixel, at
        // end - 1.
        const uint32_t from = MixColour(c0, c1, start, span), to = MixColour(c0, c1, end - 1, span);
        EmitRun(replay, state, scissor,
                steep ? LineRun{minor, a, minor + 1, b, from, to} : LineRun{a, minor, b, minor + 1, from, to}, steep,
                semi);
        start = end;
    }
}

static void ReplayLine(const OverlayReplay *replay, const CapturePacket *packet, const OverlayState &state,
                       const OverlayRect *scissor)
{
    const PacketWords words{packet};
    const uint32_t w0 = packet->words[0];
    const uint32_t cmd = w0 >> 24;
    const bool gouraud = cmd & kCommandGouraud, polyline = cmd & kCommandQuad, semi = cmd & kCommandSemi;
    const int32_t most = polyline ? kPolylinePoints : 2;
    float xs[kPolylinePoints], ys[kPolylinePoints];
    uint32_t colours[kPolylinePoints];
    int32_t count = 0, i = 1;
    // In a gouraud line each point after the first is preceded by its colour word. The terminator
    // test looks at the word at i, which for those points is that colour word.
    while (count < most) {
        uint32_t word = 0, colour = w0;
        if (!words.at(i, &word) || (polyline && count >= 2 && (word & kPolylineEndMask) == kPolylineEnd)) {
            break;
        }
        if (gouraud && count > 0) {
            colour = word;
            if (!words.at(++i, &word)) {
                break;
            }
        }
        i++;
        colours[count] = colour;
        ReadPoint(word, state, &xs[count], &ys[count]);
        count++;
    }
    // A plain line needs both points. A polyline needs at least two, and words beyond
    // kPolylinePoints points are never read.
    if (count < 2 || (!polyline && count < most)) {
        return;
    }
    for (int32_t k = 0; k + 1 < count; k++) {
        // Passing pointers into the arrays makes EmitSegment read entries k and k + 1.
        EmitSegment(replay, state, scissor, &xs[k], &ys[k], &colours[k], semi);
    }
}

static void ReplayRectangle(const OverlayReplay *replay, const CapturePacket *packet, const OverlayState &state,
                            const OverlayRect *scissor)
{
    const PacketWords words{packet};
    const uint32_t w0 = packet->words[0];
    const uint32_t cmd = w0 >> 24;
    const bool textured = cmd & kCommandTextured, semi = cmd & kCommandSemi, raw = cmd & kCommandRaw;
    // Size bits of 0 read the size from a word: width from bits 0 to 9 and height from bits 16 to
    // 24. Values 1, 2 and 3 give fixed squares of 1, 8 and 16.
    const uint32_t sizeBits = (cmd >> 3) & 3;
    uint32_t point = 0, texel = 0, size = 0;
    int32_t i = 1;
    if (!words.at(i++, &point) || (textured && !words.at(i++, &texel)) || (sizeBits == 0 && !words.at(i++, &size))) {
        return;
    }
    static const int32_t kFixedSizes[4] = {0, 1, 8, 16};
    float x = 0, y = 0;
    ReadPoint(point, state, &x, &y);
    float w = sizeBits == 0 ? (float)(size & 0x3FF) : (float)kFixedSizes[sizeBits];
    const float h = sizeBits == 0 ? (float)((size >> 16) & 0x1FF) : (float)kFixedSizes[sizeBits];
    const uint32_t u = texel & 0xFF, v = (texel >> 8) & 0xFF, palette = textured ? texel >> 16 : 0;
    // In the classic presentation the matching label is replaced by quads, tinted by the low byte
    // of w0.
    if (replay->classic && OverlayPauseLabelMatches(textured, u, v, palette, w, h)) {
        OverlayEmitPauseLabel(replay, state, scissor, x, y, (uint8_t)w0);
        return;
    }
    if (packet->table == 0 && replay->overscan > 0 && !textured && x < 1 && y < 1 && x + w > kScreenWidth - 1 &&
        y + h > kScreenHeight - 1) {
        // Rebuilt centred on x 160. With overscan 40, x becomes -41 and w becomes 402, reaching x
        // 361.
        x = truncf(-replay->overscan - 1.0f);
        w = (kScreenWidth / 2.0f - x) * 2.0f;
    }
    OverlayVertex quad[4] = {};
    for (int32_t k = 0; k < 4; k++) {
        const float right = (k & 1) ? w : 0.0f, down = (k & 2) ? h : 0.0f;
        OverlayPlace(replay, &quad[k], x + right, y + down);
        SetColour(&quad[k], textured && raw ? kNeutralColour : w0, semi);
        // Texture coordinates advance one texel per unit of size, so the texture is not stretched
        // across the rectangle.
        quad[k].u = (float)u + right;
        quad[k].v = (float)v + down;
        quad[k].attribute = (uint32_t)state.drawMode | (textured ? 0 : kOverlayUntextured);
        quad[k].window = state.window;
        quad[k].palette = palette;
    }
    // Unlike polygons, rectangles take their blend from the state's draw mode.
    ModernOverlayBatchesEmitQuad(replay->list,
                                 ModernOverlayBatchesBegin(replay->list, Pipeline(semi, state.drawMode), scissor), quad);
}

void ModernReplay2DPacket(const OverlayReplay *replay, const CapturePacket *packet, OverlayState *state)
{
    if (packet->wordCount < 1) {
        return;
    }
    const uint32_t w0 = packet->words[0];
    // A first word of 0xE0000000 or more marks a state packet: every word is applied to the state
    // and nothing is drawn.
    if (w0 > 0xDFFFFFFFu) {
        for (int32_t i = 0; i < packet->wordCount && i < kCaptureMaxPacketWords; i++) {
            ModernOverlayStateApplyWord(state, packet->words[i]);
        }
        return;
    }
    // While the state's area is empty every primitive is skipped; state packets above still apply.
    if (state->areaEmpty) {
        return;
    }
    OverlayRect rect = {};
    bool drop = false;
    const OverlayRect *scissor = PacketScissor(replay, packet, *state, &rect, &drop) ? &rect : nullptr;
    if (drop) {
        return;
    }
    // Command kinds other than these three draw nothing.
    switch ((w0 >> 24) & 0xE0) {
    case kCommandPolygon:
        ReplayPolygon(replay, packet, *state, scissor);
        break;
    case kCommandLine:
        ReplayLine(replay, packet, *state, scissor);
        break;
    case kCommandRectangle:
        ReplayRectangle(replay, packet, *state, scissor);
        break;
    default:
        break;
    }
}
