// The primitive trace and per-frame digest: for every polygon and rectangle
// queued, one line on standard error describing it as drawn (restricted to
// a frame, a texture page, a CLUT or the primitives covering one pixel),
// and a digest of each frame (a hash over all primitives, counts per code
// and per drawing-state group) printed when the next frame begins and at
// exit. Switched by environment variables read at the first primitive;
// with none set a call costs one test.
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/platform/video.h"

#include <inttypes.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// kTraceCodes gives one counter per low byte of a primitive code. kTraceGroups caps the distinct
// groups kept per frame. kTraceTexturedBit is the code bit that adds edge and texel detail to a
// cover line.
enum {
    kTraceCodes = 256,
    kTraceGroups = 512,
    kTraceTpageMask = 0x9FF,
    kTraceTexturedBit = 0x04,
    kTraceLastTexel = 255,
};
// A frame value of kNoFrame means no frame has been started, so there is no digest to print.
static const uint64_t kNoFrame = ~(uint64_t)0;
// The 64-bit FNV-1a offset basis and prime. HashValue folds in one value per step rather than one
// byte.
static const uint64_t kFnvOffset = 0xcbf29ce484222325ull;
static const uint64_t kFnvPrime = 0x100000001b3ull;

// One key of the groups line, made of the code's low byte, the masked texture word, the CLUT and
// the drawing area, with a count of the primitives sharing it.
struct TraceGroup {
    uint32_t code;
    uint16_t tpage; // texture word AND 0x9FF
    uint16_t clut;
    int32_t left, top, right, bottom;
    uint64_t count;
};

// Each has* flag enables the filter value that follows it. The fields from frame on hold the
// current frame's digest and are cleared by StartFrame. order numbers every accepted primitive of
// the frame.
struct GpuTraceState {
    bool initialized;
    bool enabled;
    bool verbose;
    bool hasPoint;
    int32_t x, y;
    bool hasFrame;
    uint64_t requestedFrame;
    bool hasTpage;
    uint16_t tpage;
    bool hasClut;
    uint16_t clut;
    bool digest;
    bool groups;
    bool exitHandler;
    uint64_t frame;
    uint64_t order;
    uint64_t hash;
    uint64_t count;
    uint64_t codes[kTraceCodes];
    TraceGroup groupList[kTraceGroups];
    uint32_t groupCount;
};
// Zero-initialised, so initialized stays false and ReadSwitches runs at the first traced
// primitive.
static GpuTraceState s_trace;

// The one place the frame number is read.
uint64_t TraceGpuFrameNumber(void)
{
    // A failed stats query yields frame 0.
    VideoStats stats;
    return Tesk_VideoStats(&stats) == 0 ? stats.vsyncCount : 0;
}

// The pixel switch needs both numbers of "x,y". The frame number parses with base 0, so decimal,
// 0x-hex or octal all work. The texture word and CLUT parse as hex. Group lines need the digest
// switch too.
static void ReadSwitches(void)
{
    GpuTraceState &t = s_trace;
    t.initialized = true;
    t.frame = kNoFrame;
    const char *pixel = getenv("ZORV_GPU_TRACE_PIXEL");
    t.hasPoint = pixel != nullptr && sscanf(pixel, "%d,%d", &t.x, &t.y) == 2;
    const char *frame = getenv("ZORV_GPU_TRACE_FRAME");
    t.hasFrame = frame != nullptr && frame[0] != '\0';
    t.requestedFrame = t.hasFrame ? strtoull(frame, nullptr, 0) : 0;
    const char *tpage = getenv("ZORV_GPU_TRACE_TPAGE");
    t.hasTpage = tpage != nullptr;
    t.tpage = t.hasTpage ? (uint16_t)strtoul(tpage, nullptr, 16) : 0;
    const char *clut = getenv("ZORV_GPU_TRACE_CLUT");
    t.hasClut = clut != nullptr;
    t.clut = t.hasClut ? (uint16_t)strtoul(clut, nullptr, 16) : 0;
    t.digest = getenv("ZORV_GPU_DIGEST") != nullptr;
    t.groups = t.digest && getenv("ZORV_GPU_DIGEST_GROUPS") != nullptr;
    // The frame filter alone turns nothing on.
    t.verbose = t.hasPoint || t.hasTpage || t.hasClut;
    t.enabled = t.verbose || t.digest;
    // exitHandler survives Trace_ResetForTests, so the exit flush is registered at most once per
    // process.
    if (t.digest && !t.exitHandler) {
        t.exitHandler = true;
        atexit(TraceGpuDigestFlush);
    }
}

