// The script image: its 38 tables, the check of a whole image, the
// conversion into DrawScriptEntry tables, the search of a boot executable
// for an image, and the start-up step that picks the image.
#include "game/draw/draw_scripts.h"

#include "data/disc_stream_table.h"
#include "data/le_read.h"
#include "game/draw/ui_image_builder.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The script image in little-endian form. Converted entries keep pointers into it, so its bytes
// are read again each time a step draws.
uint8_t g_UiScriptData[kUiScriptImageBytes];

// Each array's size is the record count its table is converted with, taken through ZV_SCRIPT_ROW.
DrawScriptEntry g_CourseSelectGpScript[10];
DrawScriptEntry g_CourseSelectTimeAttackScript[10];
DrawScriptEntry g_UiChromeScript[16];
DrawScriptEntry g_MenuRowScript[6];
DrawScriptEntry g_UiEmptyScript[1];
DrawScriptEntry g_MenuHintBarScript[61];
DrawScriptEntry g_CarSelectMenuScriptGp[18];
DrawScriptEntry g_CarSelectMenuScriptTimeAttack[12];
DrawScriptEntry g_UiChromeScript2[9];
DrawScriptEntry g_NativeRankingPanelScript[5];
DrawScriptEntry g_NativeCustomizeMenuScriptGp[13];
DrawScriptEntry g_NativeCustomizeMenuScriptTimeAttack[11];
DrawScriptEntry g_NativeDesignModeScript[16];
DrawScriptEntry g_NativeTeamLogoScreenScript[12];
DrawScriptEntry g_NativeLogoSampleScreenScript[12];
DrawScriptEntry g_NativeTeamNameScreenScript[61];
DrawScriptEntry g_NativePaintColorScreenScript[15];
DrawScriptEntry g_NativeCarShopScreenScript[9];
DrawScriptEntry g_NativeEngineerShopScreenScript[68];
DrawScriptEntry g_NativeMenuDialogPanelUpperScript[4];
DrawScriptEntry g_NativeMenuDialogPanelLowerScript[8];
DrawScriptEntry g_NativeCourseSelectSavePromptScript[4];
DrawScriptEntry g_NativeCourseSelectSavePromptBanner[2];
DrawScriptEntry g_NativeMenuRow0MarkerScript[4];
DrawScriptEntry g_NativeMenuRow1MarkerScript[16];
DrawScriptEntry g_NativeRankingMenuScript[9];
DrawScriptEntry g_NativeTransmissionUnavailableScript[4];
DrawScriptEntry g_NativeTeamLogoScreenScript2[2];
DrawScriptEntry g_NativeCarShopUnavailableScript[2];
DrawScriptEntry g_NativeEngineerShopUnavailableScript[3];
DrawScriptEntry g_NativeEngineerShopNoFundsScript[2];
DrawScriptEntry g_NativeCarShopNoFundsScript[5];
DrawScriptEntry g_NativeDesignModeDeniedScript[2];
DrawScriptEntry g_NativeCarShopBuyPromptScripts[kCarShopPromptCount][7];
DrawScriptEntry g_NativeEngineerShopTuneUpPromptScript[5];

// The count comes from the array itself, and the address is the console address of the stored
// records. Example: g_CourseSelectGpScript has 10 records of 12 bytes at offset 7248, so it spans
// 7248..7367 and ends where g_CourseSelectTimeAttackScript starts at 7368.
#define ZV_SCRIPT_ROW(table, offset) {table, sizeof(table) / sizeof(table[0]), kUiScriptBase + (offset)}

