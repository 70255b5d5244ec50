// A hostile save file. The input's first byte chooses how the rest is used:
// bit 0 set: the rest is a list of byte edits (u16 offset, u8 value) to a
// default save; else the rest is the file itself. Bit 1 set: valid
// checksums are patched in before the file is written, so the unpacking and
// its clamps are reached. The file becomes slot 0 in a private card folder;
// scan and load must not crash, and a load that succeeds must leave every
// loaded value in its range.
//
// Bound: one file of at most the input's size is written and read back
// through the card layer. The card folder is made once, in memory-backed
// /dev/shm where there is one (so no write reaches a disk), and removed at
// exit.
#include "data/le_read.h"
#include "fuzz/fuzz_seeds.h"
#include "game/car/car_identity.h"
#include "game/menu/pad_state.h"
#include "game/menu/team_logo.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/save/host_save_storage.h"
#include "game/save/save_data.h"
#include "game/sound/bgm_order.h"
#include "game/sound/sound_settings.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

static std::string s_folder;
static std::string s_savePath;
static std::vector<uint8_t> s_defaultSave;

// The private card folder goes when the run ends.
static void RemoveFolder(void)
{
    std::string saves = std::string(HostSaveDirectory());
    remove(s_savePath.c_str());
    remove((saves + "/bu00").c_str());
    remove((saves + "/bu10").c_str());
    remove(saves.c_str());
    remove(s_folder.c_str());
}

static void Check(bool ok)
{
    if (!ok) {
        __builtin_trap();
    }
}

static void StartState(void)
{
    InitRecordTables();
    InitSaveDefaults();
    ResetPadState();
    LoadPadButtonMapping(0, 0);
}

static std::vector<uint8_t> ReadSlotZero(void)
{
    std::vector<uint8_t> file(kSaveFileSize);
    FILE *in = fopen(s_savePath.c_str(), "rb");
    if (in == nullptr || fread(file.data(), 1, kSaveFileSize, in) != kSaveFileSize) {
        abort();
    }
    fclose(in);
    return file;
}

