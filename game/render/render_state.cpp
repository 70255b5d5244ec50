// The render state record and the rear-view mirror's globals and tables.
#include "game/render/render_state.h"

RenderState g_RenderState;
int32_t g_ModelBankCount;

int32_t g_MirrorUnlocked;
int32_t g_MirrorPanelY;
int32_t g_MirrorMode;

const MirrorBadgeSprite g_MirrorBadgeSprites[kMirrorBadgeStyleCount] = {
    {232, 48, 16},
    {80, 16, 40},
    {120, 16, 40},
    {160, 16, 48},
};
