#include "render/classic_motion.h"

// Stand-in until classic motion lands: nothing is ever prepared.
void ClassicMotionReset(void)
{
}
