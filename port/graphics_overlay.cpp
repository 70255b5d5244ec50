#include "port/graphics_overlay.h"

// Stand-in until the settings overlay lands: it never opens.
void PortGraphicsOverlayInstall(void)
{
}

int PortGraphicsOverlayActive(void)
{
    return 0;
}

void PortGraphicsOverlayTick(void)
{
}

int PortGraphicsOverlayTakeClosed(void)
{
    return 0;
}
