// The controller pages' pictures: the preset browser with its arrows,
// selector and callout diagram, the three calibration screens, and the
// turning 3D controller, which lies in ordering table 1 over the 2D layer.
#include "data/model_assets.h"
#include "game/camera/game_camera.h"
#include "game/data/option_data.h"
#include "game/draw/draw_2d.h"
#include "game/draw/draw_3d.h"
#include "game/math/game_math.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/option_local.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/track/environment.h"
#include "tesk/src/tesk/libgte.h"

enum {
    kArrowWidth = 16,
    kArrowHeight = 32,
    kArrowV = 184,
    kArrowLeftU = 72,
    kArrowRightU = 88,
    kArrowPalette = 0x7F82,
    kArrowPage = 57,
    kArrowLeftX = 40,
    kArrowRightX = 264,
    kArrowY = 224,
    kSelectorX = 240,
    kSelectorY = 40,
    kPresetGlyphU = 80,
    kGlyphWidth = 8,
    kTextPalette = 0x7812,
    kCalloutLabelHeight = 16,
    kCalloutLabelDrop = 8,
    kLabelBoxWidth = 72,
    kLabelBoxHeight = 32,
    // Callouts are drawn only while the model's turn is within ±15. The browser adds ±2048 per
    // step and keeps 15/16 of the turn each frame, so the callouts return about 75 frames after a
    // step.
    kCalloutTurnLimit = 15,
    kTwistTitleWidth = 216,
    kTwistTitleHeight = 16,
    kTwistTitleV = 168,
    kHintController = 1,
    kHintCalibration = 3,
    kMarkerCentreY = 230,
    kMarkerLeft = 96,
    kMarkerRight = 224,
    kValueY = 232,
    kDigitalTilt = -208,
    kHalfTilt = -64,
    kQuarterTurn = 1024,
    kCameraY = -64,
    kCameraZ = -4224,
    // Pages 9 and 10 use this nearer distance and y 0 instead of -64.
    kCameraCloseZ = -3200,
    // The swing angle advances 16 per frame, so one full back-and-forth takes 4096 / 16 = 256
    // frames.
    kAnimSwingRate = 16,
};

// One sprite of a callout's label. callout picks the label slot through the preset's label rows,
// xOffset places the sprite within that slot's box, and width, u and v cut it from the option
// sheet.
struct LabelSpriteSpec {
    uint8_t callout, xOffset, width, u, v;
};

// Callout 3 takes two sprites, so six sprites cover callouts 0..4.
static const LabelSpriteSpec s_labelSpriteSpecs[6] = {
    {0, 4, 64, 64, 188}, {1, 22, 28, 132, 188}, {2, 18, 40, 144, 172},
    {3, 9, 24, 144, 172}, {3, 33, 32, 184, 172}, {4, 5, 64, 0, 188},
};

// The steer-play markers' spread in percent by setting.
static const int32_t s_playPercent[kTorvaneSettingCount] = {0, 3, 5, 7};

static const uint8_t kCalloutGreen[3] = {32, 255, 32};

static int32_t ClampPreset(int32_t preset)
{
    return preset < 0 ? 0 : preset > kOptionPresetMax ? kOptionPresetMax : preset;
}

// An out-of-range setting reads as 0, the same value UpdateSettingPage resets it to, rather than
// as the maximum.
static int32_t ClampSetting(uint32_t setting)
{
    return setting > kOptionSettingMax ? 0 : (int32_t)setting;
}

// Returns the advanced write pointer. The draw-mode primitive is queued last, so it runs first and
// sets the page for the arrow sprite.
static uint8_t *DrawArrow(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, int32_t u, int32_t flash,
                          int32_t pulsePhase)
{
    at = GameQueueSprite(entry, at, x, y, kArrowWidth, kArrowHeight, u, kArrowV, kArrowPalette);
    // Queued after the arrow, so beneath it: the green shows through its
    // clear texels while a preset lies that way.
    if (flash != 0) {
        at = AddTilePrim(entry, at, x, y, kArrowWidth, kArrowHeight, 0, MenuPulseGreen(pulsePhase), 0);
    }
    return QueueDrawModePrim(entry, at, kArrowPage);
}

uint8_t *DrawLeftArrow(PacketTag *entry, uint8_t *cursor, int32_t x, int32_t y, int32_t flash, int32_t pulsePhase)
{
    return DrawArrow(entry, cursor, x, y, kArrowLeftU, flash, pulsePhase);
}

