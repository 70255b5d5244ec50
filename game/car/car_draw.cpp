// Which cars are drawn and how: rivals by distance, the player's own car
// model, the custom race's rival body and its preview. Every temporary
// change to a car or to the drawing state is undone before returning.
#include "game/car/car_draw_local.h"

#include "data/asset_loader.h"
#include "data/car_model.h"
#include "data/le_read.h"
#include "data/model_assets.h"
#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/data/game_data.h"
#include "game/draw/draw_3d.h"
#include "game/math/game_math.h"
#include "game/race/class_progress.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "game/track/environment.h"
#include "game/track/track_world.h"
#include "render/game_render_world.h"

// Draws rivals, the player's car and custom rival bodies. DrawCar looks up the rival's row in the
// track render table and its model bank entry. It picks middle or close range from view depth and
// Manhattan distance, then draws a single body model or a close assembly of body and wheel parts.
// DrawPlayerCarModel takes the same assembly's wheel offsets and ride height from the car model
// asset header. DrawRacePlayerCarModel and DrawCustomRivalPreview swap a custom body into DrawCar.
enum {
    kCarRangeClose = 1,
    kCarRangeMiddle = 2,
    kFastWheelBit = 0x1000,
    kTireCompounds = 5,
    kPlayerUpperBody = 1,
    kPlayerWheelFirst = 3,  // axle wheels of tire compound 0; the single wheel is the model before
    kPlayerWheelFast = 10,  // the fast wheels' models follow the slow ones
    kPlayerWheelLast = 21,
    kPlayerSteerDivisor = 12,
    kRivalBodySteer = -300, // the player's steer x this / 4096 turns a rival body's wheels
    kRivalSteerScale = 2,
    kCarHeaderWheelX = 0,
    kCarHeaderWheelY = 2,
    kCarHeaderWheelZ = 4,
    kCarHeaderRideHeight = 6,
};

// Set while the custom rival preview draws: its close car takes the
// auxiliary textures.
static int32_t s_previewDrawing;

int32_t TrackRenderTableCarRow(const uint8_t *table, int32_t entry, CarRenderRow *out)
{
    // An entry outside 0..kCarModelEntryCount-1 or a null table returns 0, and callers skip the
    // draw.
    if (table == nullptr || out == nullptr || entry < 0 || entry >= kCarModelEntryCount) {
        return 0;
    }
    const uint8_t *row = table + kCarRenderTableHead + kCarRenderRowBytes * entry;
    out->wheelX = LeReadS16(row);
    out->wheelY = LeReadS16(row + 2);
    out->wheelZ = LeReadS16(row + 4);
    out->rideHeight = LeReadS16(row + 6);
    return 1;
}

static int32_t Lowered(int32_t y, int32_t height)
{
    // The subtraction is unsigned, so it wraps instead of overflowing. With y down positive, it
    // lifts the model by the ride height.
    return (int32_t)((uint32_t)y - (uint32_t)height);
}

// One model at middle distance: the body's rotation, its entry's CLUT.
static int32_t DrawMiddleCar(CarState *car, const CarModelBankEntry &entry)
{
    GteMatrix base{}, body{}, light{};
    CarBaseRotation(car->heading, car->pitch, &base);
    CarRollAfter(&base, car->roll, &body);
    // The light matrix uses the rotation before roll, while the submitted body uses the rolled
    // one.
    MulMatrix0(&g_SceneLightMatrix, &base, &light);
    const int32_t zone = CarApplyZoneLighting(car, &light);
    SetLightMatrix(&light);
    // The entry's CLUT offset is placed in the upper 16 bits of the object flags.
    g_RenderState.objectFlags = (int32_t)((uint32_t)entry.clutOffset << 16);
    CarSubmitPart(car->x, car->y, car->z, &body, entry.firstModel + kCarMiddleModel);
    return zone;
}

