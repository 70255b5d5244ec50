// Timed draw scripts: the front end's screens are drawn from short lists of
// steps, each drawing one sprite, line, flat triangle or textured quad from
// a given script frame on, gliding from a start position at a fixed speed
// for a limited number of frames.
//
// The scripts, their primitive descriptors and their motion records form one
// 12,828-byte image whose references are console addresses based at
// 0x8007FB50. At start-up the image is taken from the disc's boot executable
// when it carries one, else built from the project's own tables, and its 38
// script tables are converted into DrawScriptEntry tables pointing into it.
// The whole image is checked before anything is converted.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kUiScriptImageBytes = 12828,
    kUiScriptTableCount = 38,
    kUiScriptRecordBytes = 12,
    kUiScriptMaxRecords = 1069,
    kCarShopPromptCount = 4,
    kMenuRowCount = 5,
    kMenuRowFlashFull = 508,
    kMemoryCardMessageRows = 20,
    kMemoryCardMessageColumns = 5,
    kSoundTableAreaBytes = 480,
};

static const uint32_t kUiScriptBase = 0x8007FB50u;

// Step kinds; 1/9, 10/19, 20/29 and 30/39 draw alike, any other draws nothing.
enum {
    kScriptSprite = 0,     // no draw-mode primitive
    kScriptSpriteMode = 1, // with a draw-mode primitive (also 9)
    kScriptLine = 10,      // also 19
    kScriptTriangle = 20,  // also 29
    kScriptQuad = 30,      // also 39
};

// Descriptor and motion-record sizes in the image, by kind.
enum {
    kSpriteDescBytes = 8,
    kSpriteMotionBytes = 20,
    kLineDescBytes = 4,
    kLineMotionBytes = 20,
    kTriangleDescBytes = 12,
    kTriangleMotionBytes = 12,
    kQuadDescBytes = 15,
    kQuadMotionBytes = 20,
};

// One converted step. The end record (negative start frame) keeps its two
// raw values in endValue1 and length; a drawing step points into the image.
struct DrawScriptEntry {
    int16_t startFrame;
    int16_t kind;
    const uint8_t *descriptor;
    const uint8_t *motion;
    uint32_t endValue1;
    uint32_t length; // frames, in the end record
};

// A draw-script table and its size in records. Every walk over a script
// stays within that size: a table never filled (all zero) or otherwise
// without an end record is not read past its end.
struct DrawScript {
    const DrawScriptEntry *entries;
    uint32_t count;
};

// The script of a whole table, its size taken from the array.
template <size_t N>
constexpr DrawScript ScriptOf(const DrawScriptEntry (&table)[N])
{
    return DrawScript{table, (uint32_t)N};
}

// One row of the conversion table.
struct UiScriptTableRow {
    DrawScriptEntry *out;
    uint32_t count;
    uint32_t address; // console address of the stored records
};

extern uint8_t g_UiScriptData[kUiScriptImageBytes];
extern const UiScriptTableRow s_nativeUiScripts[kUiScriptTableCount];

// The 38 converted tables, named by what draws them.
extern DrawScriptEntry g_CourseSelectGpScript[10];
extern DrawScriptEntry g_CourseSelectTimeAttackScript[10];
extern DrawScriptEntry g_UiChromeScript[16];
extern DrawScriptEntry g_MenuRowScript[6];
extern DrawScriptEntry g_UiEmptyScript[1];
extern DrawScriptEntry g_MenuHintBarScript[61];
extern DrawScriptEntry g_CarSelectMenuScriptGp[18];
extern DrawScriptEntry g_CarSelectMenuScriptTimeAttack[12];
extern DrawScriptEntry g_UiChromeScript2[9];
extern DrawScriptEntry g_NativeRankingPanelScript[5];
extern DrawScriptEntry g_NativeCustomizeMenuScriptGp[13];
extern DrawScriptEntry g_NativeCustomizeMenuScriptTimeAttack[11];
extern DrawScriptEntry g_NativeDesignModeScript[16];
extern DrawScriptEntry g_NativeTeamLogoScreenScript[12];
extern DrawScriptEntry g_NativeLogoSampleScreenScript[12];
extern DrawScriptEntry g_NativeTeamNameScreenScript[61];
extern DrawScriptEntry g_NativePaintColorScreenScript[15];
extern DrawScriptEntry g_NativeCarShopScreenScript[9];
extern DrawScriptEntry g_NativeEngineerShopScreenScript[68];
extern DrawScriptEntry g_NativeMenuDialogPanelUpperScript[4];
extern DrawScriptEntry g_NativeMenuDialogPanelLowerScript[8];
extern DrawScriptEntry g_NativeCourseSelectSavePromptScript[4];
extern DrawScriptEntry g_NativeCourseSelectSavePromptBanner[2];
extern DrawScriptEntry g_NativeMenuRow0MarkerScript[4];
extern DrawScriptEntry g_NativeMenuRow1MarkerScript[16];
extern DrawScriptEntry g_NativeRankingMenuScript[9];
extern DrawScriptEntry g_NativeTransmissionUnavailableScript[4];
extern DrawScriptEntry g_NativeTeamLogoScreenScript2[2];
extern DrawScriptEntry g_NativeCarShopUnavailableScript[2];
extern DrawScriptEntry g_NativeEngineerShopUnavailableScript[3];
extern DrawScriptEntry g_NativeEngineerShopNoFundsScript[2];
extern DrawScriptEntry g_NativeCarShopNoFundsScript[5];
extern DrawScriptEntry g_NativeDesignModeDeniedScript[2];
extern DrawScriptEntry g_NativeCarShopBuyPromptScripts[kCarShopPromptCount][7];
extern DrawScriptEntry g_NativeEngineerShopTuneUpPromptScript[5];

