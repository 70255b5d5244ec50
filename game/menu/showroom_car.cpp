/*
 * Puts a loaded car model slot on show, refusing an out-of-range or empty slot.
 */
#include "game/menu/showroom_car.h"

#include "data/car_model.h"

int32_t ActivateShowroomCarModel(int32_t slot)
{
    if (slot < 0 || slot >= kCarModelSlots || g_CarModelSlots[slot] == nullptr) {
        return 0;
    }
    SelectCarModelSlot(slot);
    UploadCarImage(slot);
    g_CarModelSlot = slot;
    return 1;
}