// Rows are checked and converted in this order, which is not sorted by offset. The empty script
// sits at row 4, offset 10776, and ScriptWindowShape reads that offset directly.
const UiScriptTableRow s_nativeUiScripts[kUiScriptTableCount] = {
    ZV_SCRIPT_ROW(g_CourseSelectGpScript, 7248),
    ZV_SCRIPT_ROW(g_CourseSelectTimeAttackScript, 7368),
    ZV_SCRIPT_ROW(g_UiChromeScript, 10512),
    ZV_SCRIPT_ROW(g_MenuRowScript, 10704),
    ZV_SCRIPT_ROW(g_UiEmptyScript, 10776),
    ZV_SCRIPT_ROW(g_MenuHintBarScript, 12096),
    ZV_SCRIPT_ROW(g_CarSelectMenuScriptGp, 7548),
    ZV_SCRIPT_ROW(g_CarSelectMenuScriptTimeAttack, 7764),
    ZV_SCRIPT_ROW(g_UiChromeScript2, 11328),
    ZV_SCRIPT_ROW(g_NativeRankingPanelScript, 7488),
    ZV_SCRIPT_ROW(g_NativeCustomizeMenuScriptGp, 7908),
    ZV_SCRIPT_ROW(g_NativeCustomizeMenuScriptTimeAttack, 8064),
    ZV_SCRIPT_ROW(g_NativeDesignModeScript, 8196),
    ZV_SCRIPT_ROW(g_NativeTeamLogoScreenScript, 8388),
    ZV_SCRIPT_ROW(g_NativeLogoSampleScreenScript, 8532),
    ZV_SCRIPT_ROW(g_NativeTeamNameScreenScript, 8676),
    ZV_SCRIPT_ROW(g_NativePaintColorScreenScript, 9408),
    ZV_SCRIPT_ROW(g_NativeCarShopScreenScript, 9588),
    ZV_SCRIPT_ROW(g_NativeEngineerShopScreenScript, 9696),
    ZV_SCRIPT_ROW(g_NativeMenuDialogPanelUpperScript, 10788),
    ZV_SCRIPT_ROW(g_NativeMenuDialogPanelLowerScript, 10836),
    ZV_SCRIPT_ROW(g_NativeCourseSelectSavePromptScript, 10932),
    ZV_SCRIPT_ROW(g_NativeCourseSelectSavePromptBanner, 11436),
    ZV_SCRIPT_ROW(g_NativeMenuRow0MarkerScript, 10980),
    ZV_SCRIPT_ROW(g_NativeMenuRow1MarkerScript, 11028),
    ZV_SCRIPT_ROW(g_NativeRankingMenuScript, 11220),
    ZV_SCRIPT_ROW(g_NativeTransmissionUnavailableScript, 11460),
    ZV_SCRIPT_ROW(g_NativeTeamLogoScreenScript2, 11508),
    ZV_SCRIPT_ROW(g_NativeCarShopUnavailableScript, 11532),
    ZV_SCRIPT_ROW(g_NativeEngineerShopUnavailableScript, 11556),
    ZV_SCRIPT_ROW(g_NativeEngineerShopNoFundsScript, 11592),
    ZV_SCRIPT_ROW(g_NativeCarShopNoFundsScript, 11616),
    ZV_SCRIPT_ROW(g_NativeDesignModeDeniedScript, 11676),
    ZV_SCRIPT_ROW(g_NativeCarShopBuyPromptScripts[0], 11700),
    ZV_SCRIPT_ROW(g_NativeCarShopBuyPromptScripts[1], 11784),
    ZV_SCRIPT_ROW(g_NativeCarShopBuyPromptScripts[2], 11868),
    ZV_SCRIPT_ROW(g_NativeCarShopBuyPromptScripts[3], 11952),
    ZV_SCRIPT_ROW(g_NativeEngineerShopTuneUpPromptScript, 12036),
};

#undef ZV_SCRIPT_ROW

// kEmptyScriptOffset matches the offset given to g_UiEmptyScript in the table above.
enum {
    kEmptyScriptOffset = 10776,
    kEmptyScriptRow = 4,
};

