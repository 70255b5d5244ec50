// What the scenery files share: the course type, model resolution, world
// matrices and the one way a course-model object is submitted and drawn.
#pragma once

#include "game/scenery/scenery.h"

#include <stdint.h>

enum {
    kSceneryNextClut = 0x10000, // flag word step: the next CLUT
    kSceneryClassStill = 5,     // the sixth class: no boards, no start grid
    kSceneryReplaySceneId = 17,
};

// 0 for custom courses, else the course value AND 3.
int32_t SceneryCourseType(void);
// Course type 3 on a course value of 7 or less.
int32_t SceneryRaisedLayout(void);
// A course model to draw: -1 (nothing) with fewer than two course models,
// 1 for an index outside them.
int32_t SceneryCourseModel(int32_t model);
// Selects the bank slot and answers its model the same way.
int32_t SceneryBankModel(int32_t slot, int32_t model);

// The race direction: 0 forward, 1 reverse.
int32_t SceneryDirection(void);
// Y(yaw) x A(angle) for a second axis builder A.
void SceneryYawMatrix(GteMatrix *out, int32_t yaw, void (*second)(GteMatrix *, int32_t), int32_t angle);
// Loads camera x world at the game position into the geometry unit.
void SceneryPlaceWorld(int32_t x, int32_t y, int32_t z, const GteMatrix *world);

typedef void (*ScenerySubmit)(int32_t n, int32_t model, int32_t x, int32_t y, int32_t z, const GteMatrix *matrix,
                              int32_t fog, int32_t pass);
struct SceneryCourseDraw {
    ScenerySubmit submit;
    int32_t n, model; // model already resolved; below 0 does nothing
    int32_t x, y, z;
    const GteMatrix *world;
    int32_t fog;
    int32_t depthCue; // SubmitCourseModel2 instead of SubmitCourseModel
    int32_t visible;  // 0: submitted only, the flag word put back
    int32_t flagWord;
};
// Flag word, render-world submission (pass 0), then the course model when
// visible.
void SceneryDrawCourseObject(const SceneryCourseDraw *draw);

// Y(2048 - yaw) x X(pitch) x Z(roll): a scripted object's own rotation.
void SceneryKeyRotation(GteMatrix *out, int32_t pitch, int32_t yaw, int32_t roll);
// Key motion of the route and flyby: the pose of key p n frames in, toward
// the next key, and one frame's step of the position along its heading.
struct SceneryKeyPose {
    int32_t x, y, z;
    int32_t pitch, yaw, roll;
};
void SceneryKeyMotion(const uint8_t *key, int32_t n, SceneryKeyPose *pose);
// Draws bank model slot/model with camera x Y(2048 - yaw) x X x Z at a place.
void SceneryDrawBankModel(int32_t slot, int32_t model, int32_t x, int32_t y, int32_t z, const GteMatrix *matrix);