void DrawCar(CarState *car)
{
    if (car == nullptr || g_TrackRenderTable == nullptr || car->model < 0 || car->model >= kCarModelEntryCount) {
        return;
    }
    const int32_t entryIndex = g_CarModelByCourse[RecordCourseIndex(g_CourseIndex)][car->model];
    CarRenderRow row{};
    if (!TrackRenderTableCarRow(g_TrackRenderTable, entryIndex, &row)) {
        return;
    }
    // y is left at 0, so the view depth comes only from the horizontal offset to the camera.
    const GteVector offset = {(int32_t)((uint32_t)car->x - (uint32_t)g_Camera.x), 0,
                              (int32_t)((uint32_t)car->z - (uint32_t)g_Camera.z), 0};
    GteVector view{};
    ApplyMatrixLV(&g_RenderState.cameraMatrix, &offset, &view);
    const int32_t distance = CarRenderManhattanDistance(car->x, car->z, g_Camera.x, g_Camera.z);
    const int32_t range = ClassifyCarRenderRange(view.z, distance);
    // Any range other than close or middle skips the car entirely, including the render world
    // submit.
    if (range != kCarRangeClose && range != kCarRangeMiddle) {
        return;
    }
    // The last argument is 1 for middle range and 0 for close.
    GameRenderWorldSubmitCar(car, CarDrawPass(), range != kCarRangeClose ? 1 : 0);

    const CarModelBankEntry &entry = g_CarModelBankTable[entryIndex];
    const int32_t y = car->y, previousY = car->previousY;
    // Both the current and previous y are lowered for the draw and put back at 755, so the car's
    // state is unchanged afterwards.
    car->y = Lowered(y, row.rideHeight);
    car->previousY = Lowered(previousY, row.rideHeight);
    int32_t zone = 0;
    if (range == kCarRangeMiddle) {
        zone = DrawMiddleCar(car, entry);
    } else {
        CloseCarParts parts{};
        // The close parts are taken at offsets 1, 0, 3 and 2 from the entry's first model.
        parts.upperBody = ResolveCarModelBank(entry.firstModel, 1, g_ModelBankCount);
        parts.lowerBody = ResolveCarModelBank(entry.firstModel, 0, g_ModelBankCount);
        parts.axleWheels = ResolveCarModelBank(entry.firstModel, 3, g_ModelBankCount);
        parts.singleWheel = ResolveCarModelBank(entry.firstModel, 2, g_ModelBankCount);
        parts.lowerBodyFlags = (int32_t)((uint32_t)entry.clutOffset << 16);
        // The steer is doubled through unsigned arithmetic, so large angles wrap rather than
        // overflow.
        parts.steer = (int32_t)((uint32_t)car->wheelAngle * kRivalSteerScale);
        parts.wheelX = row.wheelX;
        parts.wheelY = row.wheelY;
        parts.wheelZ = row.wheelZ;
        parts.zoneLighting = g_SceneId != kCarDrawMenuScene ? 1 : 0;
        parts.auxiliaryTextures = s_previewDrawing;
        zone = DrawCloseCarAssembly(car, &parts);
    }
    car->y = y;
    car->previousY = previousY;
    // The colour matrix is restored only when zone lighting changed it.
    if (zone != 0) {
        RestoreColorMatrix();
    }
}

void DrawCars(void)
{
    SelectModelBank(kModelBankSlotTrackPrimary);
    for (CarState &car : g_Cars) {
        // Only cars with a route other than -1 and placed equal to 1 are drawn.
        if (car.route != -1 && car.rival.placed == 1) {
            DrawCar(&car);
        }
    }
}

void DrawReplayRivalCar(void)
{
    SelectModelBank(kModelBankSlotTrackPrimary);
    DrawCar(&g_Cars[0]);
}

