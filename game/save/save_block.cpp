// The saved game state: packed field by field into the 4096-byte state
// block, and unpacked with every range clamp so that a loaded game never
// holds a value outside the game's tables.
#include "game/car/car_identity.h"
#include "game/menu/pad_state.h"
#include "game/menu/team_logo.h"
#include "game/race/prize_money.h"
#include "game/race/race_state.h"
#include "game/save/save_codec.h"
#include "game/save/save_data.h"
#include "game/sound/bgm_order.h"
#include "game/sound/sound_settings.h"
#include "tesk/src/tesk/libgpu.h"

#include <string.h>

// Where each part of the state sits in the block.
enum {
    // Each offset is the previous one plus that part's packed size. The controller settings are
    // eight 16-bit values (16 bytes), each progress record five words (20), each car table 8 bytes
    // per car (104), and the class records 4 bytes each (44).
    kStateControllerAt = 0,
    kStateGrandPrixAt = 16,
    kStateExtraGrandPrixAt = 36,
    kStateTimeAttackAt = 56,
    kStateBgmSelectionAt = 76,
    kStateExtraUnlockedAt = 78,
    kStateMaxClassAt = 80,
    kStateGrandPrixCarsAt = 88,
    kStateExtraGrandPrixCarsAt = 192,
    kStateTimeAttackCarsAt = 296,
    kStateClassRecordsAt = 400,
    kStateLogoClutAt = 444,
    kStateLogoCanvasAt = 476,
    kStateBestLapsAt = 2524,
    kStateBestTotalsAt = 2588,
    kStateRankingAt = 2652,
    kStateTimeRecordsAt = 3292,
    kStateBestSectorsAt = 3932,
    kStateBgmVolumeAt = 4028,
    kStateSfxVolumeAt = 4032,
    // A zero word fills 4036..4039 between the sfx volume and this part.
    kStateGrandPrixCourseAt = 4040,
    kStateExtraGrandPrixCourseAt = 4048,
    // Each course progress takes 8 bytes. Bytes 4056..4091 stay zero from the memset and are still
    // summed into the checksum.
    kStateChecksumAt = 4092,
};

// Load clamps.
enum {
    kPresetMax = 7,
    kSteerNeutralMax = 127,
    kSteerPlayMax = 3,
    kNeutralValueLimit = 107, // rest values from here on are not kept
    kMaxTwistMax = 3,
    kLastCourse = 3,
    kLastCar = kCarModelCount - 1,
    kLastClass = 5,
    kBgmSelectionMax = 10,
    kTireMax = 4,
    kColourMax = 17,
    kGradeMax = 3,
    kClearsMax = 99,
    kVolumeMax = 15,
    kPlaceMax = 3,
    // 255 is accepted on load alongside places 0..3.
    kPlaceNone = 255,
    kRetriesMax = 5,
    kRecordCount = kRecordDirectionCount * kRecordCourseCount * kRecordEntryCount,
    kRecordSize = 16,
};

// These asserts tie the offsets to the table sizes, so resizing a table fails the build instead of
// shifting every later field.
static_assert(kStateLogoCanvasAt + kTeamLogoWordCount * 4 == kStateBestLapsAt, "the logo fills 2048 bytes");
static_assert(kStateRankingAt + kRecordCount * kRecordSize == kStateTimeRecordsAt, "40 records of 16 bytes");
static_assert(kStateBestSectorsAt + sizeof(g_BestSectorTimes) == kStateBgmVolumeAt, "sector times end at 4028");
static_assert(kStateChecksumAt + 4 == kSaveStateBlockSize, "the checksum ends the block");

static int32_t ClampInt(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

static uint32_t Cap(uint32_t value, uint32_t high)
{
    // E.g. Cap(9, 7) is 7.
    return value > high ? high : value;
}

uint32_t CalculateSaveBlockChecksum(const uint8_t *block)
{
    // Sums the 2046 little-endian words of bytes 0..4091, every byte before the checksum field.
    return SaveWordChecksum(block, kStateChecksumAt);
}

// Five words, 20 bytes; the loader reads them back in this order.
static void PutProgress(SaveWriter *w, const ProgressRecord &record)
{
    SavePut32(w, (uint32_t)record.course);
    SavePut32(w, (uint32_t)record.car);
    SavePut32(w, (uint32_t)record.classIndex);
    SavePut32(w, (uint32_t)record.classReached);
    SavePut32(w, (uint32_t)record.moneyOrDirection);
}

static void PutCars(SaveWriter *w, const CarSlotTable &table)
{
    // 8 bytes per car: six one-byte fields and a zero halfword.
    for (const CarSlot &slot : table.cars) {
        SavePut8(w, slot.tuneUpStage);
        SavePut8(w, slot.tireCompound);
        SavePut8(w, slot.transmission);
        SavePut8(w, slot.bodyColour);
        SavePut8(w, slot.secondColour);
        SavePut8(w, slot.owned);
        SavePut16(w, 0);
    }
}

static void PutTimes(SaveWriter *w, const int32_t *times, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        SavePut32(w, (uint32_t)times[i]);
    }
}