// Clearing initialized makes the next primitive re-read the environment. exitHandler is kept so
// that re-reading does not register a second exit flush.
void Trace_ResetForTests(void)
{
    const bool exitHandler = s_trace.exitHandler;
    memset(&s_trace, 0, sizeof(s_trace));
    s_trace.exitHandler = exitHandler;
}

// Each line is written in pieces: the stream stays locked until its end, so
// a line another thread writes meanwhile (the audio thread's, SDL's) waits
// instead of landing inside it.
static void PrintDigest(void)
{
    const GpuTraceState &t = s_trace;
    flockfile(stderr);
    // Codes appear as hex:count in code order, and codes with a count of zero are left out.
    fprintf(stderr, "gpu-digest frame=%" PRIu64 " count=%" PRIu64 " hash=%016" PRIx64 " codes=", t.frame, t.count,
            t.hash);
    const char *separator = "";
    for (int32_t code = 0; code < kTraceCodes; code++) {
        if (t.codes[code] != 0) {
            fprintf(stderr, "%s%02x:%" PRIu64, separator, (unsigned)code, t.codes[code]);
            separator = ",";
        }
    }
    fputc('\n', stderr);
    if (!t.groups) {
        funlockfile(stderr);
        return;
    }
    fprintf(stderr, "gpu-groups frame=%" PRIu64 " groups=", t.frame);
    separator = "";
    for (uint32_t i = 0; i < t.groupCount; i++) {
        const TraceGroup &g = t.groupList[i];
        fprintf(stderr, "%s%02x/%04x/%04x@%d,%d,%d,%d:%" PRIu64, separator, (unsigned)g.code, (unsigned)g.tpage,
                (unsigned)g.clut, g.left, g.top, g.right, g.bottom, g.count);
        separator = ",";
    }
    fputc('\n', stderr);
    funlockfile(stderr);
}

// Setting kNoFrame after printing makes a second call print nothing. An explicit flush followed by
// the exit handler therefore reports a frame only once.
void TraceGpuDigestFlush(void)
{
    if (s_trace.digest && s_trace.frame != kNoFrame) {
        PrintDigest();
    }
    s_trace.frame = kNoFrame;
}

// Any change of frame number, even backwards, closes the previous frame by printing its digest
// before the counters restart.
static void StartFrame(uint64_t frame)
{
    GpuTraceState &t = s_trace;
    if (t.digest && t.frame != kNoFrame) {
        PrintDigest();
    }
    t.frame = frame;
    t.count = 0;
    t.hash = kFnvOffset;
    memset(t.codes, 0, sizeof(t.codes));
    t.groupCount = 0;
    t.order = 0;
}

static void HashValue(uint64_t value)
{
    s_trace.hash = (s_trace.hash ^ value) * kFnvPrime;
}

// The texture word and CLUT are split into low and high bytes, with the texture word's high byte
// masked. Every vertex contributes ten bytes. The vertex's texture-window field is not hashed.
static void HashPrimitive(const BatchVertex *vertices, int32_t count, uint32_t code, uint16_t tpage, uint16_t clut,
                          int32_t offsetX, int32_t offsetY)
{
    HashValue(code);
    HashValue(tpage & 0xFF);
    HashValue((tpage & kTraceTpageMask) >> 8);
    HashValue(clut & 0xFF);
    HashValue(clut >> 8);
    HashValue((uint64_t)count);
    for (int32_t i = 0; i < count; i++) {
        const BatchVertex &v = vertices[i];
        // Positions include the drawing offset and keep only their low 16 bits, so -1 hashes as
        // bytes FF FF.
        const uint32_t x = (uint32_t)(v.x + offsetX), y = (uint32_t)(v.y + offsetY);
        const uint32_t bytes[] = {x & 0xFF, (x >> 8) & 0xFF, y & 0xFF, (y >> 8) & 0xFF, v.u & 0xFFu, v.v & 0xFFu,
                                  v.r, v.g, v.b, v.marker};
        for (uint32_t byte : bytes) {
            HashValue(byte);
        }
    }
}

// Groups are found by linear search. Once 512 groups exist, primitives with a new key go
// uncounted, while existing groups keep counting.
static void CountGroup(uint32_t code, uint16_t tpage, uint16_t clut, int32_t left, int32_t top, int32_t right,
                       int32_t bottom)
{
    GpuTraceState &t = s_trace;
    const uint16_t page = (uint16_t)(tpage & kTraceTpageMask);
    for (uint32_t i = 0; i < t.groupCount; i++) {
        TraceGroup &g = t.groupList[i];
        if (g.code == code && g.tpage == page && g.clut == clut && g.left == left && g.top == top &&
            g.right == right && g.bottom == bottom) {
            g.count++;
            return;
        }
    }
    if (t.groupCount < kTraceGroups) {
        t.groupList[t.groupCount++] = {code, page, clut, left, top, right, bottom, 1};
    }
}

