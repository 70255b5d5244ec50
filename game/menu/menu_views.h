// The menu's 3D views: the showroom turntable car, the course preview and
// the spinning letter of the team-name screen. They ease the shared view
// globals (g_MenuViewAngle, g_MenuViewOffset and their targets) each frame,
// so a screen moves a view only by setting targets.
//
// The turntable slides one car out and the next in: an angle of 600,000
// away from its target is a car width, and crossing the swap point (900,000
// going up, below 300,000 going down) hands over to the car the loader has
// brought into the other car model slot.
#pragma once

#include <stdint.h>

struct CarState;
struct CourseSelectState;
struct TeamNameState;

enum {
    kMenuViewOffsetMax = 250000,
    kMenuSpinUpTarget = 1200000,
    kMenuSpinCarWidth = 600000,
    kMenuViewSettledDistance = 300000,
    kMenuCarSpeedMax = 64,
    kMenuCarSteerMax = 6144,
    kMenuCarBaseEntryOffset = 30,
    kTeamNameLetterCount = 42,
    kTeamNameLetterBlank = 10,
};

// The team-name keyboard's cursor: 0..41 a character, 42 delete, 43 end.
extern int32_t GameMenuCursor;
// Set by the team-name screen: the next letter to spin in, -1 none.
extern int32_t GameMenuCursorAnim;

// One frame of the offset's approach to its target.
void EaseMenuViewOffset(void);
// The angle's step toward its target: at least one unit, else d / n.
int32_t MenuViewAngleStep(int32_t distance, int32_t divisor);
// The car's slide in pixels for an angle: 0 at the target modulo 600,000.
int32_t MenuCarSlide(int32_t angle);

void ResetMenuCar(void);
void StartMenuCarRotation(void);
// The turntable car's record, for the screens that read its pose.
const CarState *MenuCarState(void);
int32_t MenuCarRotationSpeed(void);
void DrawMenuCarView(void);
// 1 when the angle is within 300,000 of its target.
int32_t MenuCarViewSettled(void);
// Starts sliding from one car to another whose model is requested from the
// loader; *slot shows the to-car from now on. A failed swap writes the
// from-car back. Both give 1 when the loader took the request, else 0 with
// nothing changed.
int32_t MenuSpinToCar(int32_t *slot, int32_t fromCar, int32_t toCar, int32_t target);
int32_t MenuSpinBackToPlayerCar(int32_t fromCar);

// The preview model of a course value in a bank of count models: 0 past
// the eight courses, else the course's number within its series, model 1
// (0 with a single model) when the bank lacks it; -1 for an empty bank.
int32_t MenuCourseViewModel(int32_t course, int32_t count);
void DrawMenuCourseView(CourseSelectState *courseSelect);
void DrawTeamNameCharModel(TeamNameState *teamName);
