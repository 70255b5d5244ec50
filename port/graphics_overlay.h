// The settings overlay as the frame hooks see it: installed once at start,
// ticked while it holds the game, its GPU objects released by the modern
// renderer before a device change.
#pragma once

#include <stdint.h>

struct OverlayModel;
struct OverlayLayout;
struct OverlaySurface;

void PortGraphicsOverlayInstall(void);
int PortGraphicsOverlayActive(void);
void PortGraphicsOverlayTick(void);
void PortGraphicsOverlayReleaseGpu(void);

// Test-only: the host's model, layout and surface, and a reset that
// releases everything and forgets the installation.
OverlayModel *PortGraphicsOverlayModelForTests(void);
const OverlayLayout *PortGraphicsOverlayLayoutForTests(void);
const OverlaySurface *PortGraphicsOverlaySurfaceForTests(void);
void PortGraphicsOverlayResetForTests(void);