// ---------------------------------------------------------------------------
// Pixel-cover lines: a triangle P, Q, R of vertices in packet coordinates
// and the traced pixel (px, py) in the same coordinates.

struct TracePoint {
    int64_t x, y;
};

// Each value is the cross product of an edge with the vector to the pixel, and its sign gives the
// side. For example, with P=(0,0), Q=(4,0) and pixel (1,1), e[0] = 4*1 - 0*1 = 4.
static void TraceEdgeValues(const BatchVertex &p, const BatchVertex &q, const BatchVertex &r, TracePoint pixel,
                            int64_t e[3])
{
    e[0] = ((int64_t)q.x - p.x) * (pixel.y - p.y) - ((int64_t)q.y - p.y) * (pixel.x - p.x);
    e[1] = ((int64_t)r.x - q.x) * (pixel.y - q.y) - ((int64_t)r.y - q.y) * (pixel.x - q.x);
    e[2] = ((int64_t)p.x - r.x) * (pixel.y - r.y) - ((int64_t)p.y - r.y) * (pixel.x - r.x);
}

// Edges and vertices count as inside; a collinear triangle holds nothing.
static bool TracePointInTriangle(const BatchVertex &p, const BatchVertex &q, const BatchVertex &r, TracePoint pixel)
{
    // cross is twice the signed area, and 0 means the three points are collinear.
    const int64_t cross = ((int64_t)q.x - p.x) * ((int64_t)r.y - p.y) - ((int64_t)q.y - p.y) * ((int64_t)r.x - p.x);
    if (cross == 0) {
        return false;
    }
    int64_t e[3];
    TraceEdgeValues(p, q, r, pixel, e);
    // Accepting all-nonnegative or all-nonpositive values covers both windings.
    return (e[0] >= 0 && e[1] >= 0 && e[2] >= 0) || (e[0] <= 0 && e[1] <= 0 && e[2] <= 0);
}

// An edge whose value is 0 has the pixel on its line and is named ab, bc or ca.
static void TraceTriangleEdges(const BatchVertex &p, const BatchVertex &q, const BatchVertex &r, TracePoint pixel)
{
    int64_t e[3];
    TraceEdgeValues(p, q, r, pixel, e);
    fprintf(stderr, " edge=%s%s%s values=%" PRId64 ",%" PRId64 ",%" PRId64, e[0] == 0 ? "ab" : "",
            e[1] == 0 ? "bc" : "", e[2] == 0 ? "ca" : "", e[0], e[1], e[2]);
}

// The texel the shader samples there: floor(rawUV + 1/65536) held to
// 0..255, then P's texture window.
static int32_t TraceShaderTexel(double raw)
{
    // The small bias lifts values just under an integer. For example, 4.99999 becomes 5.
    const double t = floor(raw + 1.0 / 65536.0);
    return t < 0.0 ? 0 : t > (double)kTraceLastTexel ? kTraceLastTexel : (int32_t)t;
}

static void TraceTriangleTexel(const char *name, const BatchVertex &p, const BatchVertex &q, const BatchVertex &r,
                               TracePoint pixel)
{
    // u and v are interpolated linearly from P's deltas by Cramer's rule, and a degenerate
    // triangle prints nothing. For example, P=(0,0) u0, Q=(4,0) u8, R=(0,4) u0 gives det 16, du/dx
    // = 32/16 = 2 and du/dy = 0.
    const int64_t det = ((int64_t)q.x - p.x) * ((int64_t)r.y - p.y) - ((int64_t)q.y - p.y) * ((int64_t)r.x - p.x);
    if (det == 0) {
        return;
    }
    const double d = (double)det;
    const double qx = (double)q.x - p.x, qy = (double)q.y - p.y, rx = (double)r.x - p.x, ry = (double)r.y - p.y;
    const double qu = (double)q.u - p.u, ru = (double)r.u - p.u, qv = (double)q.v - p.v, rv = (double)r.v - p.v;
    const double dudx = (ry * qu - qy * ru) / d, dudy = (qx * ru - rx * qu) / d;
    const double dvdx = (ry * qv - qy * rv) / d, dvdy = (qx * rv - rx * qv) / d;
    const double px = (double)(pixel.x - p.x), py = (double)(pixel.y - p.y);
    const double u = p.u + px * dudx + py * dudy, v = p.v + px * dvdx + py * dvdy;
    const int32_t tu = TraceShaderTexel(u), tv = TraceShaderTexel(v);
    // Only du/dx and dv/dy are printed. The window applies P's twin bytes as AND masks at indices
    // 0 and 1 and OR values at indices 2 and 3.
    fprintf(stderr, " tri=%s rawuv=%.4f,%.4f duv=%.4f,%.4f texel=%d,%d window=%u,%u", name, u, v, dudx, dvdy, tu, tv,
            (unsigned)((tu & p.twin[0]) | p.twin[2]), (unsigned)((tv & p.twin[1]) | p.twin[3]));
}

