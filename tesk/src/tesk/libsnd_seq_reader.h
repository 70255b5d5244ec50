// The one reader of SEQ song bytes: the header, variable-length delta times
// and events, each bounded by the size of the image. The sequencer and the
// menu-music length scan both read through it, so they agree on every byte.
#pragma once

#include <stdint.h>

enum {
    kSeqHeaderBytes = 15,
    kSeqVarLengthMaxBytes = 4,
};

struct SeqHeader {
    uint32_t resolution; // ticks per quarter note
    uint32_t tempo;      // microseconds per quarter note
};

struct SeqReader {
    const uint8_t *data;
    uint64_t size;
    uint64_t position;
    uint8_t status; // running status, 0 = none
};

enum SeqEventKind {
    kSeqEventChannel = 0,    // status 0x80..0xEF with its data bytes
    kSeqEventTempo = 1,      // meta 0x51 of three bytes with a non-zero tempo
    kSeqEventEndOfTrack = 2, // meta 0x2F
    kSeqEventSkipped = 3,    // every other system or meta event
};

struct SeqEvent {
    int32_t kind;
    uint8_t status;
    uint8_t data[2]; // 0..127 each; data[1] is 0 for one-byte events
    uint32_t tempo;
};

// 1 when the image starts with a SEQ header (byte 0 'p' or 'S', version
// byte 7 of 1); resolution and tempo are read but may be 0.
int Tesk_SeqReadHeader(const uint8_t *image, uint64_t size, SeqHeader *out);
// A reader at the first delta time.
SeqReader Tesk_SeqReaderAt(const uint8_t *image, uint64_t size);
// 1 with a delta time of at most 4 bytes; 0 when the bytes run out or the
// number is longer.
int Tesk_SeqReadDelta(SeqReader *reader, uint32_t *delta);
// 1 with one event. System events 0xF0 and 0xF7 carry a variable-length
// size and that many bytes; 0xF1..0xFE (but 0xF7) a count byte and that
// many bytes; 0xFF a type, a variable-length size and the data. 0 when the
// bytes run out, a length does not fit, or a data byte comes without a
// channel status to run on: the track ends there.
int Tesk_SeqReadEvent(SeqReader *reader, SeqEvent *out);
