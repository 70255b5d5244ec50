// VAB sound banks: the header check every opener shares, opening a header
// into one of 16 bank slots with its samples placed in sound memory, the
// body upload and closing.
#include "tesk/src/tesk/libsnd_local.h"
#include "tesk/src/tesk/tesk_spu.h"

#include <string.h>

// Reads a little-endian 16-bit value: bytes 0x34, 0x12 give 0x1234.
static uint16_t vab_u16(const uint8_t *p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

// Reads a little-endian 32-bit value. It is assembled unsigned and then cast, so a set top bit
// comes back negative.
static int32_t vab_i32(const uint8_t *p)
{
    return (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24));
}

// Returns 1 and fills info only when every check passes. On any failure it returns 0 and leaves
// info as it was, because the result is built in a local and copied out only at the end.
int Tesk_VabCheckHeader(const uint8_t *header, uint64_t size, VabHeaderInfo *info)
{
    if (header == nullptr || info == nullptr || size < kSndVabHeaderFixed) {
        return 0;
    }
    // Byte 0 is not part of this check. It matters only below, where 'p' together with version 5
    // or more selects the larger program table.
    if (header[1] != 'B' || header[2] != 'A' || header[3] != 'V') {
        return 0;
    }
    VabHeaderInfo out = {};
    out.version = vab_i32(header + 4);
    // For example, byte 0 'p' with version 7 gives 128 program entries and sizes counted in 8-byte
    // units. Any other byte 0 gives 64 entries, and version 4 or lower also gives 4-byte units.
    out.programEntries = header[0] == 'p' && out.version >= 5 ? 128 : 64;
    out.sizeUnit = out.version >= 5 ? 8 : 4;
    out.programCount = vab_u16(header + 18);
    out.sampleCount = header[22];
    out.masterVolume = header[24];
    if (out.programCount > out.programEntries) {
        return 0;
    }
    // Sample j's address goes into program entry j / 2: with 64 entries
    // only samples up to 127 have a place.
    if (out.sampleCount / 2 >= out.programEntries) {
        return 0;
    }
    // sizes is the offset of the sample size table: the fixed header, then the whole program
    // table, then one block of tone records for each of programCount programs. The table itself
    // adds kSndSampleSlots 16-bit entries.
    uint64_t sizes = kSndVabHeaderFixed + (uint64_t)kSndProgramBytes * (uint64_t)out.programEntries +
                     (uint64_t)kSndToneBytes * kSndTonesPerProgram * (uint64_t)out.programCount;
    out.headerBytes = sizes + 2 * kSndSampleSlots;
    if (size < out.headerBytes) {
        return 0;
    }
    // Sums sampleCount + 1 table entries, entry 0 included. With unit 8 and entries 0, 100 and 50,
    // the body is (0 + 100 + 50) * 8 = 1200 bytes.
    for (int32_t j = 0; j <= out.sampleCount; j++) {
        out.bodyBytes += (uint64_t)vab_u16(header + sizes + 2 * (uint64_t)j) * (uint64_t)out.sizeUnit;
    }
    // The programs in the table hold at most 16 tones, and every tone they
    // use names a sample of the bank (0 = empty, 255 = noise).
    const uint8_t *tones = header + kSndVabHeaderFixed + (uint64_t)kSndProgramBytes * (uint64_t)out.programEntries;
    uint32_t block = 0;
    // block counts only the programs that have tones, which matches the block index vab_open later
    // writes into each entry. Tone records are therefore found by block, not by program index.
    // Programs at or past programCount still advance block but are not checked.
    for (int32_t p = 0; p < out.programEntries; p++) {
        uint32_t count = header[kSndVabHeaderFixed + (uint64_t)p * kSndProgramBytes];
        if (count == 0) {
            continue;
        }
        if (p < out.programCount && count > kSndTonesPerProgram) {
            return 0;
        }
        for (uint32_t t = 0; p < out.programCount && block < (uint32_t)out.programCount && t < count; t++) {
            const uint8_t *record = tones + ((uint64_t)block * kSndTonesPerProgram + t) * kSndToneBytes;
            uint16_t sample = vab_u16(record + 22);
            if (sample != kSndNoiseSample && sample > out.sampleCount) {
                return 0;
            }
        }
        block++;
    }
    *info = out;
    return 1;
}

// Undoes the reservation vab_open makes before it checks the header: clears the slot and takes it
// back out of bankCount.
static int16_t vab_fail(int16_t id)
{
    g_Snd.banks[id] = SndBank{};
    g_Snd.bankCount--;
    return -1;
}

