// The search of a boot executable for a draw-script image and the check and
// conversion of an image, over hostile bytes. The input is used twice: as an
// executable to search, and as byte edits (u16 offset, u8 value) to the
// project's own image, which reach the reference checks behind the table
// checks. Whatever converts must point wholly inside the image, end every
// table within its size, and play: each table is run and drawn at a few
// clocks into a frame context, as the screens walk it.
#include "fuzz/draw_fuzz_kit.h"
#include "fuzz/fuzz_seeds.h"
#include "game/draw/draw_scripts.h"
#include "game/draw/ui_image_builder.h"
#include "game/scene/frame_context.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

static uint8_t s_authored[kUiScriptImageBytes];
static int s_built = 0;

static void CheckConverted(void)
{
    const uint8_t *begin = g_UiScriptData;
    const uint8_t *end = g_UiScriptData + kUiScriptImageBytes;
    static const int32_t kClocks[] = {-3, 0, 9, 40, 0x7FFFFFFF};
    for (const UiScriptTableRow &row : s_nativeUiScripts) {
        const DrawScript script = {row.out, row.count};
        const int32_t last = DrawScriptEnd(script);
        if (last < 0) {
            __builtin_trap();
        }
        for (int32_t i = 0; i < last; i++) {
            const DrawScriptEntry *entry = &row.out[i];
            if (entry->descriptor < begin || entry->descriptor >= end || entry->motion < begin ||
                entry->motion >= end) {
                __builtin_trap();
            }
        }
        for (int32_t clock : kClocks) {
            FrameContextBegin(1);
            int32_t c = clock;
            RunTimedDrawScript(script, &c, 7);
            RunTimedDrawScript(script, &c, -5);
            DrawTimedDrawScript(script, clock);
            DrawFuzzCheckChain(&g_DrawBuffer->ot0[0], "ui script");
        }
    }
    FrameContextBegin(1);
    DrawFadingMenuSprites(12, 4, 2);
}

// Seeds: the project's image alone, inside an executable (code before it,
// data after), and edits that leave it as it is (its first bytes written
// back).
static void MakeSeeds(FuzzSeedSink *sink)
{
    std::vector<uint8_t> image(kUiScriptImageBytes);
    if (!UiImageBuildAuthored(image.data())) {
        sink->failed = 1;
        return;
    }
    FuzzSeedAdd(sink, image);
    std::vector<uint8_t> executable(2048, 0);
    executable.insert(executable.end(), image.begin(), image.end());
    executable.insert(executable.end(), 700, 0x5A);
    FuzzSeedAdd(sink, executable);
    std::vector<uint8_t> edits;
    for (uint8_t at = 0; at < 8; at++) {
        edits.insert(edits.end(), {at, 0, image[at]});
    }
    FuzzSeedAdd(sink, edits);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!s_built) {
        DrawFuzzResetGraphOnce();
        if (!UiImageBuildAuthored(s_authored)) {
            __builtin_trap();
        }
        s_built = 1;
    }
    uint64_t offset = 0;
    if (UiScriptFindImage(data, size, &offset)) {
        if (offset > size - kUiScriptImageBytes) {
            __builtin_trap();
        }
        memcpy(g_UiScriptData, data + offset, kUiScriptImageBytes);
        if (UiScriptConvert(s_nativeUiScripts, kUiScriptTableCount) != 1) {
            __builtin_trap();
        }
        CheckConverted();
    }

    memcpy(g_UiScriptData, s_authored, sizeof(s_authored));
    for (size_t at = 0; at + 3 <= size; at += 3) {
        uint32_t position = ((uint32_t)data[at] | (uint32_t)data[at + 1] << 8) % kUiScriptImageBytes;
        g_UiScriptData[position] = data[at + 2];
    }
    int valid = UiScriptImageValid(g_UiScriptData, s_nativeUiScripts, kUiScriptTableCount);
    if (UiScriptConvert(s_nativeUiScripts, kUiScriptTableCount) != valid) {
        __builtin_trap();
    }
    if (valid) {
        CheckConverted();
    }
    return 0;
}