// Seeds: the default save as a file and as an empty edit list, one edit of
// its state block with the checksums patched, and the save of a played game
// (money, music, volume, a team name, a record) as a file, with and without
// its checksums patched again.
static void MakeSeeds(FuzzSeedSink *sink)
{
    std::vector<uint8_t> input = {0};
    input.insert(input.end(), s_defaultSave.begin(), s_defaultSave.end());
    FuzzSeedAdd(sink, input);
    FuzzSeedAdd(sink, std::vector<uint8_t>{1});
    const size_t at = kSaveStateOffset + 16;
    FuzzSeedAdd(sink, std::vector<uint8_t>{3, (uint8_t)at, (uint8_t)(at >> 8), 0x7F});

    g_GrandPrixSave.moneyOrDirection = 123456;
    g_GrandPrixSave.classReached = 2;
    g_BgmSelection = 4;
    g_SfxVolumeSetting = 9;
    g_TeamNameLength = 3;
    g_TeamNameChars[0] = 1;
    g_TeamNameChars[1] = 2;
    g_TeamNameChars[2] = 3;
    g_BestLapTimes[0][0][0] = 65432;
    SaveHeaderRow row{};
    if (!WriteMemoryCardSaveSlot(0, &row)) {
        abort();
    }
    const std::vector<uint8_t> played = ReadSlotZero();
    StartState();
    FuzzSeedExpect(sink, LoadMemoryCardSaveSlot(0, &row) && g_GrandPrixSave.moneyOrDirection == 123456,
                   "the played game's save does not load back");
    for (uint8_t mode : {0, 2}) {
        input = {mode};
        input.insert(input.end(), played.begin(), played.end());
        FuzzSeedAdd(sink, input);
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    struct stat shm;
    const bool inMemory = stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && access("/dev/shm", W_OK) == 0;
    char folder[] = "/dev/shm/zv-save-fuzz-XXXXXX";
    char fallback[] = "/tmp/zv-save-fuzz-XXXXXX";
    const char *made = mkdtemp(inMemory ? folder : fallback);
    if (made == nullptr) {
        abort();
    }
    s_folder = made;
    setenv("XDG_STATE_HOME", made, 1);
    if (!HostInitStorage()) {
        abort();
    }
    s_savePath = std::string(HostSaveDirectory()) + "/bu00/" + (g_SaveFilePath[0] + 5);
    atexit(RemoveFolder);
    StartState();
    SaveHeaderRow row{};
    if (!WriteMemoryCardSaveSlot(0, &row)) {
        abort();
    }
    s_defaultSave = ReadSlotZero();
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

static void PatchChecksums(std::vector<uint8_t> &file)
{
    for (size_t at : {(size_t)kSaveHeaderOffset, (size_t)kSaveHeaderCopyOffset}) {
        if (file.size() >= at + kSaveHeaderRowSize) {
            SaveHeaderRow row;
            UnpackSaveHeaderRow(file.data() + at, &row);
            LeWrite32(file.data() + at + 124, CalculateSaveHeaderChecksum(&row));
        }
    }
    if (file.size() >= (size_t)kSaveStateOffset + kSaveStateBlockSize) {
        uint8_t *block = file.data() + kSaveStateOffset;
        LeWrite32(block + 4092, CalculateSaveBlockChecksum(block));
    }
}

static void CheckLoadedRanges(void)
{
    Check(g_PadMappingIndex >= 0 && g_PadMappingIndex <= 7);
    Check(g_TorvaneMappingIndex >= 0 && g_TorvaneMappingIndex <= 7);
    Check(g_TorvaneSteerNeutral >= -127 && g_TorvaneSteerNeutral <= 127);
    Check(g_TorvaneSteerPlay <= 3 && g_TorvaneMaxTwist <= 3);
    Check(g_TorvaneNeutralI < 107 && g_TorvaneNeutralII < 107 && g_TorvaneNeutralL < 107);
    const ProgressRecord *records[] = {&g_GrandPrixSave, &g_ExtraGrandPrixSave, &g_TimeAttackSave};
    for (const ProgressRecord *r : records) {
        Check(r->course >= 0 && r->course <= 3 && r->car >= 0 && r->car <= 12);
        Check(r->classIndex >= 0 && r->classIndex <= 5 && r->classReached >= -1 && r->classReached <= 5);
        Check(r->moneyOrDirection >= 0 && r->moneyOrDirection <= 999999999);
    }
    Check(g_TimeAttackSave.moneyOrDirection <= 1);
    Check(g_BgmSelection >= 0 && g_BgmSelection <= 10);
    Check(g_ExtraGrandPrixUnlocked == 0 || g_ExtraGrandPrixUnlocked == 1);
    for (int32_t series = 0; series < 2; series++) {
        Check(g_MaxClassReached[series] >= 0 && g_MaxClassReached[series] <= 5);
    }
    const CarSlotTable *tables[] = {&g_GrandPrixCars, &g_ExtraGrandPrixCars, &g_TimeAttackCars};
    for (const CarSlotTable *table : tables) {
        for (int32_t car = 0; car < kCarModelCount; car++) {
            const CarSlot &s = table->cars[car];
            Check(s.tuneUpStage < CarModelVariantCount(car) && s.tireCompound <= 4 && s.transmission <= 1);
            Check(s.bodyColour <= 17 && s.secondColour <= 17 && s.owned <= 1);
        }
    }
    for (const ClassRecord &r : g_ClassRecords) {
        Check(r.grade >= -1 && r.grade <= 3 && r.clears >= 0 && r.clears <= 99);
    }
    const RaceRecord *lists[] = {&g_RankingRecords[0][0][0], &g_TimeRecords[0][0][0]};
    for (const RaceRecord *list : lists) {
        for (int32_t i = 0; i < 40; i++) {
            for (int32_t c = 0; c < 6; c++) {
                Check(list[i].name[c] >= 32 && list[i].name[c] <= 126);
            }
            Check(list[i].name[6] == 0 && list[i].car >= 0 && list[i].car <= 12);
            Check(list[i].time >= 1 && list[i].time <= 599999);
        }
    }
    const int32_t *times[] = {&g_BestLapTimes[0][0][0], &g_BestTotalTimes[0][0][0], &g_BestSectorTimes[0][0][0]};
    const size_t counts[] = {16, 16, 24};
    for (int32_t t = 0; t < 3; t++) {
        for (size_t i = 0; i < counts[t]; i++) {
            Check(times[t][i] >= 1 && times[t][i] <= 599999);
        }
    }
    Check(g_BgmVolumeSetting >= 0 && g_BgmVolumeSetting <= 15);
    Check(g_SfxVolumeSetting >= 0 && g_SfxVolumeSetting <= 15);
    const CourseProgress *progress[] = {&g_GrandPrixCourseProgress, &g_ExtraGrandPrixCourseProgress};
    for (const CourseProgress *p : progress) {
        for (uint8_t place : p->place) {
            Check(place <= 3 || place == 255);
        }
        Check(p->overClass <= 1 && p->reserved == 0 && p->retriesLeft >= 0 && p->retriesLeft <= 5);
    }
    Check(g_TeamNameLength <= kTeamNameMaxLength);
    for (int32_t i = 0; i < kSaveHeaderNameCodes; i++) {
        Check(g_TeamNameChars[i] <= kTeamNameCodeMax);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    uint8_t mode = data[0];
    std::vector<uint8_t> file;
    if (mode & 1) {
        file = s_defaultSave;
        for (size_t i = 1; i + 3 <= size; i += 3) {
            size_t offset = LeRead16(data + i) % kSaveFileSize;
            file[offset] = data[i + 2];
        }
    } else {
        file.assign(data + 1, data + size);
    }
    if (mode & 2) {
        PatchChecksums(file);
    }
    const int out = open(s_savePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || (!file.empty() && write(out, file.data(), file.size()) != (ssize_t)file.size())) {
        abort();
    }
    close(out);

    StartState();
    SaveHeaderRow rows[kSaveSlotCount] = {};
    uint32_t found = ScanMemoryCardSaveHeaders(rows);
    Check((found & ~0x10001u) == 0); // only slot 0 exists
    SaveHeaderRow row{};
    if (LoadMemoryCardSaveSlot(0, &row)) {
        Check((found & 1) != 0);
        CheckLoadedRanges();
    }
    return 0;
}