// 16 bytes per record: the name bytes, time, car and a zero halfword; reserved is not written.
static void PutRecords(SaveWriter *w, const RaceRecord *records)
{
    for (int32_t i = 0; i < kRecordCount; i++) {
        for (uint8_t c : records[i].name) {
            SavePut8(w, c);
        }
        SavePut32(w, (uint32_t)records[i].time);
        SavePut16(w, (uint16_t)records[i].car);
        SavePut16(w, 0);
    }
}

static void PutCourseProgress(SaveWriter *w, const CourseProgress &progress)
{
    for (uint8_t place : progress.place) {
        SavePut8(w, place);
    }
    SavePut8(w, progress.overClass);
    SavePut8(w, progress.reserved);
    SavePut16(w, (uint16_t)progress.retriesLeft);
}

// The writer never seeks before the checksum, so the puts must come in exactly the offset order
// above for each part to land at its offset.
void StoreSaveStateBlock(uint8_t *block)
{
    // Zeroing first fixes the padding and the unused tail, so the same state always gives the same
    // checksum.
    memset(block, 0, kSaveStateBlockSize);
    SaveWriter w = {block, kSaveStateBlockSize, kStateControllerAt, 1};
    SavePut16(&w, (uint16_t)g_PadMappingIndex);
    SavePut16(&w, (uint16_t)g_TorvaneMappingIndex);
    SavePut16(&w, (uint16_t)g_TorvaneSteerNeutral);
    SavePut16(&w, g_TorvaneSteerPlay);
    SavePut16(&w, g_TorvaneNeutralI);
    SavePut16(&w, g_TorvaneNeutralII);
    SavePut16(&w, g_TorvaneNeutralL);
    SavePut16(&w, g_TorvaneMaxTwist);
    PutProgress(&w, g_GrandPrixSave);
    PutProgress(&w, g_ExtraGrandPrixSave);
    PutProgress(&w, g_TimeAttackSave);
    SavePut16(&w, (uint16_t)g_BgmSelection);
    SavePut16(&w, (uint16_t)g_ExtraGrandPrixUnlocked);
    SavePut32(&w, (uint32_t)g_MaxClassReached[0]);
    SavePut32(&w, (uint32_t)g_MaxClassReached[1]);
    PutCars(&w, g_GrandPrixCars);
    PutCars(&w, g_ExtraGrandPrixCars);
    PutCars(&w, g_TimeAttackCars);
    for (const ClassRecord &record : g_ClassRecords) {
        SavePut16(&w, (uint16_t)record.grade);
        SavePut16(&w, (uint16_t)record.clears);
    }
    for (uint16_t colour : g_TeamLogoClut) {
        SavePut16(&w, colour);
    }
    for (uint32_t word : g_TeamLogoCanvas) {
        SavePut32(&w, word);
    }
    PutTimes(&w, &g_BestLapTimes[0][0][0], sizeof(g_BestLapTimes) / sizeof(int32_t));
    PutTimes(&w, &g_BestTotalTimes[0][0][0], sizeof(g_BestTotalTimes) / sizeof(int32_t));
    PutRecords(&w, &g_RankingRecords[0][0][0]);
    PutRecords(&w, &g_TimeRecords[0][0][0]);
    PutTimes(&w, &g_BestSectorTimes[0][0][0], sizeof(g_BestSectorTimes) / sizeof(int32_t));
    SavePut32(&w, (uint32_t)g_BgmVolumeSetting);
    SavePut32(&w, (uint32_t)g_SfxVolumeSetting);
    SavePut32(&w, 0);
    PutCourseProgress(&w, g_GrandPrixCourseProgress);
    PutCourseProgress(&w, g_ExtraGrandPrixCourseProgress);
    // Skips the unused tail. The checksum is taken only after every other byte is written.
    w.at = kStateChecksumAt;
    SavePut32(&w, CalculateSaveBlockChecksum(block));
}