// With id -1 the first free slot is taken; an explicit id must be in range and free. fixed 0 asks
// SpuMalloc for sound memory, and any other value uses address as given. The header buffer is
// rewritten in place and kept in the bank, so it must stay alive until the bank is closed.
static int16_t vab_open(uint8_t *header, uint64_t size, int16_t id, int32_t fixed, uint32_t address)
{
    _spu_setInTransfer(1);
    if (id == -1) {
        for (int16_t i = 0; i < kSndBankCount; i++) {
            if (g_Snd.banks[i].used == kSndBankFree) {
                id = i;
                break;
            }
        }
        // Both refusals here come before the slot is reserved, so they return -1 directly rather
        // than through vab_fail.
        if (id == -1) {
            return -1;
        }
    } else if (id < 0 || id >= kSndBankCount || g_Snd.banks[id].used != kSndBankFree) {
        return -1;
    }
    SndBank *bank = &g_Snd.banks[id];
    // The slot is reserved before the header check so that every later failure can go through
    // vab_fail, which undoes this count.
    bank->used = kSndBankHeaderOnly;
    g_Snd.bankCount++;

    VabHeaderInfo info;
    if (!Tesk_VabCheckHeader(header, size, &info)) {
        return vab_fail(id);
    }
    // Shared by all banks: the last bank opened sets the bound that SndProgramOf applies to every
    // bank.
    g_Snd.maxPrograms = info.programEntries;
    // Each program entry learns its block of tone records: the number of
    // earlier programs that have tones.
    uint8_t *programs = header + kSndVabHeaderFixed;
    uint32_t block = 0;
    for (int32_t p = 0; p < info.programEntries; p++) {
        uint8_t *entry = programs + (size_t)p * kSndProgramBytes;
        // Bytes 8-9 of each entry receive the block index, little-endian, and bytes 10-11 are
        // cleared, overwriting what the file held there. SndProgramOf reads the index back as
        // toneBlock.
        entry[8] = (uint8_t)block;
        entry[9] = (uint8_t)(block >> 8);
        entry[10] = 0;
        entry[11] = 0;
        if (entry[0] != 0) {
            block++;
        }
    }
    // Checked before allocating, so the int32_t cast passed to SpuMalloc only ever sees sizes
    // within sound memory.
    if (info.bodyBytes > (uint64_t)kSpuRamBytes) {
        return vab_fail(id);
    }
    int32_t allocated = -1;
    if (fixed == 0) {
        allocated = SpuMalloc((int32_t)info.bodyBytes);
        if (allocated < 0) {
            return vab_fail(id);
        }
        address = (uint32_t)allocated;
    }
    // This check also covers a fixed address. An allocation made just above is released before
    // failing, so its region is not lost.
    if ((uint64_t)address + info.bodyBytes > (uint64_t)kSpuRamBytes) {
        if (allocated >= 0) {
            SpuFree((uint32_t)allocated);
        }
        return vab_fail(id);
    }
    // Slot j: where sample j + 1 starts, in units of 8 bytes.
    const uint8_t *sizes = programs + (size_t)kSndProgramBytes * (size_t)info.programEntries +
                           (size_t)kSndToneBytes * kSndTonesPerProgram * (size_t)info.programCount;
    uint64_t total = 0;
    // total is updated before each write, so slot j holds (address + entries 0..j * unit) / 8.
    // With address 4112 and entries 0 and 100 in 8-byte units, j 0 writes 514 and j 1 writes 614.
    // Each program entry holds two slots, at bytes 12 and 14.
    for (int32_t j = 0; j <= info.sampleCount; j++) {
        total += (uint64_t)vab_u16(sizes + 2 * j) * (uint64_t)info.sizeUnit;
        uint16_t slot = (uint16_t)((address + total) / 8);
        uint8_t *at = programs + (size_t)(j / 2) * kSndProgramBytes + 12 + (j & 1) * 2;
        at[0] = (uint8_t)slot;
        at[1] = (uint8_t)(slot >> 8);
    }
    // The bank stays header-only until SsVabTransBody uploads the body and marks it ready.
    bank->header = header;
    bank->info = info;
    bank->start = address;
    bank->total = (uint32_t)info.bodyBytes;
    return id;
}

// The console's unsized calls: the caller vouches for the header.
static const uint64_t kTrustedSize = UINT64_MAX;

// Passes fixed through: 0 allocates, and any other value places the body at address.
int16_t SsVabOpenHeadWithMode(uint8_t *header, int16_t id, int32_t fixed, uint32_t address)
{
    return vab_open(header, kTrustedSize, id, fixed, address);
}

int16_t SsVabOpenHead(uint8_t *header, int16_t id)
{
    return vab_open(header, kTrustedSize, id, 0, 0);
}

int16_t SsVabOpenHeadSticky(uint8_t *header, int16_t id, uint32_t address)
{
    return vab_open(header, kTrustedSize, id, 1, address);
}

// Opens exactly as SsVabOpenHeadSticky does.
int16_t SsVabFakeHead(uint8_t *header, int16_t id, uint32_t address)
{
    return vab_open(header, kTrustedSize, id, 1, address);
}

// The sized openers check the header against size bytes. The unsized ones above pass UINT64_MAX,
// which every size check accepts.
int16_t Tesk_SsVabOpenHeadSized(uint8_t *header, uint64_t size, int16_t id)
{
    return vab_open(header, size, id, 0, 0);
}

int16_t Tesk_SsVabOpenHeadStickySized(uint8_t *header, uint64_t size, int16_t id, uint32_t address)
{
    return vab_open(header, size, id, 1, address);
}

