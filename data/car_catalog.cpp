#include "data/car_catalog.h"

// Stand-in until the car catalog lands: the game's own car data stays.
void CarCatalogStartUp(void)
{
}