// Course, car, class and class reached, each limited to its range; the
// last field is returned as read.
static int32_t GetProgress(SaveReader *r, ProgressRecord *record)
{
    record->course = ClampInt((int32_t)SaveGet32(r), 0, kLastCourse);
    record->car = ClampInt((int32_t)SaveGet32(r), 0, kLastCar);
    record->classIndex = ClampInt((int32_t)SaveGet32(r), 0, kLastClass);
    // Unlike the others, classReached may be -1.
    record->classReached = ClampInt((int32_t)SaveGet32(r), -1, kLastClass);
    // The fifth word comes back raw; each caller limits it for its own mode.
    return (int32_t)SaveGet32(r);
}

static void GetCars(SaveReader *r, CarSlotTable *table)
{
    for (int32_t car = 0; car < kCarModelCount; car++) {
        CarSlot &slot = table->cars[car];
        uint8_t stage = SaveGet8(r);
        // A stage outside the model's variant count resets to 0 rather than being capped.
        slot.tuneUpStage = stage < CarModelVariantCount(car) ? stage : 0;
        uint8_t tire = SaveGet8(r);
        slot.tireCompound = (uint8_t)Cap(tire, kTireMax);
        // Any nonzero byte loads as 1.
        slot.transmission = SaveGet8(r) != 0;
        uint8_t colour = SaveGet8(r);
        slot.bodyColour = (uint8_t)Cap(colour, kColourMax);
        colour = SaveGet8(r);
        slot.secondColour = (uint8_t)Cap(colour, kColourMax);
        slot.owned = SaveGet8(r) != 0;
        SaveGet16(r); // the table's own reserved bytes stay
    }
}

static void GetTimes(SaveReader *r, int32_t *times, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        times[i] = (int32_t)SaveGet32(r);
    }
}

static void GetRecords(SaveReader *r, RaceRecord *records)
{
    for (int32_t i = 0; i < kRecordCount; i++) {
        for (uint8_t &c : records[i].name) {
            c = SaveGet8(r);
        }
        records[i].time = (int32_t)SaveGet32(r);
        records[i].car = (int16_t)SaveGet16(r);
        SaveGet16(r);
        // The halfword of padding is skipped and reserved is zeroed.
        records[i].reserved = 0;
    }
}

static void GetCourseProgress(SaveReader *r, CourseProgress *progress)
{
    for (uint8_t &place : progress->place) {
        uint8_t value = SaveGet8(r);
        // A place above 3 that is not 255 becomes 0.
        place = value <= kPlaceMax || value == kPlaceNone ? value : 0;
    }
    uint16_t flag = SaveGet16(r);
    // The overClass and reserved bytes are read as one 16-bit value; either nonzero sets
    // overClass.
    progress->overClass = flag != 0;
    progress->reserved = 0;
    // Read signed, so 0xFFFF becomes -1 and then 0; 9 becomes 5.
    progress->retriesLeft = (int16_t)ClampInt((int16_t)SaveGet16(r), 0, kRetriesMax);
}

void NormalizeRaceRecords(RaceRecord *records)
{
    if (records == nullptr) {
        return;
    }
    for (int32_t i = 0; i < kRecordCount; i++) {
        for (int32_t c = 0; c < kRecordNameLength; c++) {
            uint8_t code = records[i].name[c];
            // E.g. byte 200 becomes '?'.
            records[i].name[c] = code >= 32 && code <= 126 ? code : '?';
        }
        // The byte at kRecordNameLength is forced to 0 whatever was loaded.
        records[i].name[kRecordNameLength] = 0;
        records[i].car = (int16_t)ClampInt(records[i].car, 0, kLastCar);
    }
}