uint8_t *DrawRightArrow(PacketTag *entry, uint8_t *cursor, int32_t x, int32_t y, int32_t flash, int32_t pulsePhase)
{
    return DrawArrow(entry, cursor, x, y, kArrowRightU, flash, pulsePhase);
}

// The record sheet in its own palette.
static uint8_t *QueueSheetSprite(PacketTag *entry, uint8_t *at, int32_t x, int32_t y, const OptionSheetSprite &s)
{
    return OptionQueueSheetSprite(entry, at, x, y, s, kClassRecordPaletteWord);
}

uint8_t *DrawPadConfigSelector(PacketTag *entry, uint8_t *cursor, int32_t x, int32_t y, int32_t preset)
{
    const OptionSheetPlaces &places = g_OptionSheetPlaces;
    // The preset digit lies 8 texels further right on the sheet for each preset, so preset 2 reads
    // from u 96.
    const OptionSheetSprite glyph = {(uint8_t)(kPresetGlyphU + kGlyphWidth * ClampPreset(preset)), places.presetGlyphV,
                                     kGlyphWidth, places.presetDash.height};
    uint8_t *at = cursor;
    at = QueueSheetSprite(entry, at, x + 6, y + 6, places.selectorLabel);
    at = QueueSheetSprite(entry, at, x + 14, y + 32, places.presetDash);
    at = QueueSheetSprite(entry, at, x + 26, y + 32, glyph);
    at = QueueSheetSprite(entry, at, x + 38, y + 32, places.presetDash);
    at = QueueDrawModePrim(entry, at, kClassRecordPage);
    // Queued in reverse of drawing. The white 60x56 frame draws first. The black 58x52 inside it
    // leaves a one-pixel white edge at the sides and two pixels at top and bottom. The white
    // divider at y + 24 goes over that, and the sheet sprites queued before all three lie on top.
    at = AddTilePrim(entry, at, x + 1, y + 24, 58, 1, 255, 255, 255);
    at = AddTilePrim(entry, at, x + 1, y + 2, 58, 52, 0, 0, 0);
    return AddTilePrim(entry, at, x, y, 60, 56, 255, 255, 255);
}

uint8_t *DrawConfigLabels(uint8_t *cursor, const uint8_t labelRows[kPadCalloutCount])
{
    PacketTag *entry = OptionMenuEntry();
    if (entry == nullptr) {
        return cursor;
    }
    uint8_t *at = cursor;
    for (const LabelSpriteSpec &spec : s_labelSpriteSpecs) {
        // The modulo keeps any row value inside the slot table.
        const OptionPoint &slot = g_PadLabelSlots[labelRows[spec.callout] % kPadLabelSlotCount];
        at = GameQueueSprite(entry, at, slot.x + spec.xOffset, slot.y + kCalloutLabelDrop, spec.width,
                             kCalloutLabelHeight, spec.u, spec.v, kOptionSheetPalette);
    }
    // Queued after the sprites and before the boxes, so it runs ahead of the sprites while the
    // boxes lie beneath them.
    at = QueueDrawModePrim(entry, at, kOptionSheetPage);
    for (int32_t i = 0; i < kPadCalloutCount; i++) {
        const OptionPoint &slot = g_PadLabelSlots[labelRows[i] % kPadLabelSlotCount];
        // The black box sits one pixel inside the white one at the sides and two pixels inside at
        // top and bottom.
        at = AddTilePrim(entry, at, slot.x + 1, slot.y + 2, kLabelBoxWidth - 2, kLabelBoxHeight - 4, 0, 0, 0);
        at = AddTilePrim(entry, at, slot.x, slot.y, kLabelBoxWidth, kLabelBoxHeight, 255, 255, 255);
    }
    return at;
}

