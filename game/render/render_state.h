// The one render state all drawing shares (write pointer, ordering table,
// screen rectangle, camera matrices, model tables, depth shifts, mirror
// flags), the display set-ups, object placement in the geometry unit, the
// rear-view mirror's state and the small rules car drawing uses.
//
// Drawing conventions: ordering tables are reverse tables of 704 entries
// drawn from entry 703 down to 0, ordering table 0 before table 1; within an
// entry the primitive linked last is drawn first. 2D screens use entries 0
// and 1 of table 0, the sky 702 and 703, 3D faces 128 + depth index + bias.
// Geometry-unit coordinates are 4 times world coordinates.
#pragma once

#include "tesk/src/tesk/libgte.h"

#include <stdint.h>

struct NativeCourseModel;
struct PacketTag;

enum {
    kScreenWidth = 320,
    kScreenHeight240 = 240,
    kScreenHeight480 = 480,
    kModelDepthShiftMenu = 1,
    kModelDepthShiftWorld = 5,
    kCourseDepthShift = 10,
    kCourseDepthShiftMirror = 9,
    kMirrorPanelHidden = -44,
    kMirrorPanelShown = 18,
    kMirrorBadgeStyleCount = 4,
    kCarCount = 13,
};

struct ScreenRect {
    int16_t left, top, right, bottom;
};

struct RenderState {
    uint8_t *primWrite;      // next free byte of the current primitive buffer
    PacketTag *currentOt;    // entry 0 of the table 3D drawing uses
    ScreenRect screen;       // projection and culling reject what lies outside
    GteMatrix cameraMatrix;
    const NativeCourseModel *courseModels;     // installed track
    const uint8_t *const *modelTable;          // current model bank: model pointers,
    const uint8_t *sharedVertices;             // its shared vertices
    const uint8_t *sharedNormals;              // and normals
    const uint8_t *const *terrainCells;        // installed terrain: cell models
    const uint8_t *terrainVertices;            // and their shared vertices
    int32_t objectFlags;        // added to textured faces' first texture word
    int32_t modelDepthShift;    // 1 close-up menu models, 5 elsewhere
    int32_t mirrorFlag;         // 1: picture mirrored left to right
    int32_t courseDepthShift;   // 10, 9 in the mirror pass
    int32_t secondDepthShift;   // 10, 9 in the mirror pass (tested for 9)
    GteMatrix lookBehindMatrix; // camera matrix turned half a turn
    GteMatrix savedCameraMatrix; // the camera matrix while the mirror pass runs
    int16_t mirrorVisible;      // 1: the rear-view mirror is shown
};

extern RenderState g_RenderState;
// The selected model bank's model count (SelectModelBank).
extern int32_t g_ModelBankCount;

// Rear-view mirror state of the race.
extern int32_t g_MirrorUnlocked; // 1 once the mirror may appear
extern int32_t g_MirrorPanelY;   // panel top row, -44 hidden .. 18 shown
extern int32_t g_MirrorMode;     // mirror-course mode, set on the round screen

// Badge sprites of the mirror panel: texture u, v and width, height 8.
struct MirrorBadgeSprite {
    uint8_t u, v, width;
};
extern const MirrorBadgeSprite g_MirrorBadgeSprites[kMirrorBadgeStyleCount];

// Sets up the display and the background colour; returns the screen height.
int32_t SetupDisplay240(int32_t r, int32_t g, int32_t b);
int32_t SetupDisplay480(int32_t r, int32_t g, int32_t b);
// Resets the render state for a scene with the given model depth shift.
void InitRenderState(int32_t shift);
// Loads an object's rotation and its translation relative to the camera.
void SetGteObjectMatrix(const GteVector *position, const GteMatrix *objectMatrix);

void ResetMirrorState(void);
int32_t AdvanceMirrorPanelY(int32_t y, int32_t show);

// The rear-view mirror pass: the world drawn a second time, seen backwards
// and mirrored, into the panel at the top of the screen (ordering table 1).
// Begin refuses (0, nothing changed) unless the mirror is unlocked and
// shown, the view is the in-car one, the race has a mirror and is running,
// some of the panel is on screen and no pass is open; End restores what
// Begin changed and does nothing without an open pass.
int32_t BeginMirrorPass(void);
void EndMirrorPass(void);
// Per race frame: unlocks the mirror after 360 frames, slides the panel
// and draws sky, frame, badge, terrain, course objects and cars into it.
struct GameCamera;
void DrawRearViewMirror(const GameCamera *camera, int32_t sceneTimer);
// 1 in the races that show the mirror: a grand prix or a custom race.
int32_t RaceHasRearViewMirror(void);
// The panel's clip in frame context 0 or 1 for a panel top: the top
// clamped at 0 (plus 240 in context 1) and the rows left above row 0 cut.
void MirrorPanelClip(int32_t top, int32_t context, int16_t *y, int16_t *h);
int32_t ResolveMirrorBadgeStyle(int32_t car, const uint8_t *table, int32_t length);

// Car drawing's rules.
void FlipMatrixXZColumns(GteMatrix *out, const GteMatrix *in);
int32_t CarRenderManhattanDistance(int32_t ax, int32_t az, int32_t bx, int32_t bz);
int32_t ClassifyCarRenderRange(int32_t depth, int32_t distance);
int32_t ResolveCarModelBank(int32_t base, int32_t offset, int32_t count);
