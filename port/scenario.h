// Scripted scenarios: a direct boot into a race and an exit after it.
#pragma once

void PortScenarioBeforeSceneHandler(void);
int PortScenarioShouldExit(void);
