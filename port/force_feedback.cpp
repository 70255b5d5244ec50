#include "port/force_feedback.h"

// Stand-in until force feedback lands.
void PortUpdateForceFeedback(void)
{
}
