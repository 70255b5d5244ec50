// A custom course's name and label from a mod, over an arbitrary file. The
// input's first byte chooses the course (bits 0-4), grand prix or time
// attack (bit 5) and a free race (bit 6); the rest is the mod's
// "raw/course_NN.txt" of that course, in a mods folder of the legacy
// layout made in the target's private temporary folder. The mods are
// started afresh and the course's text read as the port publishes it; then
// course select's panel and the round screen draw the course with it.
//
// Checked: the name is the file's first line less its line end (31 bytes
// at most) and the label its second (15 at most), each up to a NUL, else
// "CUSTOM N" and "CUSTOM"; every packet queued lies in the primitive buffer
// and the chains of the entries used end.
//
// Bound: one file of at most the input's size is written, read only when
// it holds 4,096 bytes at most (longer ones are refused whole, as the game
// refuses them), and two screens are drawn once.
#include "data/mod_assets.h"
#include "fuzz/draw_fuzz_kit.h"
#include "fuzz/fuzz_quiet.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_temp.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/course_select.h"
#include "game/race/race_state.h"
#include "game/race/round_screen.h"
#include "game/scene/scene_state.h"
#include "port/base/runtime_config.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

namespace {

enum {
    kCourseFileMax = 4096,
    kLineKept = 63, // bytes of a line the reader keeps
    kNameShown = kCustomCourseNameSize - 1,
    kLabelShown = kCustomCourseLabelSize - 1,
    kCourseSelectLevel = 60,
    kRoundScreenTime = 300,
};

std::string s_root;

// Seeds: a name and a label, a CRLF pair with more lines, a name alone,
// lines longer than either field and than the reader keeps, bytes outside
// the fonts, and an empty file.
void MakeSeeds(FuzzSeedSink *sink)
{
    const std::string seeds[] = {
        std::string(1, '\x00') + "NORTH LOOP\nNIGHT\n",
        std::string(1, '\x25') + "Harbour Run\r\nWET\r\nignored\n",
        std::string(1, '\x5F') + "ONLY A NAME",
        std::string(1, '\x41') + std::string(80, 'N') + "\n" + std::string(40, 'L') + "\n",
        std::string(1, '\x03') + "\x01\x7F\xC3\xA9 v abc\n\t~|{}\n",
        std::string(1, '\x1F'),
    };
    for (const std::string &seed : seeds) {
        FuzzSeedAdd(sink, seed.data(), seed.size());
    }
}

void Fail(const char *what)
{
    fprintf(stderr, "course_label: %s\n", what);
    abort();
}

int WriteFile(const std::string &path, const void *data, size_t size)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    const bool wrote = size == 0 || fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && wrote;
}

// The line at *at of the text (up to a NUL), as the reader keeps it: at
// most 63 bytes, CRs and LFs at its end dropped, then cut to shown bytes.
std::string ExpectedLine(const std::string &text, size_t *at, size_t shown)
{
    const size_t end = text.find('\n', *at);
    std::string line = text.substr(*at, (end == std::string::npos ? text.size() : end) - *at);
    *at = end == std::string::npos ? text.size() : end + 1;
    line.resize(line.size() < kLineKept ? line.size() : kLineKept);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    return line.substr(0, shown);
}

void DrawScreens(int32_t course, uint8_t mode)
{
    g_CourseIndex = kFirstCustomCourseValue + course;
    g_GrandPrixMode = (mode >> 5) & 1;
    g_RaceSession.kind = (mode >> 6) & 1 ? kRaceKindCustom : kRaceKindProgress;
    g_GrandPrixClass = 0;
    g_GrandPrixRound = 1;
    FrameContextBegin(0);
    int32_t level = kCourseSelectLevel;
    DrawCourseSelectScreen(&level, 4);
    DrawFuzzCheckChain(&g_DrawBuffer->ot0[1], "course select, entry 1");
    FrameContextBegin(1);
    g_SceneId = kRoundScreenScene;
    g_SceneTimer = kRoundScreenTime;
    DrawRoundScreen();
    DrawFuzzCheckChain(&g_DrawBuffer->ot0[0], "round screen, entry 0");
    DrawFuzzCheckChain(&g_DrawBuffer->ot0[1], "round screen, entry 1");
    g_SceneId = 0;
    g_SceneTimer = 0;
    g_CourseIndex = 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    DrawFuzzResetGraphOnce();
    char folder[4096];
    if (!InitNativeGameData() || !FuzzTempFolder("course-label", folder, sizeof(folder))) {
        abort();
    }
    s_root = folder;
    // The legacy layout: overrides are on once asset 0 has one.
    if (mkdir((s_root + "/raw").c_str(), 0755) != 0 || !WriteFile(s_root + "/raw/asset_000.bin", "abcd", 4) ||
        !Store("mods.directory", s_root.c_str())) {
        abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const int32_t course = data[0] & (kCustomCourseCount - 1);
    char name[16];
    snprintf(name, sizeof name, "course_%02d.txt", (int)course + 1);
    const std::string path = s_root + "/raw/" + name;
    if (!WriteFile(path, data + 1, size - 1)) {
        Fail("the course file could not be written");
    }
    // Every start of the mods says where its overrides come from.
    FuzzQuietBegin();
    ModAssetsShutdown();
    ModAssetCourseLabel(course, g_RaceSession.customCourseNames[course], kCustomCourseNameSize,
                        g_RaceSession.customCourseLabels[course], kCustomCourseLabelSize);
    FuzzQuietEnd();
    remove(path.c_str());

    // A file over the reader's limit is refused whole.
    const std::string whole = size - 1 <= kCourseFileMax ? std::string((const char *)data + 1, size - 1) : "";
    const std::string text = whole.substr(0, strnlen(whole.c_str(), whole.size()));
    size_t at = 0;
    std::string expectedName = ExpectedLine(text, &at, kNameShown);
    std::string expectedLabel = ExpectedLine(text, &at, kLabelShown);
    if (expectedName.empty()) {
        expectedName = "CUSTOM " + std::to_string(course + 1);
    }
    if (expectedLabel.empty()) {
        expectedLabel = "CUSTOM";
    }
    const char *shownName = g_RaceSession.customCourseNames[course];
    const char *shownLabel = g_RaceSession.customCourseLabels[course];
    if (memchr(shownName, '\0', kCustomCourseNameSize) == nullptr || expectedName != shownName) {
        Fail("the name is not the file's first line");
    }
    if (memchr(shownLabel, '\0', kCustomCourseLabelSize) == nullptr || expectedLabel != shownLabel) {
        Fail("the label is not the file's second line");
    }
    DrawScreens(course, data[0]);
    return 0;
}