uint8_t *DrawConfigCallouts(uint8_t *cursor, const uint8_t labelRows[kPadCalloutCount],
                            const uint8_t buttonRows[kPadCalloutCount], int32_t turn)
{
    PacketTag *entry = OptionMenuEntry();
    // While the model is turned past ±15, no callout is drawn and the pointer comes back
    // unchanged.
    if (entry == nullptr || turn < -kCalloutTurnLimit || turn > kCalloutTurnLimit) {
        return cursor;
    }
    const uint8_t *c = kCalloutGreen;
    uint8_t *at = cursor;
    for (int32_t i = 0; i < kPadCalloutCount; i++) {
        const OptionPoint &from = g_PadCalloutLabelPoints[labelRows[i] % kPadLabelSlotCount];
        const OptionPoint &to = g_PadCalloutButtonPoints[buttonRows[i] % kPadCalloutButtonCount];
        // Each callout runs down from its label point to the button's row, then across to the
        // button. The across line is doubled one row lower for a two-pixel stroke.
        at = GameQueueLine(entry, at, from.x, from.y, from.x, to.y, c[0], c[1], c[2]);
        at = GameQueueLine(entry, at, from.x, to.y, to.x, to.y, c[0], c[1], c[2]);
        at = GameQueueLine(entry, at, from.x, to.y + 1, to.x, to.y + 1, c[0], c[1], c[2]);
    }
    return at;
}

static uint8_t *DrawDiagram(uint8_t *cursor, const uint8_t (*labels)[kPadCalloutCount],
                            const uint8_t (*buttons)[kPadCalloutCount], int32_t preset, int32_t turn)
{
    // Clamped so an out-of-range preset reads the nearest row of the tables.
    const int32_t p = ClampPreset(preset);
    cursor = DrawConfigLabels(cursor, labels[p]);
    return DrawConfigCallouts(cursor, labels[p], buttons[p], turn);
}

uint8_t *DrawPadConfigDiagram(PacketTag *entry, uint8_t *cursor, int32_t turn)
{
    (void)entry;
    return DrawDiagram(cursor, g_PadConfigLabelRows, g_PadConfigButtonRows, g_PadMappingIndex, turn);
}

uint8_t *DrawTorvaneConfigDiagram(PacketTag *entry, uint8_t *cursor, int32_t turn)
{
    // The twist controller's title strip is queued ahead of its diagram, at (16, 64) with its own
    // draw mode.
    cursor = GameQueueSprite(entry, cursor, 16, 64, kTwistTitleWidth, kTwistTitleHeight, 0, kTwistTitleV,
                             kOptionSheetPalette);
    cursor = QueueDrawModePrim(entry, cursor, kOptionSheetPage);
    return DrawDiagram(cursor, g_TorvaneConfigLabelRows, g_TorvaneConfigButtonRows, g_TorvaneMappingIndex, turn);
}

void DrawControllerConfigScreen(ControllerSetupState *setup)
{
    // Without a usable controller only the message is drawn: no arrows, hint bar or 3D scene.
    if (g_PadValidation.state == kPadMissing) {
        DrawProportionalText(58, 234, "INSERT CONTROLLER", kTextPalette);
        return;
    }
    if (g_PadValidation.state == kPadUnusable) {
        DrawProportionalText(64, 234, "CONTROLLER ERROR", kTextPalette);
        return;
    }
    PacketTag *entry = OptionMenuEntry();
    if (entry != nullptr) {
        const int32_t twist = g_PadType == kPadTypeTorvane;
        // The preset shown follows the controller plugged in. Each arrow turns green while a
        // preset lies that way, so at preset 0 only the right one flashes.
        const int32_t preset = ClampPreset(twist ? g_TorvaneMappingIndex : g_PadMappingIndex);
        uint8_t *at = g_RenderState.primWrite;
        at = DrawLeftArrow(entry, at, kArrowLeftX, kArrowY, preset > 0, setup->pulsePhase);
        at = DrawRightArrow(entry, at, kArrowRightX, kArrowY, preset < kOptionPresetMax, setup->pulsePhase);
        at = DrawPadConfigSelector(entry, at, kSelectorX, kSelectorY, preset);
        at = twist ? DrawTorvaneConfigDiagram(entry, at, setup->modelTurn)
                   : DrawPadConfigDiagram(entry, at, setup->modelTurn);
        g_RenderState.primWrite = at;
    }
    DrawOptionHintBar(kHintController);
    DrawControllerSetupScene(setup, 0);
}

static void DrawCalibrationBox(const char *first, const char *second)
{
    DrawSpriteString(24, 48, first, kTextPalette);
    if (second != nullptr) {
        DrawSpriteString(24, 72, second, kTextPalette);
    }
    PacketTag *entry = OptionMenuEntry();
    if (entry != nullptr) {
        // The black 286x60 box sits one pixel inside the white 288x64 frame at the sides and two
        // pixels inside at top and bottom. The text rows at y 48 and 72 fall inside it.
        uint8_t *at = AddTilePrim(entry, g_RenderState.primWrite, 17, 42, 286, 60, 0, 0, 0);
        g_RenderState.primWrite = AddTilePrim(entry, at, 16, 40, 288, 64, 255, 255, 255);
    }
    // Caption 3 is the hint bar's form with the extra piece after the text.
    DrawOptionHintBar(kHintCalibration);
}

