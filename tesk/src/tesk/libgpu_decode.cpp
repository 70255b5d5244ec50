// The GP0 and GP1 decoders: GPU command words into calls of the GPU backend.
// The words come from game memory or recordings, so a command never reads
// past the words it was given: one cut short is reported and the rest of the
// stream consumed.
#include "tesk/src/tesk/libgpu_local.h"

#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/tesk/tesk_log.h"

#include <stdlib.h>

static const char kTeskModule[] = "tesk/src/tesk/libgpu";

// Words of the commands with a fixed length.
enum {
    // A fill is three words: the command word with the colour in its low 24 bits, then the x, y
    // word and the w, h word.
    kGp0FillWords = 3,
    // A copy is four words in the order Gpu_DecodeCopy reads them: the command, the source x and
    // y, the destination x and y, then the w and h shared by both.
    kGp0CopyWords = 4,
    kGp0ImageHeaderWords = 3, // command, x and y, w and h
};

static void GPU_clear_cache(void)
{
    TESK_NOT_IMPLEMENTED();
}

static void GPU_read_image(void)
{
    TESK_NOT_IMPLEMENTED();
}

// The dispatch loop only calls a decoder while at least one slot remains, so left is never 0.
// Returning it moves the position exactly to count, so the loop ends and nothing after the cut
// command is read.
static int32_t Gpu_Truncated(uint32_t command, int64_t needed, int32_t left)
{
    TESK_LOG(kTeskLogWarning, "truncated command %02X: %d of %lld words", command, left, (long long)needed);
    return left;
}

// A RECT from an x, y word and a w, h word, each a pair of 16-bit halves.
static RECT Gpu_WordsRect(uint32_t xy, uint32_t wh)
{
    // Each half is sign-extended through int16_t, so 0xFFFF becomes -1. For example, xy 0x00200010
    // gives x 16 and y 32.
    return RECT{(int16_t)(xy & 0xFFFF), (int16_t)(xy >> 16), (int16_t)(wh & 0xFFFF), (int16_t)(wh >> 16)};
}

static int32_t Gpu_DecodeFill(const uint64_t *slots, int32_t left)
{
    const uint32_t word = (uint32_t)slots[0];
    if (left < kGp0FillWords) {
        return Gpu_Truncated(word >> 24, kGp0FillWords, left);
    }
    const RECT rect = Gpu_WordsRect((uint32_t)slots[1], (uint32_t)slots[2]);
    // The colour is packed with red lowest. A word of 0x02336699 fills with r 0x99, g 0x66 and b
    // 0x33.
    Draw_ClearImage(&rect, (uint8_t)word, (uint8_t)(word >> 8), (uint8_t)(word >> 16));
    return kGp0FillWords;
}

static int32_t Gpu_DecodeCopy(const uint64_t *slots, int32_t left)
{
    if (left < kGp0CopyWords) {
        return Gpu_Truncated((uint32_t)slots[0] >> 24, kGp0CopyWords, left);
    }
    // The size word comes after the destination word, so slots 1 and 3 make up the source
    // rectangle.
    const RECT rect = Gpu_WordsRect((uint32_t)slots[1], (uint32_t)slots[3]);
    const uint32_t destination = (uint32_t)slots[2];
    // The destination halves are sign-extended in the same way as in Gpu_WordsRect.
    const int x = (int16_t)(destination & 0xFFFF);
    const int y = (int16_t)(destination >> 16);
    Gpu_TraceTransfer("move", &rect, x, y);
    Draw_MoveImage(&rect, x, y);
    return kGp0CopyWords;
}

// An image load in the stream: its rectangle, then two pixels per word. The
// batch drawn so far is flushed first so the load lands after it.
static int32_t Gpu_DecodeLoad(const uint64_t *slots, int32_t left)
{
    const uint32_t command = (uint32_t)slots[0] >> 24;
    if (left < kGp0ImageHeaderWords) {
        return Gpu_Truncated(command, kGp0ImageHeaderWords, left);
    }
    const uint32_t wh = (uint32_t)slots[2];
    // The product is taken in 64 bits, so 0xFFFF by 0xFFFF cannot overflow. Two pixels share a
    // word and an odd count rounds up: 3 by 3 is 9 pixels, 5 words, and 8 words needed in all.
    const uint64_t pixelCount = (uint64_t)(wh & 0xFFFF) * (wh >> 16);
    const int64_t needed = kGp0ImageHeaderWords + (int64_t)((pixelCount + 1) / 2);
    // The whole payload must be present before any of it is read. A short load only consumes what
    // is left.
    if (needed > left) {
        return Gpu_Truncated(command, needed, left);
    }
    const RECT rect = Gpu_WordsRect((uint32_t)slots[1], wh);
    // A zero-sized or out-of-range rectangle still consumes its payload, so decoding resumes at
    // the next command. A zero size also keeps the malloc below from ever being asked for 0
    // pixels.
    if (!Gpu_RectInsideVram(&rect)) {
        TESK_LOG(kTeskLogWarning, "image load outside video memory (%d,%d)-(%d,%d)", rect.x, rect.y, rect.w,
                 rect.h);
        return (int32_t)needed;
    }
    uint16_t *pixels = (uint16_t *)malloc((size_t)pixelCount * sizeof(uint16_t));
    if (pixels == nullptr) {
        TESK_LOG(kTeskLogError, "cannot allocate %llu pixels for an image load", (unsigned long long)pixelCount);
        return (int32_t)needed;
    }
    for (uint64_t i = 0; i < pixelCount; i++) {
        const uint32_t word = (uint32_t)slots[kGp0ImageHeaderWords + i / 2];
        // Even pixels take a word's low half and odd pixels its high half. Only the low 32 bits of
        // each slot hold data.
        pixels[i] = (uint16_t)((i & 1) == 0 ? word : word >> 16);
    }
    Draw_FlushBuffer();
    Gpu_TraceLoad(&rect, pixels);
    Draw_LoadImage(&rect, pixels);
    free(pixels);
    return (int32_t)needed;
}

