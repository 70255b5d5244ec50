// The four track images and the track model over hostile bytes. The input
// is read twice: as each image on its own, and as a list of byte edits
// (u16 offset, u8 value) to the oval builder's pack, whose first byte picks
// the oval's turn and start (bits 0-1) and the series the model and the
// player's car run in (bit 2). Validators and installers must agree; an
// accepted pack is installed and then every motion block is walked, cars
// are searched for and projected at set points with every model call, the
// player's car starts from the pack's start record and drives, and the
// environment script is sought and run, and zones, placed sounds and race
// cues are asked for across the lap in both directions.
//
// Bound: the ovals are built once and the edited pack is made in a buffer
// kept across inputs. The model is asked at 8 track points and one more for
// every 8 bytes of input (48 at most), and the player's car drives 8 frames
// and one more for every 8 bytes (40 at most); the images are read once each.
#include "data/le_read.h"
#include "data/track_pack.h"
#include "fuzz/fuzz_exact_buffer.h"
#include "fuzz/fuzz_seeds.h"
#include "game/car/car_motion.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/car/player_car.h"
#include "game/math/int_wrap.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/sound/track_ambience.h"
#include "game/track/env_script.h"
#include "game/track/environment.h"
#include "game/track/track_cameras.h"
#include "game/track/track_events.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "game/track/track_world.h"
#include "tools/asset_builder/car_spec_builder.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <vector>

// Read back by nothing; a global so the reads are not optimised away.
uint32_t g_TrackModelFuzzSink;

enum {
    kOvalCount = 4,
    kSeriesBit = 4, // of the first byte
    kWorkBase = 8,
    kBytesPerStep = 8,
    kModelPointsMax = 48,
    kDriveFramesMax = 40,
};

static std::vector<TrackOvalBuilt> s_ovals;

static void BuildOvals(void)
{
    for (int32_t k = 0; k < kOvalCount; k++) {
        TrackOvalSpec spec;
        spec.turn = k & 1;
        spec.startIndex = 7 * k;
        spec.crest = (int16_t)(30 * k);
        spec.bank = (int16_t)(k * 9 - 12);
        spec.negativeWidth = (int16_t)(120 + 60 * k);
        s_ovals.push_back(TrackOvalBuild(spec));
    }
}

