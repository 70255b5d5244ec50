// A car drawn close, part by part, and the matrix helpers car drawing
// shares.
#include "game/car/car_draw_local.h"

#include "game/car/car_state.h"
#include "game/draw/draw_3d.h"
#include "game/math/game_math.h"
#include "game/render/render_state.h"
#include "game/track/environment.h"

// The yaw is on the left, so pitch acts in the already turned frame; heading 0 gives a Y turn of
// kAngleHalfTurn.
void CarBaseRotation(int32_t heading, int32_t pitch, GteMatrix *out)
{
    GteMatrix yaw{}, tilt{};
    BuildRotMatrixY(&yaw, kAngleHalfTurn - heading);
    BuildRotMatrixX(&tilt, pitch);
    MulMatrix0(&yaw, &tilt, out);
}

// The roll is multiplied last, so it acts in the frame CarBaseRotation has already yawed and
// pitched.
void CarRollAfter(const GteMatrix *m, int32_t angle, GteMatrix *out)
{
    GteMatrix roll{};
    BuildRotMatrixZ(&roll, angle);
    MulMatrix0(m, &roll, out);
}

// The camera matrix goes on the left, taking the car-frame rotation into the camera's frame before
// queuing.
void CarSubmitPart(int32_t x, int32_t y, int32_t z, const GteMatrix *rotation, int32_t model)
{
    GteMatrix placed{};
    MulMatrix0(&g_RenderState.cameraMatrix, rotation, &placed);
    CarSubmitPlaced(x, y, z, &placed, model);
}

// The object matrix is set before SubmitModel, which is given only the model id.
void CarSubmitPlaced(int32_t x, int32_t y, int32_t z, const GteMatrix *placed, int32_t model)
{
    const GteVector position = {x, y, z, 0};
    SetGteObjectMatrix(&position, placed);
    SubmitModel(model);
}

// A zone weight of 0 leaves the light matrix untouched and returns 0.
int32_t CarApplyZoneLighting(const CarState *car, GteMatrix *light)
{
    const TrackZoneEffect zone = GetTrackZoneEffect(car->lapPosition);
    if (zone.weight == 0) {
        return 0;
    }
    ApplyZoneLighting(zone.weight, zone.mode, light);
    return 1;
}

// 1 when the render state's mirror flag differs from g_MirrorMode, else 0.
int32_t CarDrawPass(void)
{
    return g_RenderState.mirrorFlag != g_MirrorMode ? 1 : 0;
}

static int32_t Wrap(int32_t a, int32_t b)
{
    // The sum is done unsigned, so an overflow wraps instead of overflowing a signed int.
    return (int32_t)((uint32_t)a + (uint32_t)b);
}

// Where W puts a single wheel's offset, added to the car's position.
static GteVector WheelPosition(const CarState *car, const GteMatrix *wheelFrame, int32_t wheelX,
                               const CloseCarParts *assembly)
{
    // The offset is a 16-bit vector, so wheelX and wheelZ are cut to int16.
    const GteShortVector offset = {(int16_t)wheelX, assembly->wheelY, (int16_t)assembly->wheelZ, 0};
    GteVector turned{};
    ApplyMatrix(wheelFrame, &offset, &turned);
    return {Wrap(car->x, turned.x), Wrap(car->y, turned.y), Wrap(car->z, turned.z), 0};
}

// 0 for a null car or assembly; otherwise whether zone lighting changed the light matrix.
int32_t DrawCloseCarAssembly(CarState *car, const CloseCarParts *assembly)
{
    if (car == nullptr || assembly == nullptr) {
        return 0;
    }
    // The auxiliary textures stay in use for every part and are switched off just before
    // returning.
    UseAuxiliaryModelTextures(assembly->auxiliaryTextures);
    GteMatrix base{};
    CarBaseRotation(car->heading, car->pitch, &base);
    GteMatrix light{};
    // The light turns with the car's base rotation, so shading follows its heading and pitch.
    MulMatrix0(&g_SceneLightMatrix, &base, &light);
    const int32_t zone = assembly->zoneLighting != 0 ? CarApplyZoneLighting(car, &light) : 0;
    SetLightMatrix(&light);
    GteMatrix flippedLight{};
    // Used only for the -x wheel, whose placed matrix is column-flipped the same way, so its
    // shading matches the mirrored geometry.
    FlipMatrixXZColumns(&flippedLight, &light);

    // The upper body keeps last frame's rotation and height: it lags the
    // chassis. It goes in twice.
    GteMatrix previous{}, upper{};
    CarBaseRotation(car->previousHeading, car->previousPitch, &previous);
    CarRollAfter(&previous, car->previousRoll, &upper);
    // objectFlags is set before each part: the lower body gets the assembly's flags, the upper
    // body and wheels 0.
    g_RenderState.objectFlags = 0;
    CarSubmitPart(car->x, car->previousY, car->z, &upper, assembly->upperBody);
    SubmitModel(assembly->upperBody);

    GteMatrix lower{};
    CarRollAfter(&base, car->roll, &lower);
    g_RenderState.objectFlags = assembly->lowerBodyFlags;
    CarSubmitPart(car->x, car->y, car->z, &lower, assembly->lowerBody);

    // The wheels leave out the body's lean; the front ones turn by the
    // steer, the -x one is the +x one turned half a turn.
    GteMatrix wheelFrame{}, spin{}, steer{}, axle{}, steered{}, single{}, placed{}, mirrored{};
    // The axle model gets spin only, so it never steers.
    CarRollAfter(&base, car->roll - car->rollRate, &wheelFrame);
    BuildRotMatrixX(&spin, car->wheelSpin);
    BuildRotMatrixY(&steer, assembly->steer);
    MulMatrix0(&wheelFrame, &spin, &axle);
    MulMatrix0(&wheelFrame, &steer, &steered);
    // Steer comes before spin, so the wheel spins about its steered axle.
    MulMatrix0(&steered, &spin, &single);
    // This matrix already holds the camera, so the single wheels go through CarSubmitPlaced.
    MulMatrix0(&g_RenderState.cameraMatrix, &single, &placed);
    FlipMatrixXZColumns(&mirrored, &placed);
    g_RenderState.objectFlags = 0;
    CarSubmitPart(car->x, car->y, car->z, &axle, assembly->axleWheels);
    const GteVector right = WheelPosition(car, &wheelFrame, assembly->wheelX, assembly);
    CarSubmitPlaced(right.x, right.y, right.z, &placed, assembly->singleWheel);
    // The flipped light lasts for the left wheel only and is restored before the textures are
    // switched off.
    SetLightMatrix(&flippedLight);
    // Both wheels share one frame: wheelX 300 gives offsets +300 and -300.
    const GteVector left = WheelPosition(car, &wheelFrame, -(int32_t)assembly->wheelX, assembly);
    CarSubmitPlaced(left.x, left.y, left.z, &mirrored, assembly->singleWheel);
    SetLightMatrix(&light);
    UseAuxiliaryModelTextures(0);
    return zone;
}
