// The scenario's scalar settings and exact start over arbitrary text, and
// the race start they make on the asset builder's oval. Each line of the
// input is the value of one setting, in the order of kKeys; an empty line
// leaves the setting out. The settings are read as on the first frame
// (with "race.enabled" on), then the start is placed as a frozen start
// places it each frame: the player and the rivals on their track points,
// or the player on the exact position; the direct boot's team logo sample
// is composed.
//
// Checked: every value read lies in its range (the defaults included), an
// exact start only with both coordinates; a car is moved only onto its own
// start (a point of the track, facing along the race, its track point and
// lap position inside the track) or, for an exact start, onto a segment of
// the track (at the position asked, or pushed from beside the road onto
// its edge) with the heading asked.
//
// Bound: the oval is built and installed once; an input is one read of at
// most 17 settings of 1,023 characters and one placement of 12 cars. The
// settings' report lines (a refused value echoes its text) are dropped
// (fuzz_quiet.h).
#include "fuzz/fuzz_quiet.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/fuzz_setting_line.h"
#include "game/car/car_identity.h"
#include "game/car/car_state.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/team_logo.h"
#include "game/race/race_state.h"
#include "game/track/track_events.h"
#include "game/track/track_points.h"
#include "port/base/runtime_config.h"
#include "port/scenario_local.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

const char *const kKeys[] = {
    "race.mode",         "race.series",          "race.class",          "race.course",
    "race.car",          "race.variant",         "race.transmission",   "race.after_finish",
    "start.player_x",    "start.player_z",       "start.player_heading", "start.camera",
    "start.player_track_point", "start.rival_track_points", "start.freeze", "race.logo_sample",
    "race.grid",
};
enum {
    kKeyCount = sizeof kKeys / sizeof kKeys[0],
    kLineX = 8,
    kLineZ = 9,
    kHeadingMask = 0xFFF,
    kRivalsWithoutRoute = 3, // every third rival has no car
};

TrackOvalBuilt *s_oval;
uint8_t s_samples[kTeamLogoSampleBytes];

std::string Lines(std::initializer_list<const char *> values)
{
    std::string text;
    for (const char *value : values) {
        text += value;
        text += '\n';
    }
    return text;
}

// Seeds: a grand prix on track points with a rival list and a camera; an
// exact start on the oval's road with a heading; words and hexadecimal,
// an exact start without its second coordinate; every value refused.
void MakeSeeds(FuzzSeedSink *sink)
{
    const TrackPoint p = TrackPointAt(5);
    const std::string x = std::to_string(p.x), z = std::to_string(p.z);
    const std::string seeds[] = {
        Lines({"grand-prix", "extra-gp", "3", "2", "7", "1", "manual", "repeat", "", "", "", "2", "4",
               "6, -, default, 30", "1", "12", "0,1,2,3,4,5,6,7,8,9,-1"}),
        Lines({"1", "0", "0", "0", "3", "", "auto", "exit", x.c_str(), z.c_str(), "0x400", "0", "", "", "0", "-1"}),
        Lines({"time-attack", "extra-gp", "5", "39", "12", "default", "default", "menu", "0x7fffffff", "", "",
               "", "0x10", "1,2,3,4,5,6,7,8,9,10,11", "yes", "19"}),
        Lines({"2", "x", "-1", "40", "13", "99", "fast", "never", "1e3", "--5", "4096z", "3", "-2", "1,,x",
               "maybe", "20", "1,2"}),
    };
    for (const std::string &seed : seeds) {
        FuzzSeedAdd(sink, seed.data(), seed.size());
    }
}

void Fail(const char *what)
{
    fprintf(stderr, "scenario_start: %s\n", what);
    abort();
}

void CheckSettings(const ScenarioState *s, const std::string *lines)
{
    const bool ranges = (s->mode == 0 || s->mode == 1) && (s->series == 0 || s->series == 1) &&
                        (s->mode != 0 || s->series == 0) && s->classIndex >= 0 && s->classIndex <= 5 &&
                        s->course >= 0 && s->course <= 39 && s->car >= 0 && s->car <= 12 && s->variant >= -1 &&
                        s->variant < CarModelVariantCount(s->car) && s->transmission >= -1 &&
                        s->transmission <= 1 && s->afterFinish >= kScenarioAfterFinishMenu &&
                        s->afterFinish <= kScenarioAfterFinishExit && s->startCamera >= -1 &&
                        s->startCamera < kScenarioCameraViews && s->exactHeading >= -1 &&
                        s->exactHeading <= kHeadingMask && s->playerStartPoint >= -1 && s->rivalStartCount >= 0 &&
                        s->rivalStartCount <= kScenarioRivalCount;
    if (!ranges) {
        Fail("a setting read outside its range");
    }
    if (s->exactStartSet && (lines[kLineX].empty() || lines[kLineZ].empty())) {
        Fail("an exact start without both coordinates");
    }
}