void DrawTorvaneNeutralScreen(void)
{
    DrawCalibrationBox("Hold the \"Torvane\" in an untwisted", "position and press start button.");
}

// The calibration box with the title and the arrows, the left one green
// above 0, the right one below 3; the entry to draw the value into, or null.
static PacketTag *DrawSettingScreen(const char *title, int32_t value, int32_t pulsePhase)
{
    DrawCalibrationBox(title, nullptr);
    PacketTag *entry = OptionMenuEntry();
    if (entry == nullptr) {
        return nullptr;
    }
    uint8_t *at = g_RenderState.primWrite;
    at = DrawLeftArrow(entry, at, kArrowLeftX, kArrowY, value > 0, pulsePhase);
    g_RenderState.primWrite = DrawRightArrow(entry, at, kArrowRightX, kArrowY, value < kOptionSettingMax, pulsePhase);
    return entry;
}

void DrawTorvaneSteerPlayScreen(int32_t pulsePhase)
{
    const int32_t play = ClampSetting(g_TorvaneSteerPlay);
    PacketTag *entry = DrawSettingScreen("Steer play.", play, pulsePhase);
    if (entry == nullptr) {
        return;
    }
    OptionSheetSprite glyph = g_OptionSheetPlaces.steerPlayValue0;
    // The value glyphs lie side by side, 8 texels apart, starting from the 0 glyph.
    glyph.u = (uint8_t)(glyph.u + kGlyphWidth * play);
    uint8_t *at = QueueSheetSprite(entry, g_RenderState.primWrite, 156, 104, glyph);
    at = QueueDrawModePrim(entry, at, kClassRecordPage);
    // Steer play in percent of 128, twice: 0, 6, 12 or 16 rows each way.
    const int32_t spread = 2 * (s_playPercent[play] * 128 / 100);
    const uint8_t *c = kCalloutGreen;
    // Green lines at 230 ± spread frame the black centre line. At setting 1, 3 * 128 / 100 = 3,
    // doubled to 6, puts them at rows 224 and 236.
    at = GameQueueLine(entry, at, kMarkerLeft, kMarkerCentreY - spread, kMarkerRight, kMarkerCentreY - spread, c[0],
                       c[1], c[2]);
    at = GameQueueLine(entry, at, kMarkerLeft, kMarkerCentreY + spread, kMarkerRight, kMarkerCentreY + spread, c[0],
                       c[1], c[2]);
    g_RenderState.primWrite =
        GameQueueLine(entry, at, kMarkerLeft, kMarkerCentreY, kMarkerRight, kMarkerCentreY, 0, 0, 0);
}

void DrawTorvaneMaxTwistScreen(int32_t pulsePhase)
{
    const int32_t twist = ClampSetting(g_TorvaneMaxTwist);
    PacketTag *entry = DrawSettingScreen("Maximum twist.", twist, pulsePhase);
    if (entry == nullptr) {
        return;
    }
    const OptionSheetSprite &image = g_OptionSheetPlaces.maxTwistValues[twist];
    // Each max-twist image is centred on x 160 by half its width.
    uint8_t *at = QueueSheetSprite(entry, g_RenderState.primWrite, 160 - image.width / 2, kValueY, image);
    g_RenderState.primWrite = QueueDrawModePrim(entry, at, kClassRecordPage);
}

int32_t OptionControllerModel(int32_t preferred, int32_t count)
{
    // Returns the preferred model when the bank holds it. Otherwise it returns model 1 when there
    // are at least two models, else -1, which SubmitControllerModel skips. A bank of 3 asked for
    // model 4 gives 1; a bank of 1 asked for model 2 gives -1.
    if (preferred >= 0 && preferred < count) {
        return preferred;
    }
    return count > 1 ? 1 : -1;
}