// Menu row flash levels, 0..508, one per row.
extern int32_t s_rowFlashLevels[kMenuRowCount];

// ---- The image ----
// 1 when every table of rows lies in the image and every reference of every
// record leaves room for what it points at; changes nothing.
int UiScriptImageValid(const uint8_t *image, const UiScriptTableRow *rows, int32_t rowCount);
// Checks the image in g_UiScriptData against rows, then converts every
// table; 0 (nothing converted) when the image is refused.
int UiScriptConvert(const UiScriptTableRow *rows, int32_t rowCount);
// A window of kUiScriptImageBytes that is a script image: valid for the
// game's 38 tables, every table ends in an end record, every table of more
// than one record begins with a drawing step, and the empty script is a
// lone end record of length 0.
int UiScriptWindowMatches(const uint8_t *window);
// The first matching window of an executable; 1 and its offset when found.
int UiScriptFindImage(const uint8_t *bytes, uint64_t size, uint64_t *offset);
// Start-up: takes the image from the disc's boot executable or builds the
// project's own, says which in one log line, and converts it. 0 only when
// the image is refused.
int InitNativeGameData(void);

// ---- Playback ----
// The index of the script's end record (its first record with a negative
// start frame) within its size; -1 when there is none.
int32_t DrawScriptEnd(DrawScript script);
// The script's length in frames, as its end record says; 0 without one.
int64_t DrawScriptLength(DrawScript script);
// Steps the clock; 1 when a forward step reached the script's length.
int RunTimedDrawScript(DrawScript script, int32_t *clock, int32_t step);
// Draws every step before the end record at that clock; a script without an
// end record draws nothing (its steps were never converted).
void DrawTimedDrawScript(DrawScript script, int32_t clock);
void DrawScriptedSprite(int32_t elapsed, const uint8_t *descriptor, const uint8_t *motion, int32_t kind);
void DrawScriptedLine(int32_t elapsed, const uint8_t *descriptor, const uint8_t *motion);
void DrawScriptedTriangle(int32_t elapsed, const uint8_t *descriptor, const uint8_t *motion);
void DrawScriptedQuad(int32_t elapsed, const uint8_t *descriptor, const uint8_t *motion);
// start + ((t x velocity) >> 5) as 16 bits, t the elapsed frames capped at
// the duration.
int16_t ScriptMotionCoordinate(int32_t start, int32_t elapsed, int32_t duration, int32_t velocity);
// Rows 0..lastRow of g_MenuRowScript, the chosen row flashing.
void DrawFadingMenuSprites(int32_t clock, int32_t lastRow, int32_t chosenRow);

// ---- Accessors ----
DrawScript CarShopPrompt(int32_t maker);

struct MemoryCardMessageLine {
    const char *text;
    int64_t continuation; // 0 ends the row; 1..4 the next line's column index
};
struct MemoryCardMessageLayout {
    const MemoryCardMessageLine *const *rows; // kMemoryCardMessageRows
    const int16_t *columns;                   // kMemoryCardMessageColumns
};
MemoryCardMessageLayout GetMemoryCardMessageLayout(void);

// SsSetTableSize on the game's 480-byte score table area; nothing unless
// 1 <= a <= 32, b >= 1 and a x b score records fit the area.
void PrepareSoundTable(int32_t a, int32_t b);
