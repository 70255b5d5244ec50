// The settings overlay as the frame hooks see it.
#pragma once

void PortGraphicsOverlayInstall(void);
int PortGraphicsOverlayActive(void);
void PortGraphicsOverlayTick(void);
int PortGraphicsOverlayTakeClosed(void);
