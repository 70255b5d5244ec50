// The mirror view taking the main view's vertices: spans written as
// letters, one vertex a letter ('.' separates spans), so each case reads
// as the runs it shares and the vertices it leaves.
#include "render/native_mesh_template.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// Main vertices first, then the mirror's, all in one buffer; the counts are the vertices each view
// wrote.
struct Views {
    std::vector<RenderNativeVertex> vertices;
    std::vector<RenderNativeDraw> main, mirror;
    uint32_t mainCount = 0, mirrorCount = 0;
};

RenderNativeVertex Letter(char c)
{
    RenderNativeVertex v;
    // Zeroing every byte means two letters' vertices differ only where position.x differs, since
    // the share compares vertices byte for byte.
    memset(&v, 0, sizeof(v));
    v.position.x = (float)c;
    v.fog[3] = 1.0f;
    return v;
}

// "abc.def": spans abc and def from first onward.
std::vector<RenderNativeDraw> Spans(Views &views, const std::string &text, uint32_t *count)
{
    // For example "ab..c" appended after 3 vertices gives spans (first 3, count 2), (first 5,
    // count 0) and (first 5, count 1).
    std::vector<RenderNativeDraw> spans;
    RenderNativeDraw span;
    memset(&span, 0, sizeof(span));
    span.first = (uint32_t)views.vertices.size();
    // The appended dot closes the last span; two dots in a row give an empty span.
    for (char c : text + ".") {
        if (c == '.') {
            spans.push_back(span);
            span.first += span.count;
            span.count = 0;
            continue;
        }
        views.vertices.push_back(Letter(c));
        span.count++;
        (*count)++;
    }
    return spans;
}

// The mirror's spans start right after the main letters; an empty mirror string gives no spans
// rather than one empty span.
Views Make(const std::string &main, const std::string &mirror)
{
    Views views;
    views.main = Spans(views, main, &views.mainCount);
    if (!mirror.empty()) {
        views.mirror = Spans(views, mirror, &views.mirrorCount);
    }
    return views;
}

// Reads the first count vertices back as letters.
std::string Letters(const Views &views, uint32_t count)
{
    std::string out;
    for (uint32_t k = 0; k < count; k++) {
        out += (char)views.vertices[k].position.x;
    }
    return out;
}

struct ShareCase {
    const char *name;
    const char *main, *mirror;
    void (*change)(Views &views);
    uint32_t result;
    // The expected first of each mirror span after sharing.
    std::vector<uint32_t> firsts; // the mirror spans' after
    const char *kept;             // the vertices in use after
};

void NoChange(Views &) {}

// For example "xyz.abc.uvw" against main "abc": abc points at main's run at 0, xyz moves down to 3
// and uvw to 6, leaving 9 vertices in use.
const ShareCase kCases[] = {
    {"all shared: the main count", "abc.def", "def.abc", NoChange, 6, {3, 0}, "abcdef"},
    {"unshared runs move down in order", "abc", "xyz.abc.uvw", NoChange, 9, {3, 0, 6}, "abcxyzuvw"},
    {"identical main runs: the first indexed", "abc.abc", "abc", NoChange, 6, {0}, "abcabc"},
    {"same first vertex and count, other tail: the probe goes on", "aqr.abc", "abc", NoChange, 6, {3}, "aqrabc"},
    {"another count is no match", "abc", "abcdef", NoChange, 9, {3}, "abcabcdef"},
    {"an empty mirror span takes the end", "abc", "abc..xyz", NoChange, 6, {0, 3, 3}, "abcxyz"},
    {"no mirror spans: unchanged", "abc", "abc", [](Views &v) { v.mirror.clear(); }, 6, {}, "abcabc"},
    {"a gap: unchanged", "abc", "abc.def", [](Views &v) { v.mirror[1].first++; v.mirror[1].count--; }, 9,
     {3, 7}, "abcabcdef"},
    {"short of the total: unchanged", "abc", "abc.def", [](Views &v) { v.mirror.pop_back(); }, 9, {3},
     "abcabcdef"},
    {"a main span past the main vertices: unchanged", "abc", "abc", [](Views &v) { v.main[0].count = 4; }, 6,
     {3}, "abcabc"},
    {"a local draw written is shared", "abc", "abc",
     [](Views &v) {
         // Only the address matters, and a captureless lambda can name a static but not a local.
         static const RenderNativeMeshTemplate s_template = {};
         v.mirror[0].meshTemplate = &s_template;
     },
     3, {0}, "abc"},
    {"a local draw only reserved: unchanged", "abc", "abc.def",
     [](Views &v) {
         static const RenderNativeMeshTemplate s_template = {};
         // A reserved draw in the main view keeps any mirror run from being shared.
         v.main[0].meshTemplate = &s_template;
         v.main[0].reserved = 1;
     },
     9, {3, 6}, "abcabcdef"},
};

TEST(NativeViewShare, Cases)
{
    for (const ShareCase &c : kCases) {
        Views views = Make(c.main, c.mirror);
        c.change(views);
        // Returns the number of vertices still in use.
        const uint32_t result =
            RenderShareNativeViewVertices(views.vertices.data(), views.mainCount, views.main.data(),
                                          (uint32_t)views.main.size(), views.mirrorCount, views.mirror.data(),
                                          (uint32_t)views.mirror.size());
        EXPECT_EQ(result, c.result) << c.name;
        std::vector<uint32_t> firsts;
        for (const RenderNativeDraw &d : views.mirror) {
            firsts.push_back(d.first);
        }
        EXPECT_EQ(firsts, c.firsts) << c.name;
        EXPECT_EQ(Letters(views, result), c.kept) << c.name;
    }
}

// A main count of 0xFFFFFFFF plus one mirror vertex passes 32 bits, so nothing is shared and the
// mirror span keeps first 3.
TEST(NativeViewShare, OverflowSharesNothing)
{
    Views views = Make("abc", "abc");
    EXPECT_EQ(RenderShareNativeViewVertices(views.vertices.data(), 0xFFFFFFFFu, views.main.data(), 1, 1,
                                            views.mirror.data(), 1),
              kRenderShareNone);
    EXPECT_EQ(views.mirror[0].first, 3u);
}

// A one-byte difference in a later vertex keeps the mirror run.
TEST(NativeViewShare, OneByteApartIsNotShared)
{
    Views views = Make("abc", "abc");
    // 1e-30 compares close to 0 as a float but its bytes differ, so the mirror's last vertex no
    // longer matches and all 6 vertices stay.
    views.vertices[5].depthBias = 1e-30f;
    EXPECT_EQ(RenderShareNativeViewVertices(views.vertices.data(), 3, views.main.data(), 1, 3,
                                            views.mirror.data(), 1),
              6u);
    EXPECT_EQ(views.mirror[0].first, 3u);
}

} // namespace