int LoadSaveStateBlock(const uint8_t *block)
{
    // The checksum is compared before any global is touched, so a bad block changes nothing.
    if (block == nullptr || LeRead32(block + kStateChecksumAt) != CalculateSaveBlockChecksum(block)) {
        return 0;
    }
    SaveReader r = {block, kSaveStateBlockSize, kStateControllerAt, 1};
    // Unsigned reads: a negative preset or setting counts as too large.
    uint16_t preset = SaveGet16(&r);
    g_PadMappingIndex = (int16_t)Cap(preset, kPresetMax);
    preset = SaveGet16(&r);
    g_TorvaneMappingIndex = (int16_t)Cap(preset, kPresetMax);
    int16_t neutral = (int16_t)SaveGet16(&r);
    // A rest value outside ±127 resets to 0 instead of being clamped.
    g_TorvaneSteerNeutral = neutral < -kSteerNeutralMax || neutral > kSteerNeutralMax ? 0 : neutral;
    uint16_t value = SaveGet16(&r);
    g_TorvaneSteerPlay = (uint16_t)Cap(value, kSteerPlayMax);
    value = SaveGet16(&r);
    // A neutral value of 107 or more resets to 0.
    g_TorvaneNeutralI = value >= kNeutralValueLimit ? 0u : value;
    value = SaveGet16(&r);
    g_TorvaneNeutralII = value >= kNeutralValueLimit ? 0u : value;
    value = SaveGet16(&r);
    g_TorvaneNeutralL = value >= kNeutralValueLimit ? 0u : value;
    value = SaveGet16(&r);
    g_TorvaneMaxTwist = (uint16_t)Cap(value, kMaxTwistMax);

    // Both grand-prix modes pass the fifth word through ClampPrizeMoney.
    g_GrandPrixSave.moneyOrDirection = ClampPrizeMoney(GetProgress(&r, &g_GrandPrixSave));
    g_ExtraGrandPrixSave.moneyOrDirection = ClampPrizeMoney(GetProgress(&r, &g_ExtraGrandPrixSave));
    int32_t direction = GetProgress(&r, &g_TimeAttackSave);
    // The time-attack direction becomes 1 for any positive value, else 0.
    g_TimeAttackSave.moneyOrDirection = direction > 0 ? 1 : 0;
    // Read signed, so 0xFFFF gives -1 and clamps to 0.
    g_BgmSelection = ClampInt((int16_t)SaveGet16(&r), 0, kBgmSelectionMax);
    g_ExtraGrandPrixUnlocked = SaveGet16(&r) != 0;
    g_MaxClassReached[0] = ClampInt((int32_t)SaveGet32(&r), 0, kLastClass);
    g_MaxClassReached[1] = ClampInt((int32_t)SaveGet32(&r), 0, kLastClass);
    GetCars(&r, &g_GrandPrixCars);
    GetCars(&r, &g_ExtraGrandPrixCars);
    GetCars(&r, &g_TimeAttackCars);
    for (ClassRecord &record : g_ClassRecords) {
        // Read signed so that -1 survives the clamp to -1..3.
        record.grade = (int16_t)ClampInt((int16_t)SaveGet16(&r), -1, kGradeMax);
        uint16_t clears = SaveGet16(&r);
        record.clears = (int16_t)Cap(clears, kClearsMax);
    }
    for (uint16_t &colour : g_TeamLogoClut) {
        // The logo palette and pixels are kept exactly as read.
        colour = SaveGet16(&r);
    }
    for (uint32_t &word : g_TeamLogoCanvas) {
        word = SaveGet32(&r);
    }
    GetTimes(&r, &g_BestLapTimes[0][0][0], sizeof(g_BestLapTimes) / sizeof(int32_t));
    GetTimes(&r, &g_BestTotalTimes[0][0][0], sizeof(g_BestTotalTimes) / sizeof(int32_t));
    GetRecords(&r, &g_RankingRecords[0][0][0]);
    // Each record table is normalized right after its read.
    NormalizeRaceRecords(&g_RankingRecords[0][0][0]);
    GetRecords(&r, &g_TimeRecords[0][0][0]);
    NormalizeRaceRecords(&g_TimeRecords[0][0][0]);
    GetTimes(&r, &g_BestSectorTimes[0][0][0], sizeof(g_BestSectorTimes) / sizeof(int32_t));
    // This runs once every time table has been read.
    RepairRecordTimes();
    g_BgmVolumeSetting = ClampInt((int32_t)SaveGet32(&r), 0, kVolumeMax);
    g_SfxVolumeSetting = ClampInt((int32_t)SaveGet32(&r), 0, kVolumeMax);
    SaveGet32(&r);
    GetCourseProgress(&r, &g_GrandPrixCourseProgress);
    GetCourseProgress(&r, &g_ExtraGrandPrixCourseProgress);

    // Applied only after every field is in: the pad mapping, the audio settings, and the logo and
    // its palette uploaded to video memory through copies of their rectangles.
    LoadPadButtonMapping(g_PadMappingIndex, g_TorvaneMappingIndex);
    ApplyAudioSettings();
    RECT logo = g_TeamLogoRect;
    RECT clut = g_TeamLogoClutRect;
    LoadImage(&logo, g_TeamLogoCanvas);
    LoadImage(&clut, g_TeamLogoClut);
    return 1;
}