// Bytes a kind's descriptor and motion record need; 1 for kinds that draw
// nothing (their references need only lie in the image).
static void ScriptReferenceSizes(int32_t kind, uint32_t *descriptor, uint32_t *motion)
{
    // Each size matches the last byte its drawer reads. For example, a quad descriptor's flags at
    // +13 and its byte at +14 make 15 bytes, and a triangle's anchor velocities end at motion +11,
    // making 12.
    switch (kind) {
    case 0:
    case 1:
    case 9:
        *descriptor = kSpriteDescBytes;
        *motion = kSpriteMotionBytes;
        return;
    case 10:
    case 19:
        *descriptor = kLineDescBytes;
        *motion = kLineMotionBytes;
        return;
    case 20:
    case 29:
        *descriptor = kTriangleDescBytes;
        *motion = kTriangleMotionBytes;
        return;
    case 30:
    case 39:
        *descriptor = kQuadDescBytes;
        *motion = kQuadMotionBytes;
        return;
    default:
        *descriptor = 1;
        *motion = 1;
        return;
    }
}

// The offset of a reference whose span of bytes lies wholly in the image.
static int ScriptReferenceOffset(uint32_t address, uint32_t bytes, uint32_t *offset)
{
    if (address < kUiScriptBase) {
        return 0;
    }
    uint64_t at = (uint64_t)address - kUiScriptBase;
    if (at + bytes > kUiScriptImageBytes) {
        return 0;
    }
    *offset = (uint32_t)at;
    return 1;
}

static int ScriptTableValid(const uint8_t *image, const UiScriptTableRow *row)
{
    // 1069 records of 12 bytes fill the 12828-byte image exactly, so no longer table could fit.
    if (row->count == 0 || row->count > kUiScriptMaxRecords || row->address < kUiScriptBase) {
        return 0;
    }
    uint64_t offset = (uint64_t)row->address - kUiScriptBase;
    // The table's own records must lie inside the image before any of them is read.
    if (offset >= kUiScriptImageBytes ||
        (uint64_t)row->count * kUiScriptRecordBytes > kUiScriptImageBytes - offset) {
        return 0;
    }
    int ended = 0;
    for (uint32_t i = 0; i < row->count; i++) {
        const uint8_t *record = image + offset + (uint64_t)i * kUiScriptRecordBytes;
        // Records after an end record are still checked as steps, because UiScriptConvert converts
        // them too.
        if (LeReadS16(record) < 0) {
            ended = 1;
            continue;
        }
        uint32_t descriptorBytes = 0;
        uint32_t motionBytes = 0;
        uint32_t unused = 0;
        ScriptReferenceSizes(LeReadS16(record + 2), &descriptorBytes, &motionBytes);
        if (!ScriptReferenceOffset(LeRead32(record + 4), descriptorBytes, &unused) ||
            !ScriptReferenceOffset(LeRead32(record + 8), motionBytes, &unused)) {
            return 0;
        }
    }
    // A table with no end record is refused, so every converted table carries one for
    // DrawScriptEnd to find.
    return ended;
}

int UiScriptImageValid(const uint8_t *image, const UiScriptTableRow *rows, int32_t rowCount)
{
    // The check stops at the first refused table. A rowCount of 0 accepts any image.
    for (int32_t r = 0; r < rowCount; r++) {
        if (!ScriptTableValid(image, &rows[r])) {
            return 0;
        }
    }
    return 1;
}

int UiScriptConvert(const UiScriptTableRow *rows, int32_t rowCount)
{
    // Checking first keeps the pointer arithmetic below within g_UiScriptData. A refused image
    // leaves every table as it was.
    if (!UiScriptImageValid(g_UiScriptData, rows, rowCount)) {
        return 0;
    }
    for (int32_t r = 0; r < rowCount; r++) {
        const uint8_t *stored = g_UiScriptData + (rows[r].address - kUiScriptBase);
        for (uint32_t i = 0; i < rows[r].count; i++) {
            const uint8_t *record = stored + (uint64_t)i * kUiScriptRecordBytes;
            DrawScriptEntry *entry = &rows[r].out[i];
            // Zeroing first leaves an end record with a null descriptor and motion, and a drawing
            // step with endValue1 and length both 0.
            memset(entry, 0, sizeof(*entry));
            entry->startFrame = LeReadS16(record);
            entry->kind = LeReadS16(record + 2);
            uint32_t value1 = LeRead32(record + 4);
            uint32_t value2 = LeRead32(record + 8);
            // An end record keeps its two values raw. The second is the script length that
            // DrawScriptLength returns.
            if (entry->startFrame < 0) {
                entry->endValue1 = value1;
                entry->length = value2;
                continue;
            }
            entry->descriptor = g_UiScriptData + (value1 - kUiScriptBase);
            entry->motion = g_UiScriptData + (value2 - kUiScriptBase);
        }
    }
    return 1;
}