// Seeds: the images of two ovals as they are (read as edits they spoil the
// pack), each oval's pack unchanged in either series, and edits of a zone,
// a crest and a camera of the first.
static void MakeSeeds(FuzzSeedSink *sink)
{
    for (int32_t k = 0; k < 2; k++) {
        const TrackOvalBuilt &oval = s_ovals[(size_t)k];
        FuzzSeedExpect(sink,
                       IsValidTrackPointAsset(oval.road.data(), oval.road.size()) &&
                           IsValidTrackEventAsset(oval.events.data(), oval.events.size()) &&
                           IsValidTrackCameraTable(oval.cameras.data(), oval.cameras.size(), 1) &&
                           IsValidEnvironmentScript(oval.envScript.data(), oval.envScript.size()),
                       "an oval's image is refused");
        for (const std::vector<uint8_t> *image : {&oval.road, &oval.events, &oval.cameras, &oval.envScript}) {
            FuzzSeedAdd(sink, *image);
        }
    }
    for (uint8_t k = 0; k < kOvalCount; k++) {
        const TrackPackBuilt &pack = s_ovals[k].pack;
        FuzzSeedExpect(sink, IsValidTrackRuntimeAssetPack(pack.bytes.data(), pack.bytes.size(), 120, 1),
                       "an oval's pack is refused");
        FuzzSeedAdd(sink, std::vector<uint8_t>{k});
        FuzzSeedAdd(sink, std::vector<uint8_t>{(uint8_t)(k | kSeriesBit)});
    }
    const TrackPackBuilt &pack = s_ovals[0].pack;
    const uint32_t edits[][2] = {
        {pack.offsets[9] + kOvalEventZones + 2, 3},
        {pack.offsets[9] + kOvalEventCrestForward + 1, 0x40},
        {pack.offsets[10] + 12, 0x7F},
    };
    for (const auto &edit : edits) {
        FuzzSeedExpect(sink, edit[0] <= UINT16_MAX, "an edit lies past the reach of a 16-bit offset");
        FuzzSeedAdd(sink, std::vector<uint8_t>{0, (uint8_t)edit[0], (uint8_t)(edit[0] >> 8), (uint8_t)edit[1]});
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    BuildOvals();
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

static void Agree(int valid, int installed)
{
    if (valid != installed) {
        __builtin_trap();
    }
}

// Each image alone, in a buffer of exactly its size.
static void CheckImages(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> image(data, data + size);
    const uint8_t *p = image.data();
    Agree(IsValidTrackPointAsset(p, size), InstallTrackPoints(p, size));
    Agree(IsValidTrackEventAsset(p, size), InstallTrackEventData(p, size));
    for (int32_t inRace = 0; inRace < 2; inRace++) {
        Agree(IsValidTrackCameraTable(p, size, inRace), SelectTrackCameraTable(p, size, inRace));
    }
    Agree(IsValidEnvironmentScript(p, size), SetEnvironmentScript(p, size));
    UninstallTrackData();
}

// Walks one sequence of a motion block from start, reading each record's
// step field, until its end value or the block's end; returns the steps.
static uint32_t WalkSequence(const uint8_t *records, const uint8_t *end, int64_t recordSize, int64_t start, int field)
{
    uint32_t sum = 0;
    for (const uint8_t *r = records + start * recordSize; r + recordSize <= end; r += recordSize) {
        int16_t value = LeReadS16(r + field);
        sum += (uint16_t)value;
        if (value == -1) {
            break;
        }
    }
    return sum;
}

static void WalkMotionBlocks(void)
{
    const uint8_t *regionEnd = g_TrackEventData + kTrackEventMotionRegion + kTrackEventMotionSize;
    struct Block {
        const uint8_t *start, *end;
        int header, recordSize, field;
    };
    const Block blocks[] = {
        {g_FlybySceneryData, g_RouteSceneryData, 80, 12, 6},
        {g_RouteSceneryData, g_RaceIntroCameraScript, 80, 12, 6},
        {g_RaceIntroCameraScript, g_PathSceneryPosData, 4, 20, 18},
        {g_PathSceneryPosData, g_PathSceneryRotData, 4, 20, 16},
        {g_PathSceneryRotData, regionEnd, 4, 12, 8},
    };
    for (const Block &b : blocks) {
        const int first = b.header == 80 ? 8 : 0;
        const int second = b.header == 80 ? 12 : 2;
        for (int field : {first, second}) {
            g_TrackModelFuzzSink += WalkSequence(b.start + b.header, b.end, b.recordSize, LeReadS16(b.start + field), b.field);
        }
    }
}

static void ExerciseModel(int16_t series, int32_t points)
{
    const int32_t count = g_TrackPointCount;
    g_RaceSeries = series;
    for (int32_t i = 0; i < count && i < points; i++) {
        const TrackPoint p = TrackPointAt(i);
        for (int32_t offset : {0, 37, -190, 9000}) {
            CarState &car = (i & 1) ? g_PlayerCar : g_Cars[i % kRivalCarCount];
            car = CarState{};
            car.x = IntWrap32((int64_t)p.x + offset);
            car.z = IntWrap32((int64_t)p.z - offset / 2);
            car.heading = p.heading + offset;
            car.speed = offset * 3;
            car.trackPoint = i;
            const int32_t found = FindTrackSegment(&car, i);
            SeedCarLapProgress(&car, offset & 1);
            UpdateCarTrackState(&car, found >= 0 ? found : i, &kRivalFrameMargins);
            const TrackEdgeMargins corners = {(int16_t)offset, (int16_t)-offset, 2, 7};
            UpdateCarTrackState(&car, i - 1, &corners);
            AccumulateLapProgress(&car);
            ReconstructReplayCarTrackState(&car);
            g_TrackModelFuzzSink += (uint32_t)(car.lapPosition + car.y + car.pitch + car.roll + car.trackSection);
        }
    }
    g_RaceSeries = 0;
}

static void ExerciseEnvironment(void)
{
    SeekEnvironmentScript(g_TrackLength);
    for (int32_t frame = 0; frame < 64; frame++) {
        UpdateEnvironment();
    }
    SeekEnvironmentScript(-7);
    GameCamera camera = {};
    const int32_t step = g_TrackLength > 64 ? g_TrackLength / 64 : 1;
    for (int32_t series = 0; series < 3; series++) {
        g_RaceSeries = series;
        g_LapCount = series + 1;
        g_RaceCueFlags = 0;
        for (int32_t position = -step; position <= g_TrackLength + step; position += step) {
            const TrackZoneEffect zone = GetTrackZoneEffect(position);
            g_PlayerCar.lapPosition = position;
            g_PlayerCar.trackSection = (int16_t)(position >> 8);
            g_PlayerCar.lap = (int16_t)(position & 3);
            g_PlayerCar.lateralFraction = (position % 2049) - 1024;
            g_PlayerCar.speed = position * 3;
            g_PlayerCar.trackPoint = position;
            camera.x = position * 5 - 40000;
            camera.z = 90000 - position * 7;
            camera.yaw = position;
            g_GrandPrixClass = position & 7;
            UpdateZoneAmbience(position);
            UpdatePointAmbience(&camera, position);
            UpdateTrackEventSound(&camera, g_PlayerCar.trackSection);
            TriggerRaceCues();
            g_TrackModelFuzzSink += (uint32_t)(zone.weight + zone.mode + zone.reverb + zone.tachometerMode);
        }
    }
    g_RaceSeries = 0;
    g_GrandPrixClass = 0;
    g_PlayerCar = CarState{};
}

// The player's start-up on the pack's start record, then frames at full
// throttle with two rivals about, in the series given.
static void DriveThePlayer(int16_t series, int32_t frames)
{
    static const std::vector<uint8_t> s_spec = BuildCarSpec(CarSpecBuilderSpec{});
    memcpy(g_CarSpecRuntime, s_spec.data(), kCarSpecBytes);
    g_CarSpec = g_CarSpecRuntime;
    g_GrandPrixMode = 1;
    g_PadType = kPadTypeDigital;
    g_GrandPrixSeries = series;
    InitPlayerCar(&g_PlayerCar);
    g_PlayerAutoSteer = 1;
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        g_Cars[i] = g_PlayerCar;
        g_Cars[i].route = i < 2 ? 0 : -1;
        g_Cars[i].x += 30 * i;
        g_Cars[i].lapPosition += 40 * i;
    }
    g_EngineRpm = 7000;
    BeginCarStandingStart(&g_PlayerCar);
    for (int32_t frame = 0; frame < frames; frame++) {
        g_PadHeld = kPadCross;
        UpdatePlayerCar(&g_PlayerCar);
    }
    g_TrackModelFuzzSink += (uint32_t)(g_PlayerCar.x + g_PlayerCar.z + g_PlayerCar.speed + g_EngineRpm);
    for (CarState &rival : g_Cars) {
        rival = CarState{};
    }
    g_PlayerCar = CarState{};
    g_CarSpec = nullptr;
    g_GrandPrixMode = 0;
    g_GrandPrixSeries = 0;
    g_RaceSeries = 0;
    g_RacePhase = 0;
    g_PlayerAutoSteer = 0;
    g_PadType = 0;
    g_PadHeld = 0;
}

static void CheckPack(const uint8_t *pack, size_t size, int16_t series, size_t work)
{
    const int valid = IsValidTrackRuntimeAssetPack(pack, size, 120, 1);
    Agree(valid, InstallTrackRuntimeAssetPack(pack, size, 120, 1));
    if (valid) {
        WalkMotionBlocks();
        ExerciseModel(series, (int32_t)(work < kModelPointsMax ? work : kModelPointsMax));
        ExerciseEnvironment();
        DriveThePlayer(series, (int32_t)(work < kDriveFramesMax ? work : kDriveFramesMax));
    }
    UninstallTrackData();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CheckImages(data, size);
    if (size == 0) {
        return 0;
    }
    const std::vector<uint8_t> &base = s_ovals[data[0] % kOvalCount].pack.bytes;
    static FuzzExactBuffer s_pack;
    uint8_t *pack = FuzzExactBufferUse(&s_pack, base.size());
    memcpy(pack, base.data(), base.size());
    for (size_t i = 1; i + 3 <= size; i += 3) {
        pack[LeRead16(data + i) % base.size()] = data[i + 2];
    }
    CheckPack(pack, base.size(), (data[0] & kSeriesBit) ? 1 : 0, kWorkBase + size / kBytesPerStep);
    return 0;
}
