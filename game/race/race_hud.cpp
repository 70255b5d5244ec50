/*
 * Records tachometer calls instead of drawing: each needle build and each draw bumps a counter,
 * and each draw keeps its last four arguments.
 */
#include "game/race/race_hud.h"

TachometerRequest g_LastTachometerRequest;

void BuildTachoNeedleQuad(void)
{
    g_LastTachometerRequest.needleBuilds++;
}

void DrawTachometer(int32_t rpm, int32_t shiftLight, int32_t lampMode, int32_t lampLevel)
{
    g_LastTachometerRequest.rpm = rpm;
    g_LastTachometerRequest.shiftLight = shiftLight;
    g_LastTachometerRequest.lampMode = lampMode;
    g_LastTachometerRequest.lampLevel = lampLevel;
    g_LastTachometerRequest.count++;
}