// The cheap structural checks of a window, before the full one.
static int ScriptWindowShape(const uint8_t *window)
{
    // The empty script's record must be an end record whose length is 0.
    const uint8_t *empty = window + kEmptyScriptOffset;
    if (LeRead32(empty + 8) != 0 || LeReadS16(empty) >= 0) {
        return 0;
    }
    // Each table must close on an end record in its last slot, and a table of more than one record
    // must open with a drawing step. These few reads reject most windows cheaply during the
    // byte-by-byte search.
    for (int r = 0; r < kUiScriptTableCount; r++) {
        const UiScriptTableRow *row = &s_nativeUiScripts[r];
        const uint8_t *first = window + (row->address - kUiScriptBase);
        const uint8_t *last = first + (uint64_t)(row->count - 1) * kUiScriptRecordBytes;
        if (LeReadS16(last) >= 0 || (row->count > 1 && LeReadS16(first) < 0)) {
            return 0;
        }
    }
    return 1;
}

int UiScriptWindowMatches(const uint8_t *window)
{
    // Because of &&, the full check runs only on windows that pass the shape test.
    return ScriptWindowShape(window) && UiScriptImageValid(window, s_nativeUiScripts, kUiScriptTableCount);
}

int UiScriptFindImage(const uint8_t *bytes, uint64_t size, uint64_t *offset)
{
    if (bytes == nullptr || size < kUiScriptImageBytes) {
        return 0;
    }
    // The search slides one byte at a time and takes the first match. A size equal to the image
    // gives a single window at 0, and *offset is left untouched when nothing matches.
    for (uint64_t at = 0; at <= size - kUiScriptImageBytes; at++) {
        if (UiScriptWindowMatches(bytes + at)) {
            *offset = at;
            return 1;
        }
    }
    return 0;
}

// The disc's image when its boot executable carries one; else the reason.
static int ScriptImageFromDisc(const char **why, uint64_t *offset)
{
    uint64_t size = 0;
    // On failure, why stays as the reader left it. InitNativeGameData prints "no disc" if it is
    // still null.
    uint8_t *executable = HostReadBootExecutable(&size, why);
    if (executable == nullptr) {
        return 0;
    }
    int found = UiScriptFindImage(executable, size, offset);
    if (found) {
        // The image is copied before the buffer is freed below. g_UiScriptData is left untouched
        // when no window matches.
        memcpy(g_UiScriptData, executable + *offset, kUiScriptImageBytes);
    } else {
        *why = "the boot executable holds no script image";
    }
    free(executable);
    return found;
}

int InitNativeGameData(void)
{
    const char *why = nullptr;
    uint64_t offset = 0;
    if (ScriptImageFromDisc(&why, &offset)) {
        fprintf(stderr, "zorv-port: UI script image from the boot executable at offset %llu\n",
                (unsigned long long)offset);
    } else {
        // The authored image goes through the same check in UiScriptConvert as an image taken from
        // the disc.
        UiImageBuildAuthored(g_UiScriptData);
        fprintf(stderr, "zorv-port: UI script image: the project's own (%s)\n", why != nullptr ? why : "no disc");
    }
    // A refused image returns 0 with no table converted. The tables then keep their zeros, so the
    // playback functions find no end record in them and draw nothing.
    return UiScriptConvert(s_nativeUiScripts, kUiScriptTableCount);
}