// A car moved onto a track point: on it, facing along the race, inside the
// track.
void CheckOnPoint(const CarState &car, int32_t point, const char *what)
{
    const TrackPoint p = TrackPointAt(point);
    const int32_t heading = (int32_t)((3072 - 2048 * (int64_t)g_RaceSeries - p.heading) & kHeadingMask);
    if (car.x != p.x || car.z != p.z || car.heading != heading || car.trackPoint < 0 ||
        car.trackPoint >= g_TrackPointCount || car.lapPosition < 0 || car.lapPosition >= g_TrackLength) {
        Fail(what);
    }
}

void PlaceAndCheck(const ScenarioState *s)
{
    g_RaceSeries = s->series;
    g_PlayerCar = CarState{};
    ScenarioPlaceCar(&g_PlayerCar, 0);
    for (int32_t i = 0; i < kScenarioRivalCount; i++) {
        g_Cars[i] = CarState{};
        g_Cars[i].route = i % kRivalsWithoutRoute == 2 ? -1 : 0;
        g_Cars[i].x = 1000 + i;
    }
    const CarState player = g_PlayerCar;
    ScenarioFreezeStarts();
    const int32_t count = g_TrackPointCount;
    if (s->exactStartSet) {
        // Beside the road the track's edge pushes the car back onto it.
        const bool moved = g_PlayerCar.x != player.x || g_PlayerCar.z != player.z;
        if (moved && (g_PlayerCar.trackPoint < 0 || g_PlayerCar.trackPoint >= count)) {
            Fail("the exact start put the player off the track");
        }
        if (moved && s->exactHeading >= 0 && g_PlayerCar.heading != s->exactHeading) {
            Fail("the exact start's heading not taken");
        }
    } else if (s->playerStartPoint >= 0 && s->playerStartPoint < count) {
        CheckOnPoint(g_PlayerCar, s->playerStartPoint, "the player is not on its start point");
    } else if (g_PlayerCar.x != player.x || g_PlayerCar.z != player.z || g_PlayerCar.heading != player.heading ||
               g_PlayerCar.trackPoint != player.trackPoint || g_PlayerCar.lapPosition != player.lapPosition) {
        Fail("the player moved without a start on the track");
    }
    for (int32_t i = 0; i < kScenarioRivalCount; i++) {
        const int32_t point = i < s->rivalStartCount && !s->exactStartSet ? s->rivalStartPoints[i] : -1;
        const CarState &car = g_Cars[i];
        if (car.route != -1 && point >= 0 && point < count) {
            CheckOnPoint(car, point, "a rival is not on its start point");
        } else if (car.x != 1000 + i || car.z != 0) {
            Fail("a rival moved without a start on the track");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    s_oval = new TrackOvalBuilt(TrackOvalBuild(TrackOvalSpec{}));
    if (!InstallTrackPoints(s_oval->road.data(), s_oval->road.size()) ||
        !InstallTrackEventData(s_oval->events.data(), s_oval->events.size())) {
        abort();
    }
    for (size_t i = 0; i < sizeof s_samples; i++) {
        s_samples[i] = (uint8_t)(i * 37 + (i >> 9));
    }
    g_TeamLogoSampleData = s_samples;
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string lines[kKeyCount];
    size_t at = 0;
    RuntimeConfigReset();
    Store("race.enabled", "1");
    for (int32_t i = 0; i < kKeyCount; i++) {
        lines[i] = FuzzSettingLine(data, size, &at);
        if (!lines[i].empty()) {
            Store(kKeys[i], lines[i].c_str());
        }
    }
    ScenarioResetForTests();
    FuzzQuietBegin();
    ScenarioReadSettings();
    FuzzQuietEnd();
    const ScenarioState *s = &g_ScenarioState;
    CheckSettings(s, lines);
    PlaceAndCheck(s);

    FuzzQuietBegin();
    const int32_t sample = DirectBootLogoSample();
    FuzzQuietEnd();
    if (sample < -1 || sample >= kTeamLogoSampleCount) {
        Fail("a logo sample outside the bank");
    }
    ComposeSampleTeamLogo(MenuTeamLogo(), sample, 0);
    g_RaceSeries = 0;
    return 0;
}
