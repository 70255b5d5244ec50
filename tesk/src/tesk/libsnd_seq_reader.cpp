/*
 * Reads SEQ song bytes: a fixed header with resolution and tempo, then variable-length delta
 * times, each followed by an event. Tesk_SeqReaderAt places a reader past the header, and callers
 * then alternate Tesk_SeqReadDelta and Tesk_SeqReadEvent on it. The reader keeps the last status
 * byte for running status. Every byte goes through read_byte or skip_bytes, so no read passes
 * size, and a failed read leaves the reader at or before the end.
 */
#include "tesk/src/tesk/libsnd_seq_reader.h"

int Tesk_SeqReadHeader(const uint8_t *image, uint64_t size, SeqHeader *out)
{
    if (image == nullptr || out == nullptr || size < kSeqHeaderBytes) {
        return 0;
    }
    if ((image[0] != 'p' && image[0] != 'S') || image[7] != 1) {
        return 0;
    }
    // Resolution is bytes 8 and 9, big-endian; tempo is bytes 10 to 12 as a big-endian 24-bit
    // number. For example, bytes 01 E0 give a resolution of 480, and 07 A1 20 give a tempo of
    // 500000.
    out->resolution = (uint32_t)(image[8] << 8 | image[9]);
    out->tempo = (uint32_t)image[10] << 16 | (uint32_t)image[11] << 8 | image[12];
    return 1;
}

SeqReader Tesk_SeqReaderAt(const uint8_t *image, uint64_t size)
{
    SeqReader reader = {image, size, kSeqHeaderBytes, 0};
    if (image == nullptr || size < kSeqHeaderBytes) {
        // With an image shorter than the header, the position starts at size, so the first read
        // already fails.
        reader.position = size;
    }
    return reader;
}

static int read_byte(SeqReader *r, uint8_t *out)
{
    if (r->data == nullptr || r->position >= r->size) {
        return 0;
    }
    *out = r->data[r->position++];
    return 1;
}

int Tesk_SeqReadDelta(SeqReader *r, uint32_t *delta)
{
    uint32_t value = 0;
    for (int i = 0; i < kSeqVarLengthMaxBytes; i++) {
        uint8_t byte;
        if (!read_byte(r, &byte)) {
            return 0;
        }
        // Seven bits per byte, most significant first; a clear top bit ends the number. For
        // example, 0x81 0x00 gives 1 << 7 | 0 = 128. Four bytes allow at most 28 bits.
        value = value << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            *delta = value;
            return 1;
        }
    }
    return 0;
}

static int skip_bytes(SeqReader *r, uint64_t count)
{
    // The check is a subtraction so that position + count cannot wrap. A skip that does not fit
    // moves the reader to the end, so later reads fail too.
    if (r->size - r->position < count) {
        r->position = r->size;
        return 0;
    }
    r->position += count;
    return 1;
}

static int read_meta(SeqReader *r, SeqEvent *out)
{
    uint8_t type;
    uint32_t length;
    if (!read_byte(r, &type) || !Tesk_SeqReadDelta(r, &length)) {
        return 0;
    }
    // The meta data start is kept before the skip. The tempo bytes are read from there only after
    // skip_bytes has shown that all length bytes lie inside the image.
    uint64_t at = r->position;
    if (!skip_bytes(r, length)) {
        return 0;
    }
    out->kind = kSeqEventSkipped;
    if (type == 0x2F) {
        out->kind = kSeqEventEndOfTrack;
    } else if (type == 0x51 && length == 3) {
        uint32_t tempo = (uint32_t)r->data[at] << 16 | (uint32_t)r->data[at + 1] << 8 | r->data[at + 2];
        // A tempo of 0 would stop time: the event is dropped.
        if (tempo != 0) {
            out->kind = kSeqEventTempo;
            out->tempo = tempo;
        }
    }
    return 1;
}

int Tesk_SeqReadEvent(SeqReader *r, SeqEvent *out)
{
    uint8_t first;
    if (!read_byte(r, &first)) {
        return 0;
    }
    *out = SeqEvent{};
    uint8_t status = first;
    int haveData = 0;
    if (first < 0x80) {
        // A data byte in place of a status reuses the last channel status and becomes data[0]. A
        // system status saved as r->status (0xF0 and up) cannot be reused, so the read fails.
        if (r->status < 0x80 || r->status >= 0xF0) {
            return 0;
        }
        status = r->status;
        haveData = 1;
    } else {
        r->status = first;
    }
    out->status = status;
    if (status >= 0xF0) {
        if (status == 0xFF) {
            return read_meta(r, out);
        }
        out->kind = kSeqEventSkipped;
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length;
            return Tesk_SeqReadDelta(r, &length) && skip_bytes(r, length);
        }
        uint8_t count;
        return read_byte(r, &count) && skip_bytes(r, count);
    }
    out->kind = kSeqEventChannel;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte; the other channel
    // messages carry two.
    int dataBytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    for (int i = 0; i < dataBytes; i++) {
        uint8_t byte = first;
        // Under running status, the first data byte was already read as first, so only the second
        // byte of a two-byte message is read here.
        if (!(haveData && i == 0) && !read_byte(r, &byte)) {
            return 0;
        }
        out->data[i] = byte & 0x7F;
    }
    return 1;
}
