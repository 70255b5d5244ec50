// An oval course built in code: two straights and two half-circle arcs with
// points on their circles, and the track data a race needs around it (event
// image with start records, crests, speed keys, AI rows, hints and zones;
// a camera table using all six modes, track_oval_cameras.h; an environment script of three cues;
// the scenery's models, motion region and terrain, track_oval_scenery.h, or
// terrain that draws the road over the ground, track_oval_road.h), joined
// into a whole track runtime pack. Tests, benchmarks and fuzz seeds use it;
// it reports the lap length and sections it built.
#pragma once

#include "tools/asset_builder/track_pack_builder.h"

#include <stdint.h>
#include <vector>

struct TrackOvalSpec {
    int32_t straightLength = 2000; // of each straight; a multiple of straightPoints
    int32_t radius = 1024;
    int32_t straightPoints = 4; // segments per straight
    int32_t arcPoints = 8; // segments per half circle
    int32_t turn = 0; // 0: heading rises (left turns, arc kind 2); 1: falls (kind 1)
    int32_t startIndex = 2; // the start line lies at point startIndex + 1
    int16_t grade = 0; // on every point
    int16_t bank = 0; // on every point
    int16_t crest = 0; // height of a raised point halfway along the second straight
    int16_t negativeWidth = 200;
    int16_t positiveWidth = 200;
    // 1: the rivals' race data of TrackOvalPutRivalEvents in place of the
    // plain start records, speed keys, AI rows and hints.
    int32_t rivalGrid = 0;
    // Bytes of 0xA5 after each block of the pack (TrackPackAssemble): 1
    // starts blocks at odd offsets; 0 keeps a pack of whole words whole
    // through a disc read, which rounds an entry down to 4 bytes.
    uint32_t packGap = 1;
    // Added to the road's points (after the mirroring of turn 1), and so to
    // everything placed along the road (start records, cameras, the intro
    // camera), and to the point sounds; the scenery's motion keeps its own
    // places. The terrain grid covers 0..65535 on both axes, so an oval
    // whose ground is drawn lies inside it.
    int32_t originX = 0;
    int32_t originZ = 0;
    // 1: terrain of the road and the ground around it (track_oval_road.h)
    // in place of the scenery's minimal terrain.
    int32_t roadTerrain = 0;
    // 1: the day that holds (TrackOvalDayEnvScript) in place of the
    // three-cue script whose values the tests work from.
    int32_t daySky = 0;
    // 1: the primary bank holds the rivals' box bodies
    // (AssetBuildRivalCarBank) and the render table's rows their wheel
    // offsets with ride height 0, so the rivals stand on the road; 0 keeps
    // the plain bank and the render table's byte pattern.
    int32_t rivalBodies = 0;
    // With rivalGrid, 1: the player's start record (0) at the back of the
    // grid, behind rival record 10, and rival record 11 on the player's
    // front place, so the field stands ahead of the player as a grand prix
    // starts (the player twelfth); 0: the player on the front row.
    int32_t playerAtBack = 0;
};

// A key of the intro camera script: position, mode (non-zero for the last
// key), the scene frame at which the next key is taken, the move's frames.
struct OvalIntroKey {
    int32_t x, y, z, mode;
    int16_t frame, duration;
};
enum {
    kOvalIntroKeyCount = 4, // both directions start at key 0
    kOvalIntroReach = 800,  // the keys lie this far from the start line's point
};

struct TrackOvalBuilt {
    std::vector<uint8_t> road;
    std::vector<uint8_t> events; // 7412 bytes
    std::vector<uint8_t> cameras;
    std::vector<uint8_t> envScript;
    TrackPackBuilt pack;
    int32_t pointCount;
    int32_t lapLength;
    int32_t sectionCount; // (lap length >> 8) + 1
    int32_t arcSegmentLength;
    int32_t straightSegmentLength;
    int32_t firstArcPoint[2]; // index of each arc's first point
    int32_t arcCenterX[2], arcCenterZ[2]; // the origin included
    int32_t crestPoint; // -1 without a crest
    int32_t startRecordCount; // start records filled per direction
    // The intro camera: three keys circling the start line's point (x - R,
    // z - R), (x + R, z - R), (x + R, z + R) at heights 400, 300 and 200,
    // moving 30, 30 and 20 frames and handing over at frames 30, 60 and 80,
    // then a last key of 10 frames at the start line's point.
    OvalIntroKey introKeys[kOvalIntroKeyCount];
};

// Geometry of the centre line at a distance along the lap from point 0
// toward increasing indices (0 .. lap length): position and tangent heading
// of the ideal curve the points lie on.
struct TrackOvalPlace {
    double x, z;
    int32_t heading;
};
TrackOvalPlace TrackOvalCentreLine(const TrackOvalSpec &spec, const TrackOvalBuilt &built, double distance);

TrackOvalBuilt TrackOvalBuild(const TrackOvalSpec &spec);

// The rivals' race data, both directions (track_oval_rivals.cpp): twelve
// start records staggered behind the line, 150 apart in alternate lanes at
// a third of the negative width (record 0, the player, 100 behind in the
// negative lane; record 11 beside it in the positive lane); AI rows whose top
// speed rises toward the back (150 + 5 x slot km/h); speed keys every twelfth
// of the lap up to a last key at the lap's end (contenders 180 + 4 x column +
// 8 x (key % 3) km/h, slide amount 40 on every fourth key); three hints.
enum { kOvalRivalKeyCount = 13, kOvalRivalHintCount = 3, kOvalRivalGridStep = 150, kOvalRivalGridFront = 100 };
void TrackOvalPutRivalEvents(const TrackOvalSpec &spec, TrackOvalBuilt &built);
// A roomier oval with the rivals' race data: straights of 4000 in 8 points,
// half circles of radius 2048 in 64 points (2.8 degrees apart). The rivals
// steer at the road two points ahead at their own fraction, which on an arc
// of radius R with points a apart holds a lane R (1 - cos 2a) inside the aim:
// 10 units here, where the default oval's 22.5 degrees would cut 300.
TrackOvalSpec TrackOvalRivalRaceSpec(void);
// The event image's fixed offsets the builder fills.
enum {
    kOvalEventCrestForward = 4,
    kOvalEventCrestBackward = 68,
    kOvalEventHintsForward = 132,
    kOvalEventHintsReverse = 492,
    kOvalEventStartForward = 852,
    kOvalEventStartReverse = 996,
    kOvalEventKeysForward = 1140,
    kOvalEventKeysReverse = 1716,
    kOvalEventAiRows = 2292,
    kOvalEventZones = 2676,
    kOvalEventSoundRanges = 7036,
    kOvalEventPointAmbience = 7276,
    kOvalEventZoneAmbience = 7324,
    kOvalEventFinalLapCue = 7372,
    kOvalEventSpeedCues = 7388,
};