void DrawPlayerCarModel(CarState *car)
{
    if (car == nullptr || g_CarModelAsset == nullptr) {
        return;
    }
    GameRenderWorldSubmitPlayerCar(car, CarDrawPass(), 0);
    const uint8_t *header = g_CarModelAsset->header;
    // The tire compound is brought into 0..4, so -1 becomes 4.
    int32_t tires = car->player.tires % kTireCompounds;
    tires += tires < 0 ? kTireCompounds : 0;
    // Example: compound 4 with the fast bit set gives 3 + 8 + 10 = 21, and compound 0 slow gives
    // 3.
    int32_t wheel = 2 * tires + ((car->wheelSpin & kFastWheelBit) != 0 ? kPlayerWheelFast : 0) + kPlayerWheelFirst;
    wheel = wheel > kPlayerWheelLast ? kPlayerWheelFirst : wheel;
    CloseCarParts parts{};
    parts.upperBody = kPlayerUpperBody;
    parts.lowerBody = ResolveCarModelBank(0, 0, g_ModelBankCount);
    parts.axleWheels = wheel;
    parts.singleWheel = wheel - 1;
    parts.steer = car->wheelAngle / kPlayerSteerDivisor;
    parts.wheelX = LeReadS16(header + kCarHeaderWheelX);
    parts.wheelY = LeReadS16(header + kCarHeaderWheelY);
    parts.wheelZ = LeReadS16(header + kCarHeaderWheelZ);
    parts.zoneLighting = g_SceneId != kCarDrawMenuScene ? 1 : 0;
    const int32_t rideHeight = LeReadS16(header + kCarHeaderRideHeight);
    const int32_t y = car->y, previousY = car->previousY;
    car->y = Lowered(y, rideHeight);
    car->previousY = Lowered(previousY, rideHeight);
    const int32_t zone = DrawCloseCarAssembly(car, &parts);
    car->y = y;
    car->previousY = previousY;
    if (zone != 0) {
        RestoreColorMatrix();
    }
}

void DrawRacePlayerCarModel(CarState *car)
{
    if (car == nullptr) {
        return;
    }
    const int32_t body = CustomRaceRivalModel();
    if (body < 0) {
        DrawPlayerCarModel(car);
        return;
    }
    const int16_t model = car->model;
    const int32_t wheelAngle = car->wheelAngle;
    car->model = (int16_t)body;
    // Example: a steer of 4096 gives a wheel angle of -300.
    car->wheelAngle = (int32_t)((int64_t)car->player.steer * kRivalBodySteer / 4096);
    SelectModelBank(kModelBankSlotTrackPrimary);
    DrawCar(car);
    // After the custom body is drawn, the option screen bank is selected, whatever bank was
    // selected before the call.
    SelectModelBank(kModelBankSlotOptionScreen);
    car->model = model;
    car->wheelAngle = wheelAngle;
}

void DrawCustomRivalPreview(CarState *car, int32_t selection)
{
    const uint8_t *table = CustomRivalPreviewRenderTable();
    const int32_t body = CustomRaceRivalModelForSelection(selection);
    // The function returns before changing any state when the table or body is missing.
    if (car == nullptr || table == nullptr || body < 0) {
        return;
    }
    const uint8_t *const savedTable = g_TrackRenderTable;
    const int16_t savedModel = car->model;
    const uint8_t *const *const savedModels = g_RenderState.modelTable;
    const uint8_t *const savedVertices = g_RenderState.sharedVertices;
    const uint8_t *const savedNormals = g_RenderState.sharedNormals;
    const int32_t savedCount = g_ModelBankCount;
    g_TrackRenderTable = table;
    car->model = (int16_t)body;
    SelectModelBank(kModelBankSlotCustomPreview);
    // The flag is set only around this DrawCar, so close cars drawn elsewhere never take the
    // auxiliary textures.
    s_previewDrawing = 1;
    DrawCar(car);
    s_previewDrawing = 0;
    g_TrackRenderTable = savedTable;
    car->model = savedModel;
    g_RenderState.modelTable = savedModels;
    g_RenderState.sharedVertices = savedVertices;
    g_RenderState.sharedNormals = savedNormals;
    g_ModelBankCount = savedCount;
}
