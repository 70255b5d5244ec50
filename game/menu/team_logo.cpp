#include "game/menu/team_logo.h"

#include "game/menu/menu_runtime.h"
#include "tesk/src/tesk/libgpu.h"

// The records the logo editor edits. The editor has not landed: the sample
// logo and the team name below draw nothing yet.
uint16_t g_TeamLogoClut[kTeamLogoColourCount];
uint32_t g_TeamLogoCanvas[kTeamLogoWordCount];
const uint8_t *g_TeamLogoSampleData;
const RECT g_TeamLogoRect = {656, 48, 16, 64};
const RECT g_TeamLogoClutRect = {16, 480, 16, 1};

uint8_t g_TeamNameChars[kTeamNameCapacity];
uint8_t g_TeamNameLength = kTeamNameStartLength;
const char g_TeamNameAlphabet[kTeamNameCodeMax + 2] = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ.-!?@";

void UploadTeamLogoClut(void)
{
    RECT rect = g_TeamLogoClutRect;
    LoadImage(&rect, g_TeamLogoClut);
}

void ComposeSampleTeamLogo(TeamLogoEditorState *editor, int32_t sample, int32_t colourSample)
{
    if (editor == nullptr || (uint32_t)sample >= kTeamLogoSampleCount ||
        (uint32_t)colourSample >= kTeamLogoSampleCount) {
        return;
    }
    editor->sample = sample;
    editor->colourSample = colourSample;
}

void UploadTeamNameTexture(const uint8_t *codes, int32_t length)
{
    (void)codes;
    (void)length;
}

void ClearTeamNameTexture(void)
{
}

void RestoreTeamLogoClut(void)
{
    static const uint16_t kBlank[kTeamLogoColourCount] = {};
    RECT rect = g_TeamLogoClutRect;
    LoadImage(&rect, kBlank);
}
