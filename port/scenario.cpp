#include "port/scenario.h"

// Stand-in until scenarios land: no scenario ever runs or ends the program.
void PortScenarioBeforeSceneHandler(void)
{
}

int PortScenarioShouldExit(void)
{
    return 0;
}
