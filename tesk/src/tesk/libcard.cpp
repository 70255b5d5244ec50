/*
 * Memory-card library calls for a card that needs no device work. The info and load calls only
 * check that the channel names port 0 or 1 and slot 0 to 3, answering 1 if it does and 0 if not.
 * Clearing and sector writes both run _new_card and then _card_write, and answer 0 whatever those
 * return.
 */
#include "tesk/src/tesk/libcard.h"

#include "tesk/src/tesk/tesk_log.h"

static const char kTeskModule[] = "tesk/src/tesk/libcard";

enum { kCardPortCount = 2, kCardSlotMask = 0x3, kCardChannelPortShift = 4 };

// For example, 0x13 is port 1, slot 3, and is valid. 0x24 gives port 2 and 0x14 gives slot 4; both
// are refused.
static int ValidChannel(int32_t channel)
{
    int32_t port = channel >> kCardChannelPortShift;
    int32_t slot = channel & 0xF;
    return port >= 0 && port < kCardPortCount && (slot & ~kCardSlotMask) == 0;
}

int32_t _card_info(int32_t channel)
{
    if (!ValidChannel(channel)) {
        return 0;
    }
    TESK_NOT_IMPLEMENTED();
    return 1;
}

int32_t _card_load(int32_t channel)
{
    if (!ValidChannel(channel)) {
        return 0;
    }
    TESK_NOT_IMPLEMENTED();
    return 1;
}

int32_t _card_clear(int32_t channel)
{
    // Goes through the same path as a sector write, using block 0 and no buffer.
    _new_card();
    _card_write(channel, 0, nullptr);
    return 0;
}

int32_t _card_auto(int32_t value)
{
    TESK_NOT_IMPLEMENTED();
    return value;
}

void _new_card(void)
{
    TESK_NOT_IMPLEMENTED();
}

int32_t _card_status(int32_t channel)
{
    (void)channel;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

int32_t _card_write(int32_t channel, int32_t block, uint8_t *buffer)
{
    (void)channel;
    (void)block;
    (void)buffer;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

int32_t _card_read(int32_t channel, int32_t block, uint8_t *buffer)
{
    (void)channel;
    (void)block;
    (void)buffer;
    TESK_NOT_IMPLEMENTED();
    return 0;
}

int32_t _card_sector_write(int32_t channel, int32_t sector, uint8_t *buffer)
{
    if (buffer != nullptr) {
        uint8_t check = 0;
        // Byte 127 becomes the XOR of bytes 0 to 126. For example, 0x01 and 0x03 with every other
        // byte zero give 0x02. A null buffer skips the seal.
        for (int i = 0; i < kCardSectorSize - 1; i++) {
            check ^= buffer[i];
        }
        buffer[kCardSectorSize - 1] = check;
    }
    _new_card();
    _card_write(channel, sector, buffer);
    return 0;
}

void InitCARD2(void)
{
    TESK_NOT_IMPLEMENTED();
}

int32_t StartCARD2(void)
{
    TESK_NOT_IMPLEMENTED();
    return 0;
}

int32_t StopCARD2(void)
{
    TESK_NOT_IMPLEMENTED();
    return 0;
}

void _ExitCard(void)
{
    TESK_NOT_IMPLEMENTED();
}
