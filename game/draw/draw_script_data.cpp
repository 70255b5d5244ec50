// Small accessors of the draw-script data: the car shop's buy prompts, the
// memory-card menu's message rows and the sound start-up's score table.
#include "game/draw/draw_scripts.h"

#include "tesk/src/tesk/libsnd.h"

DrawScript CarShopPrompt(int32_t maker)
{
    // The unsigned cast sends negative and too-large makers to prompt 0. Example: -1 becomes
    // 0xFFFFFFFF, which is at least the count.
    return ScriptOf(g_NativeCarShopBuyPromptScripts[(uint32_t)maker < kCarShopPromptCount ? maker : 0]);
}

// ---- Memory-card message rows ----
static const char kYesNo[] = "                      Yes       No";

// The number is 2 on each line that has another line after it, and 0 on a row's last line.
static const MemoryCardMessageLine kRowSave[] = {{"Select file to save.", 0}};
static const MemoryCardMessageLine kRowLoad[] = {{"Select file to load.", 0}};
static const MemoryCardMessageLine kRowNoCard[] = {{"No Memory card.", 2}, {"Please insert a Memory card.", 0}};
static const MemoryCardMessageLine kRowFull[] = {{"Memory card full.", 2}, {"Please delete a file.", 0}};
static const MemoryCardMessageLine kRowNoData[] = {{"No data in Memory card.", 2},
                                                   {"Please insert another card.", 0}};
static const MemoryCardMessageLine kRowNewCard[] = {{"New Memory card.", 0}};
static const MemoryCardMessageLine kRowFormat[] = {{"Format Memory card?", 2}, {kYesNo, 0}};
static const MemoryCardMessageLine kRowOverwrite[] = {{"Overwrite old file?", 2}, {kYesNo, 0}};
static const MemoryCardMessageLine kRowAccessing[] = {{"Now accessing Memory card.", 0}};
static const MemoryCardMessageLine kRowError[] = {{"Memory card error.", 0}};
static const MemoryCardMessageLine kRowLoaded[] = {{"LOAD DATA OK!", 0}};
static const MemoryCardMessageLine kRowSaved[] = {{"SAVE DATA OK!", 0}};
static const MemoryCardMessageLine kRowFormatted[] = {{"FORMAT DATA OK!", 0}};
static const MemoryCardMessageLine kRowNoFile[] = {{"No file found.", 2}, {"Choose another file.", 0}};

// Several row indices share one row: kRowFormat appears twice and kRowOverwrite six times.
static const MemoryCardMessageLine *const kMessageRows[kMemoryCardMessageRows] = {
    kRowSave,      kRowLoad,      kRowNoCard,    kRowFull,      kRowNoData,    kRowNewCard,  kRowFormat,
    kRowFormat,    kRowOverwrite, kRowOverwrite, kRowOverwrite, kRowOverwrite, kRowOverwrite, kRowOverwrite,
    kRowAccessing, kRowError,     kRowLoaded,    kRowSaved,     kRowFormatted, kRowNoFile,
};
static const int16_t kMessageColumns[kMemoryCardMessageColumns] = {0, 0, 96, 120, 180};

// Returns pointers to static tables, which stay valid for the whole program.
MemoryCardMessageLayout GetMemoryCardMessageLayout(void)
{
    return MemoryCardMessageLayout{kMessageRows, kMessageColumns};
}

// ---- The score table area ----
enum { kSoundTableMaxSequences = 32 };

alignas(8) static uint8_t s_soundTableArea[kSoundTableAreaBytes];

void PrepareSoundTable(int32_t a, int32_t b)
{
    // a must be 1..32 and b at least 1, and a * b records must fit the area. The 64-bit product
    // cannot overflow. Example: a 4 and b 2 need 8 records of kSndScoreRecordBytes. Any other
    // input returns without calling libsnd.
    if (a < 1 || a > kSoundTableMaxSequences || b < 1 ||
        (uint64_t)a * (uint64_t)b * kSndScoreRecordBytes > kSoundTableAreaBytes) {
        return;
    }
    SsSetTableSize(s_soundTableArea, (int16_t)a, (int16_t)b);
}