static int32_t Gpu_DecodePrimitive(const uint64_t *slots, int32_t left)
{
    const uint32_t command = (uint32_t)slots[0] >> 24;
    // The backend gives the word count for this command code. Draw_PushPrim's own answer is then
    // held to 1..left, so a bad return can neither stall the loop nor run past the slots.
    const int needed = Draw_PrimitiveWords(command);
    if (needed > left) {
        return Gpu_Truncated(command, needed, left);
    }
    const int used = Draw_PushPrim(slots, left);
    return used < 1 ? 1 : used > left ? left : used;
}

// Decodes the command at slots[0]; returns the slots it used, 1..left.
static int32_t Gpu_DecodeCommand(const uint64_t *slots, int32_t left)
{
    const uint32_t word = (uint32_t)slots[0];
    const uint32_t command = word >> 24;
    // This is the packed drawing-primitive range that Gpu_IsPackedCode also tests. Every other
    // code is decoded by the switch.
    if (command >= 0x20 && command <= 0x7F) {
        return Gpu_DecodePrimitive(slots, left);
    }
    switch (command) {
    case 0x00:
        return 1;
    case 0x01:
        GPU_clear_cache();
        return 1;
    case 0x02:
        return Gpu_DecodeFill(slots, left);
    case 0x80:
        return Gpu_DecodeCopy(slots, left);
    case 0xA0:
        return Gpu_DecodeLoad(slots, left);
    case 0xC0:
        // The read's three-word header is checked and consumed, but no pixels are read back here.
        if (left < kGp0ImageHeaderWords) {
            return Gpu_Truncated(command, kGp0ImageHeaderWords, left);
        }
        GPU_read_image();
        return kGp0ImageHeaderWords;
    case 0xE1:
        Draw_SetTexpageMode(word);
        return 1;
    case 0xE2:
        // These are four 5-bit fields, passed in the order get_tw packs them: mask width, mask
        // height, offset x, offset y.
        Draw_SetTextureWindow(word & 0x1F, (word >> 5) & 0x1F, (word >> 10) & 0x1F, (word >> 15) & 0x1F);
        return 1;
    case 0xE3:
        // The area corners are 10-bit x and y, packed as Gpu_AreaWord builds them. The offset at
        // 0xE5 uses two 11-bit fields instead, passed unsigned.
        Draw_SetAreaStart((int)(word & 0x3FF), (int)((word >> 10) & 0x3FF));
        return 1;
    case 0xE4:
        Draw_SetAreaEnd((int)(word & 0x3FF), (int)((word >> 10) & 0x3FF));
        return 1;
    case 0xE5:
        Draw_SetOffset((int)(word & 0x7FF), (int)((word >> 11) & 0x7FF));
        return 1;
    case 0xE6:
        // Bit 0 is the set flag and bit 1 the check flag, the same packing SetPriority uses.
        Draw_SetMask((int)(word & 1), (int)((word >> 1) & 1));
        return 1;
    case 0xFF:
        // 0xFF is accepted only as the very last slot. Anywhere else it falls through to the
        // unsupported warning.
        if (left == 1) {
            return 1; // a closing word some streams carry
        }
        break;
    default:
        break;
    }
    // An unknown code advances a single slot, so the next slot is tried as a command.
    TESK_LOG(kTeskLogWarning, "unsupported command %02X", command);
    return 1;
}

void Gpu_DispatchPackets(const uint64_t *slots, int32_t count)
{
    int32_t position = 0;
    // Each decode returns between 1 and the slots left, so the position ends exactly at count.
    while (position < count) {
        position += Gpu_DecodeCommand(slots + position, count - position);
    }
}

int Tesk_GpuDisplayCommand(uint32_t word)
{
    // Only the low 6 bits of the top byte select the GP1 command.
    const uint32_t command = (word >> 24) & 0x3F;
    switch (command) {
    case 0x00:
        Draw_Reset();
        return 0;
    case 0x01:
        TESK_NOTICE_ONCE("Reset FIFO not implemented");
        return 0;
    case 0x02:
        TESK_NOTICE_ONCE("Ack IRQ not implemented");
        return 0;
    case 0x03:
        // Bit 0 set means display off, as kGp1DisplayOff shows, so it is inverted into an enable
        // flag.
        Draw_DisplayEnable((word & 1) == 0 ? 1 : 0);
        return 0;
    case 0x04:
        TESK_NOTICE_ONCE("DMA direction not implemented");
        return 0;
    case 0x05:
        Draw_DisplayArea((int)(word & 0x3FF), (int)((word >> 10) & 0x3FF));
        return 0;
    case 0x06:
        Draw_DisplayHorizontalRange((int)(word & 0xFFF), (int)((word >> 12) & 0xFFF));
        return 0;
    case 0x07:
        Draw_DisplayVerticalRange((int)(word & 0x3FF), (int)((word >> 10) & 0x3FF));
        return 0;
    case 0x08:
        // The low 24 bits carry the mode bits that Gpu_DisplayModeWord sets.
        Draw_SetDisplayMode(word & 0xFFFFFF);
        return 0;
    default:
        TESK_LOG(kTeskLogWarning, "unhandled ctl %02X (%08X)", command, word);
        // An unhandled command returns the whole word, which is nonzero because its command field
        // is at least 9. Handled commands return 0.
        return (int)word;
    }
}
