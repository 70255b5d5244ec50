// Stand-in until the result headings land: nothing is drawn.
#include "game/race/result_headings.h"

void DrawResultBackdrop(void)
{
}

void DrawCourseIntro(void)
{
}

void DrawGrandPrixIntro(int32_t withGrade)
{
    (void)withGrade;
}
