// The round screen between the menus and every race: the round number it
// shows and the rules it starts from.
#pragma once

#include <stdint.h>

struct CourseProgress;

// The round number shown, set when the round screen starts.
extern int32_t g_GrandPrixRound;

// The round a course makes in its class: the class's rounds already run
// (a place other than 0; 255 marks a slot with no such round) plus 1 when
// this course has not been run. 0 for no record, a class above 5 or a
// course above 3 (the caller passes course values 4..7 AND 3).
int32_t DetermineGrandPrixRound(const CourseProgress *progress, int32_t classIndex, int32_t course);
// The round screen's picture; draws nothing for now, so the race fades in
// from black.
void DrawRoundScreen(void);
// 1 when the asset loader is idle and the last load did not fail.
int32_t IsRoundScreenAssetLoadComplete(int32_t loadState, int32_t failed);