static void TraceVertexList(const BatchVertex *vertices, int32_t count, int32_t offsetX, int32_t offsetY)
{
    for (int32_t i = 0; i < count; i++) {
        const BatchVertex &v = vertices[i];
        // Each vertex prints as its offset position, then u,v, then r g b and marker in hex.
        fprintf(stderr, " v%d=%d,%d/%u,%u/%02x%02x%02x%02x", i, v.x + offsetX, v.y + offsetY, (unsigned)v.u,
                (unsigned)v.v, v.r, v.g, v.b, v.marker);
    }
    fputc('\n', stderr);
}

// Only 3- and 4-vertex primitives are considered. The digest counts every one of them. The frame,
// texture-word and CLUT filters apply only to the printed lines, and order advances before
// filtering, so order numbers match across different filter settings. Without a pixel each match
// prints a gpu-prim line; with one, only primitives covering it print.
void TraceGpuPrimitive(const BatchVertex *vertices, int32_t count, uint32_t code, uint16_t tpage, uint16_t clut,
                       int32_t offsetX, int32_t offsetY, int32_t areaLeft, int32_t areaTop, int32_t areaRight,
                       int32_t areaBottom)
{
    if (!s_trace.initialized) {
        ReadSwitches();
    }
    GpuTraceState &t = s_trace;
    if (!t.enabled || vertices == nullptr || count < 3 || count > 4) {
        return;
    }
    const uint64_t frame = TraceGpuFrameNumber();
    if (frame != t.frame) {
        StartFrame(frame);
    }
    const uint64_t order = t.order++;
    if (t.digest) {
        HashPrimitive(vertices, count, code, tpage, clut, offsetX, offsetY);
        t.count++;
        t.codes[code & 0xFF]++;
        if (t.groups) {
            CountGroup(code & 0xFF, tpage, clut, areaLeft, areaTop, areaRight, areaBottom);
        }
    }
    if (!t.verbose || (t.hasFrame && t.requestedFrame != frame) ||
        (t.hasTpage && t.tpage != (tpage & kTraceTpageMask)) || (t.hasClut && t.clut != clut)) {
        return;
    }
    if (!t.hasPoint) {
        flockfile(stderr); // one line in pieces, as in PrintDigest
        fprintf(stderr, "gpu-prim frame=%" PRIu64 " order=%" PRIu64 " code=%02x tpage=%04x clut=%04x area=%d,%d,%d,%d",
                frame, order, code & 0xFF, (unsigned)tpage, (unsigned)clut, areaLeft, areaTop, areaRight, areaBottom);
        TraceVertexList(vertices, count, offsetX, offsetY);
        funlockfile(stderr);
        return;
    }
    // The traced pixel moves into packet coordinates by subtracting the drawing offset, matching
    // the vertices' raw positions.
    const TracePoint pixel = {(int64_t)t.x - offsetX, (int64_t)t.y - offsetY};
    const BatchVertex *p = vertices, *q = vertices + 1, *r = vertices + 2;
    const char *name = "012";
    if (!TracePointInTriangle(*p, *q, *r, pixel)) {
        // A quad's second triangle is vertices 1, 3, 2. A pixel that lies in both triangles is
        // reported once, as "012".
        if (count != 4 || !TracePointInTriangle(vertices[1], vertices[3], vertices[2], pixel)) {
            return;
        }
        p = vertices + 1;
        q = vertices + 3;
        r = vertices + 2;
        name = "132";
    }
    flockfile(stderr);
    fprintf(stderr,
            "gpu-cover frame=%" PRIu64 " order=%" PRIu64 " pixel=%d,%d code=%02x tpage=%04x clut=%04x area=%d,%d,%d,%d",
            frame, order, t.x, t.y, code & 0xFF, (unsigned)tpage, (unsigned)clut, areaLeft, areaTop, areaRight,
            areaBottom);
    if (code & kTraceTexturedBit) {
        TraceTriangleEdges(*p, *q, *r, pixel);
        TraceTriangleTexel(name, *p, *q, *r, pixel);
    }
    TraceVertexList(vertices, count, offsetX, offsetY);
    funlockfile(stderr);
}
