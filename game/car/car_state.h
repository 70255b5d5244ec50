// One car's simulation record: the player's car and the eleven computer
// cars. Data only; each record is zero-filled by its initialiser. Angles are
// 12-bit (4096 to a turn), y grows downward, speeds are internal units
// (km/h = speed x 160 / 1168).
#pragma once

#include <stdint.h>

enum {
    kRivalCarCount = 11,
    kCarLapSlots = 6,
    kPlayerCarModel = 23,
};

// The player's drivetrain and motion state.
struct CarPlayerBlock {
    int32_t velocityX; // the frame step moves x by velocity x 6 / 1280
    int32_t velocityZ;
    int32_t steer; // steering input, about +-4096
    int32_t tires; // tire compound 0..4 (used modulo 5)
    int16_t shiftThrust; // thrust held while a shift or recovery runs
    int16_t driveScale; // 1, 0 during a shift
    int16_t lastGear;
    int16_t steeringGrip;
    int16_t shiftFrames;
    int16_t shiftRpmGap;
    int16_t recoveryFrames;
    int16_t recoveryRpmGap;
    int16_t spinIntensity; // 0..100
    int16_t turnDirection; // 0 none, 1 or 2 (compared with the arc kind)
    int16_t spinSteerBias; // -30..30
    int32_t throttleOffFrames;
    int32_t spinEnergy;
    int32_t slipAngle; // folded to 0..1024
    int32_t spinRate; // 1/256 of an angle unit per frame
    int32_t spinBackwards;
    int32_t recoveryDirection;
    int32_t recoveryMomentum;
    int32_t recoveryTurn;
    int32_t startJitterY;
    int32_t startJitter;
    int16_t transmission; // 0 automatic
    int16_t gear; // 1..6
    int32_t engineRpm; // 0..15000
    int32_t spinResistance;
    int32_t steeringGripResponse;
    int32_t topSpeed;
    int32_t steerTarget;
    int32_t wheelTorque;
    int32_t motionState; // 0 driving, 1 spin, 2 recovery, 3 standing start
    int16_t acceleratorState; // 0 released, 1 just pressed, 2 held
    int16_t brakeState;
    int16_t throttle; // 0..256
};

// A computer car's AI state, in the bytes of the player's drivetrain block.
struct CarRivalBlock {
    int32_t placed; // 1 for a rival that was placed on the grid
    int32_t velocityX; // speed x rsin(travel) / 256
    int32_t velocityZ;
    int32_t steerHeading;
    int32_t slideImpulse;
    int32_t slideYaw; // +-700, added to the drawn heading
    int32_t hintIndex;
    int16_t blocked;
    int32_t baseHeading; // heading before the slide yaw
    int16_t carsAhead;
    int16_t targetLateral;
    int16_t lateralStep;
    int16_t modelCopy;
    int16_t topSpeed;
    int16_t thrustStep;
    int16_t coastFrames;
    int16_t recoveryFrames;
    int16_t recoveryStep;
    int16_t recoveryCountdown;
    int16_t targetThrust;
    int16_t speedKey;
    int16_t slideFlag;
};

struct CarState {
    int32_t x, y, z; // world position; y is the road height plus effects
    int32_t bodyOffsetX; // player: the drawn body's offset from the physics point
    int32_t bodyOffsetZ;
    int32_t pitch, heading, roll;
    int32_t trackPoint; // current track segment
    int32_t lateralOffset; // signed distance from the centre line
    int32_t segmentFraction; // 0..1024 along the segment
    int32_t lateralFraction; // -1024..1024 of the width on that side
    int32_t wheelAngle;
    int32_t wheelSpin; // rotation in bits 0-11, bit 12 above speed 800
    int32_t previousPitch, previousHeading, previousRoll;
    int32_t previousY;
    int32_t rollRate; // player: body lean from steering
    int32_t lapBase; // signed distance from the start line to the segment's entry
    int32_t segmentTravel; // distance covered inside the segment in race direction
    int32_t lapPosition; // 0 .. lap length - 1
    int32_t previousLapPosition;
    int16_t trackSection; // counted in the forward direction for both directions
    int16_t knockbackX, knockbackZ;
    int16_t knockbackActive;
    int16_t knockbackFrames;
    int16_t kickKind; // 0 none, 1 landing, 2 impact
    int16_t kickFrames;
    int16_t kickAmplitude;
    int16_t contact; // 1 after a contact this frame
    int16_t tilt; // player: body pitch under throttle and brake
    int16_t hopPitchBase;
    int16_t kickPitch;
    int16_t hopRollBase;
    int16_t hopState; // 0 ground, 1 up, 2 drop, 3 falling
    int16_t hopFrames;
    int16_t hopVelocity;
    int16_t hopBaseY;
    int32_t travelHeading;
    int32_t speed;
    int32_t thrust;
    int16_t route; // -1: no car, or off the track
    int16_t model; // player 23
    int32_t active; // rivals 1; set by the player's initialiser too
    int32_t trackHeading; // heading used for the current segment
    int16_t backwards; // 1 when travelling toward increasing point indices
    union {
        CarPlayerBlock player;
        CarRivalBlock rival;
    };
    int16_t brake; // player: 0..256; rivals: 256 while faster than the target
    int16_t racePosition; // 1 = leading
    int16_t lapPanelMark; // -1 at start; read by the lap panel
    int32_t startPoint;
    int16_t lap; // laps completed
    int32_t lapFrames[kCarLapSlots];
    int32_t lapTimes[kCarLapSlots]; // milliseconds
};

extern CarState g_PlayerCar;
extern CarState g_Cars[kRivalCarCount];
// Frames during which the player car has lost grip; 0 with grip.
extern int16_t g_GripLossTimer;

// The car's rotation and height become its previous frame's, so that
// nothing interpolates from an earlier place.
void CarKeepPreviousPose(CarState *car);

// Sets up the knockback of a push back inside the road edge (px, pz, the
// push the track projection is about to apply) for the player's car; code
// is the corner code of the push.
void SetTrackBoundaryKnockback(CarState *car, int32_t px, int32_t pz, int32_t code);
