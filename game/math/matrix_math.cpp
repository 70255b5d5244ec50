// Axis rotations, matrix and vector products, and the camera matrices.
#include "game/camera/game_camera.h"
#include "game/math/game_math.h"
#include "game/render/render_state.h"
#include "render/game_render_world.h"

enum { kOne = 4096 };

static void FillRotation(GteMatrix *m, int16_t r0c0, int16_t r0c1, int16_t r0c2, int16_t r1c0, int16_t r1c1,
                         int16_t r1c2, int16_t r2c0, int16_t r2c1, int16_t r2c2)
{
    m->m[0][0] = r0c0, m->m[0][1] = r0c1, m->m[0][2] = r0c2;
    m->m[1][0] = r1c0, m->m[1][1] = r1c1, m->m[1][2] = r1c2;
    m->m[2][0] = r2c0, m->m[2][1] = r2c1, m->m[2][2] = r2c2;
}

void BuildRotMatrixX(GteMatrix *m, int32_t a)
{
    const int16_t s = (int16_t)rsin(a), k = (int16_t)rcos(a);
    FillRotation(m, kOne, 0, 0, 0, k, (int16_t)-s, 0, s, k);
}

void BuildRotMatrixY(GteMatrix *m, int32_t a)
{
    const int16_t s = (int16_t)rsin(a), k = (int16_t)rcos(a);
    FillRotation(m, k, 0, (int16_t)-s, 0, kOne, 0, s, 0, k);
}

void BuildRotMatrixZ(GteMatrix *m, int32_t a)
{
    const int16_t s = (int16_t)rsin(a), k = (int16_t)rcos(a);
    FillRotation(m, k, (int16_t)-s, 0, s, k, 0, 0, 0, kOne);
}

// The geometry library's plain product does exactly this: 64-bit sums
// shifted arithmetically, low 16 bits kept, the translation left alone.
void MulMatrix2(const GteMatrix *m0, GteMatrix *m1)
{
    MulMatrix0(m0, m1, m1);
}

static int64_t RowTimes(const GteMatrix *m, int row, int64_t x, int64_t y, int64_t z)
{
    return (m->m[row][0] * x + m->m[row][1] * y + m->m[row][2] * z) >> 12;
}

GteShortVector *ApplyMatrixSV(const GteMatrix *m, const GteShortVector *v, GteShortVector *out)
{
    const int64_t x = v->x, y = v->y, z = v->z;
    out->x = (int16_t)RowTimes(m, 0, x, y, z);
    out->y = (int16_t)RowTimes(m, 1, x, y, z);
    out->z = (int16_t)RowTimes(m, 2, x, y, z);
    return out;
}

GteVector *ApplyMatrixLV(const GteMatrix *m, const GteVector *v, GteVector *out)
{
    const int64_t x = v->x, y = v->y, z = v->z;
    out->x = (int32_t)RowTimes(m, 0, x, y, z);
    out->y = (int32_t)RowTimes(m, 1, x, y, z);
    out->z = (int32_t)RowTimes(m, 2, x, y, z);
    return out;
}

void SetCameraRotMatrix(RenderState *state, const GameCamera *camera)
{
    GameRenderWorldSetCamera(camera->x, camera->y, camera->z, camera->pitch, camera->yaw, camera->roll);

    GteMatrix *m = &state->cameraMatrix;
    GteMatrix axis;
    BuildRotMatrixY(m, camera->yaw);
    BuildRotMatrixX(&axis, camera->pitch);
    MulMatrix2(&axis, m);
    BuildRotMatrixZ(&axis, camera->roll);
    MulMatrix2(&axis, m);

    // Half a turn about Y: the view out of the back.
    GteMatrix turn;
    BuildRotMatrixY(&turn, kAngleHalfTurn);
    MulMatrix0(&turn, m, &state->lookBehindMatrix);

    // A mirror-course picture is mirrored left to right as a whole: the
    // view's x axis is turned round here, once, so everything drawn with
    // the camera matrix this frame (cars, terrain, course objects) agrees.
    // The look-behind above stays unmirrored; the mirror pass mirrors its
    // own copy.
    if (state->mirrorFlag != 0) {
        for (int column = 0; column < 3; column++) {
            m->m[0][column] = (int16_t)-m->m[0][column];
        }
    }
    SetRotMatrix(m);
}
