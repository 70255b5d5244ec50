// The headings of the result screens: the common backdrop, the time-attack
// course heading and the grand-prix heading with the class result, and the
// small rules they draw by.
#pragma once

#include <stdint.h>

enum {
    kResultPlaceCount = 3,
    kResultNameIndexNone = -1,
};

// "RESULT", the course name and the two backdrop tiles.
void DrawResultBackdrop(void);
// "TIME ATTACK" / "COURSE IN" over the backdrop.
void DrawCourseIntro(void);
// The class, grand prix and round over the backdrop, the place panel, and
// with withGrade the class-result bar.
void DrawGrandPrixIntro(int32_t withGrade);

// The course name's row: 60 in a grand prix, else 57.
int32_t ResultCourseNameY(int32_t grandPrix);
// 1 for a place 1..3.
int32_t IsValidRaceResultPlace(int32_t place);
// The grand-prix name of a class: direction 0 classes 0..5 give 0..5,
// direction 1 classes 0..4 give 6..10; anything else -1.
int32_t GrandPrixNameIndex(int32_t direction, int32_t classIndex);
// The class number shown: class + 1 for classes 0..5 (direction 0) or 0..4
// (direction 1); else 0.
int32_t GrandPrixClassDisplayNumber(int32_t direction, int32_t classIndex);