// Accepted once per open, and only for a header-only bank; after success the bank is ready and a
// second upload is refused. A zero-byte body skips SpuWrite and still marks the bank ready.
int16_t Tesk_SsVabTransBodySized(const uint8_t *body, uint64_t size, int16_t id)
{
    if (body == nullptr || id < 0 || id >= kSndBankCount || g_Snd.banks[id].used != kSndBankHeaderOnly) {
        return -1;
    }
    SndBank *bank = &g_Snd.banks[id];
    // size is the caller's buffer length; only bank->total bytes are written, and any excess is
    // ignored.
    if (size < bank->total) {
        return -1;
    }
    SpuSetTransferMode(kSpuTransferByDma);
    // An address the transfer refuses would leave the upload wherever the
    // last one began, over another bank.
    if (SpuSetTransferStartAddr(bank->start) != bank->start) {
        return -1;
    }
    if (bank->total > 0 && SpuWrite(body, bank->total) != bank->total) {
        return -1;
    }
    bank->used = kSndBankReady;
    return id;
}

int16_t SsVabTransBody(const uint8_t *body, int16_t id)
{
    return Tesk_SsVabTransBodySized(body, kTrustedSize, id);
}

// Forwards flag to SpuIsTransferCompleted and narrows its result to int16_t.
int16_t SsVabTransCompleted(int16_t flag)
{
    return (int16_t)SpuIsTransferCompleted(flag);
}

// Only ready banks close. An id that is out of range, free, or only header-opened is ignored.
void SsVabClose(int16_t id)
{
    if (id < 0 || id >= kSndBankCount || g_Snd.banks[id].used != kSndBankReady) {
        return;
    }
    SpuFree(g_Snd.banks[id].start);
    g_Snd.banks[id] = SndBank{};
    g_Snd.bankCount--;
}

// Nonzero only for an in-range slot that is ready and still holds its header.
int SndBankReady(int32_t vab)
{
    return vab >= 0 && vab < kSndBankCount && g_Snd.banks[vab].used == kSndBankReady &&
           g_Snd.banks[vab].header != nullptr;
}

// Reads bytes 0, 1 and 4 of the program entry, plus the block index vab_open wrote at bytes 8-9.
// prog must be below both the shared maxPrograms and this bank's own table size.
int SndProgramOf(int32_t vab, int32_t prog, SndProgram *out)
{
    if (!SndBankReady(vab) || prog < 0 || prog >= g_Snd.maxPrograms) {
        return 0;
    }
    const SndBank *bank = &g_Snd.banks[vab];
    if (prog >= bank->info.programEntries) {
        return 0;
    }
    const uint8_t *entry = bank->header + kSndVabHeaderFixed + (size_t)prog * kSndProgramBytes;
    out->tones = entry[0];
    out->volume = entry[1];
    out->pan = entry[4];
    out->toneBlock = vab_u16(entry + 8);
    return 1;
}

int SndToneOf(int32_t vab, int32_t prog, int32_t tone, SndTone *out)
{
    SndProgram program;
    if (!SndProgramOf(vab, prog, &program) || tone < 0 || tone >= kSndTonesPerProgram) {
        return 0;
    }
    const SndBank *bank = &g_Snd.banks[vab];
    // Keeps the record inside the tone blocks the header check sized. The block index comes from
    // vab_open, not from the file.
    if (program.toneBlock >= bank->info.programCount) {
        return 0;
    }
    // The record of tone t in block b lies b * kSndTonesPerProgram + t records past the program
    // table.
    const uint8_t *record = bank->header + kSndVabHeaderFixed + (size_t)kSndProgramBytes * bank->info.programEntries +
                            ((size_t)program.toneBlock * kSndTonesPerProgram + (size_t)tone) * kSndToneBytes;
    out->priority = record[0];
    out->mode = record[1];
    out->volume = record[2];
    out->pan = record[3];
    out->centre = record[4];
    out->fine = record[5];
    out->low = record[6];
    out->high = record[7];
    out->bendDown = record[12];
    out->bendUp = record[13];
    out->adsr1 = vab_u16(record + 16);
    out->adsr2 = vab_u16(record + 18);
    out->sample = vab_u16(record + 22);
    return 1;
}

// Start of sample n (1-based) in units of 8 bytes, from the slots written
// at open; 0 when the sample is outside the bank.
uint16_t SndSampleSlot(int32_t vab, int32_t sample)
{
    // vab indexes the bank array directly, so the caller must pass a valid bank. For sample 3, j
    // is 2 and the slot is read from program entry 1 at byte 12.
    const SndBank *bank = &g_Snd.banks[vab];
    if (sample < 1 || sample > bank->info.sampleCount) {
        return 0;
    }
    int32_t j = sample - 1;
    const uint8_t *at =
        bank->header + kSndVabHeaderFixed + (size_t)(j / 2) * kSndProgramBytes + 12 + (size_t)(j & 1) * 2;
    return vab_u16(at);
}