// One model at the origin: the render matrix times a turn about y and a
// tilt about x, stretched as every menu view is; the light turns with it.
static void SubmitControllerModel(int32_t model, int32_t turn, int32_t tilt)
{
    // Catches the -1 from OptionControllerModel and any index past the selected bank.
    if (model < 0 || model >= g_ModelBankCount) {
        return;
    }
    GteMatrix yaw{}, pitch{}, rotation{}, placed{}, light{};
    // The quarter turn is added to every turn, so turn 0 shows the model a quarter circle round
    // from its own yaw 0.
    BuildRotMatrixY(&yaw, (turn + kQuarterTurn) & kAngleMask);
    BuildRotMatrixX(&pitch, tilt & kAngleMask);
    // Yaw times pitch: the tilt is applied in the model's own frame, then the turn.
    MulMatrix0(&yaw, &pitch, &rotation);
    MulMatrix0(&g_RenderState.cameraMatrix, &rotation, &placed);
    ScaleMatrix(&placed, &g_MenuViewScale);
    // The light matrix takes the same rotation, so shading stays fixed to the model.
    // DrawControllerSetupScene puts the scene light back after the last model.
    MulMatrix0(&g_SceneLightMatrix, &rotation, &light);
    SetLightMatrix(&light);
    const GteVector origin = {0, 0, 0, 0};
    SetGteObjectMatrix(&origin, &placed);
    SubmitModel(model);
}

// The twist of the controller's halves for this page.
static int32_t ShownTwist(void)
{
    const int32_t wave = rsin((g_AnimTimer * kAnimSwingRate) & kAngleMask);
    if (g_GameMode == kOptionPageSteerPlay) {
        // On the steer-play page the halves swing by the setting's play scale: wave * scale * 16 /
        // 4096, so a scale of 8 swings ±128.
        return wave * g_TorvanePlayScale[ClampSetting(g_TorvaneSteerPlay)] * 16 / 4096;
    }
    if (g_GameMode == kOptionPageMaxTwist) {
        int32_t range = g_TorvaneSteerRange[ClampSetting(g_TorvaneMaxTwist)];
        // Kept at least 1, so the swing peaks at no less than 4096 / 512 = 8.
        range = range < 1 ? 1 : range;
        return wave * range / 512;
    }
    // Other pages show the live twist reading scaled by 8.
    return 8 * g_TorvaneSteer;
}

void DrawControllerSetupScene(const ControllerSetupState *setup, int32_t withButtons)
{
    if (g_DrawBuffer == nullptr) {
        return;
    }
    // Pages 9 and 10 pull the camera in to z -3200 at y 0; the other pages sit at z -4224, y -64.
    const int32_t close = g_GameMode == kOptionPageSteerPlay || g_GameMode == kOptionPageMaxTwist;
    g_Camera.x = 0;
    g_Camera.y = close ? 0 : kCameraY;
    g_Camera.z = close ? kCameraCloseZ : kCameraZ;
    g_Camera.pitch = 0, g_Camera.yaw = 0, g_Camera.roll = 0;
    SetCameraRotMatrix(&g_RenderState, &g_Camera);
    SelectModelBank(kModelBankSlotOptionScreen);
    const int32_t count = g_ModelBankCount;

    // Close-up menu models lie in ordering table 1, over the 2D layer.
    PacketTag *const savedOt = g_RenderState.currentOt;
    // The previous table is put back after the models, so later 3D drawing lands where it did
    // before.
    g_RenderState.currentOt = g_DrawBuffer->ot1;
    if (g_PadType != kPadTypeTorvane) {
        // The digital pad shows model 0 at a fixed tilt of -208, or model 1 when the bank lacks
        // model 0.
        SubmitControllerModel(OptionControllerModel(0, count), setup->modelTurn, kDigitalTilt);
    } else {
        const int32_t t = ShownTwist();
        // The two halves tilt apart by the shown twist around a common tilt. modelTilt is -896 on
        // pages 9 and 10, so a twist of 100 tilts them to -860 and -1060.
        const int32_t first = setup->modelTilt + kHalfTilt + t;
        const int32_t second = setup->modelTilt + kHalfTilt - t;
        SubmitControllerModel(OptionControllerModel(1, count), setup->modelTurn, first);
        SubmitControllerModel(OptionControllerModel(2, count), setup->modelTurn, second);
        // The button models follow the halves' tilts and are drawn only when the caller asks for
        // them, as pages 9 and 10 do.
        if (withButtons != 0) {
            SubmitControllerModel(OptionControllerModel(3, count), setup->modelTurn, first);
            SubmitControllerModel(OptionControllerModel(4, count), setup->modelTurn, second);
        }
    }
    g_RenderState.currentOt = savedOt;
    // SubmitControllerModel leaves the last model's light matrix set; this puts the scene's light
    // matrix back.
    SetLightMatrix(&g_SceneLightMatrix);
}
