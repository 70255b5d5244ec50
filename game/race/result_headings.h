// The headings of the result screens: the common backdrop, the time-attack
// course heading and the grand-prix heading with the class result.
#pragma once

#include <stdint.h>

// "RESULT", the course name and the two backdrop tiles.
void DrawResultBackdrop(void);
// "TIME ATTACK" / "COURSE IN" over the backdrop.
void DrawCourseIntro(void);
// The class, grand prix and round over the backdrop, the place panel, and
// with withGrade the class-result bar.
void DrawGrandPrixIntro(int32_t withGrade);
