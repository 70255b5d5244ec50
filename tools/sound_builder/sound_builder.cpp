/*
 * Builds test sound data as byte vectors. A VAB header is laid out as a 32-byte header, a 16-byte
 * entry per program slot, one 512-byte tone block per program, and a 512-byte sample-size table.
 * The VAB body is the ADPCM samples placed back to back. SoundEncodeSample turns PCM, such as
 * SoundSine's output, into ADPCM blocks through DiscAdpcmEncodeBlock, passing one history from
 * block to block. A SEQ song starts with SoundSeqBegin; each event call then appends a
 * variable-length delta and the event bytes, and SoundSeqEnd closes the track.
 */
#include "tools/sound_builder/sound_builder.h"

#include "tools/disc_builder/disc_adpcm.h"

#include <math.h>
#include <string.h>

namespace {

// Stores little-endian into bytes that already exist. operator[] does not grow the vector, so at +
// 1 (at + 3 for Put32) must lie inside it.
void Put16(std::vector<uint8_t> *out, size_t at, uint32_t value)
{
    (*out)[at] = (uint8_t)value;
    (*out)[at + 1] = (uint8_t)(value >> 8);
}

void Put32(std::vector<uint8_t> *out, size_t at, uint32_t value)
{
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}

} // namespace

int SoundBankProgramEntries(const SoundBank &bank)
{
    return bank.magic0 == 'p' && bank.version >= 5 ? 128 : 64;
}

std::vector<uint8_t> SoundBuildVabHeader(const SoundBank &bank)
{
    const size_t entries = (size_t)SoundBankProgramEntries(bank);
    size_t withTones = 0;
    for (const SoundProgram &p : bank.programs) {
        withTones += p.tones.empty() ? 0 : 1;
    }
    const size_t programs = bank.sparsePrograms ? withTones : bank.programs.size();
    // Example: a version 5 'p' bank with 3 programs, not sparse, has 128 entries. Then toneTable =
    // 32 + 16 × 128 = 2080, sizeTable = 2080 + 512 × 3 = 3616, and the header is 3616 + 512 = 4128
    // bytes, zero until filled.
    const size_t toneTable = 32 + 16 * entries;
    const size_t sizeTable = toneTable + 512 * programs;
    std::vector<uint8_t> out(sizeTable + 512, 0);
    out[0] = bank.magic0;
    out[1] = 'B';
    out[2] = 'A';
    out[3] = 'V';
    Put32(&out, 4, (uint32_t)bank.version);
    // Offset 12 holds the header's own total size.
    Put32(&out, 12, (uint32_t)out.size());
    // toneCount counts every tone of every program, including tones past 16 per program or past
    // the entry table, which the loops below leave unwritten.
    size_t toneCount = 0;
    for (const SoundProgram &p : bank.programs) {
        toneCount += p.tones.size();
    }
    // The overrides let a test write counts that disagree with the data actually laid out.
    Put16(&out, 18, bank.programCountOverride >= 0 ? (uint32_t)bank.programCountOverride : (uint32_t)programs);
    Put16(&out, 20, (uint32_t)toneCount);
    Put16(&out, 22, bank.sampleCountOverride >= 0 ? (uint32_t)bank.sampleCountOverride : (uint32_t)bank.samples.size());
    out[24] = bank.masterVolume;
    out[25] = 64;
    size_t block = 0;
    // Programs beyond the entry table get neither an entry nor a tone block.
    for (size_t p = 0; p < bank.programs.size() && p < entries; p++) {
        const SoundProgram &program = bank.programs[p];
        // Tone blocks follow one another; sparse banks give none to a
        // program without tones.
        const size_t at0 = toneTable + 512 * (bank.sparsePrograms ? block : p);
        // at0 is taken before this program is counted. So in a sparse bank with programs [A with
        // tones, B empty, C with tones], A uses block 0, B writes no tones, and C uses block 1.
        block += program.tones.empty() ? 0 : 1;
        if (!bank.sparsePrograms && p >= programs) {
            break;
        }
        uint8_t *entry = out.data() + 32 + 16 * p;
        // The tone count is the full size cast to a byte, while at most 16 tones are written
        // below.
        entry[0] = (uint8_t)program.tones.size();
        entry[1] = program.volume;
        entry[2] = program.priority;
        entry[4] = program.pan;
        for (size_t t = 0; t < program.tones.size() && t < 16; t++) {
            const SoundTone &tone = program.tones[t];
            size_t at = at0 + 32 * t;
            out[at + 0] = tone.priority;
            out[at + 1] = tone.mode;
            out[at + 2] = tone.volume;
            out[at + 3] = tone.pan;
            out[at + 4] = tone.centre;
            out[at + 5] = tone.fine;
            out[at + 6] = tone.low;
            out[at + 7] = tone.high;
            out[at + 12] = tone.bendDown;
            out[at + 13] = tone.bendUp;
            Put16(&out, at + 16, tone.adsr1);
            Put16(&out, at + 18, tone.adsr2);
            // Each tone records the index of the program it belongs to.
            Put16(&out, at + 20, (uint32_t)p);
            Put16(&out, at + 22, tone.sample);
        }
    }
    // Sample sizes in units of 8 bytes (version 5 and up) or 4; entry 0 is
    // the gap before sample 1.
    const size_t unit = bank.version >= 5 ? 8 : 4;
    // Example: a 448-byte sample in a version 5 bank is stored as 56 at sizeTable + 2. At most 255
    // samples are listed.
    for (size_t s = 0; s < bank.samples.size() && s < 255; s++) {
        Put16(&out, sizeTable + 2 * (s + 1), (uint32_t)(bank.samples[s].size() / unit));
    }
    return out;
}

std::vector<uint8_t> SoundBuildVabBody(const SoundBank &bank)
{
    std::vector<uint8_t> out;
    // Samples are joined with no padding, in the same order as their sizes in the header table.
    for (const std::vector<uint8_t> &sample : bank.samples) {
        out.insert(out.end(), sample.begin(), sample.end());
    }
    return out;
}

std::vector<uint8_t> SoundEncodeSample(const std::vector<int16_t> &pcm, bool loop)
{
    // Rounds up to whole blocks, e.g. 30 samples give 2 blocks of 28, the second ending in 26
    // zeros. Empty input still yields one silent block, so every sample carries an end flag.
    size_t blocks = (pcm.size() + kDiscAdpcmBlockSamples - 1) / kDiscAdpcmBlockSamples;
    if (blocks == 0) {
        blocks = 1;
    }
    std::vector<int16_t> padded(pcm);
    padded.resize(blocks * kDiscAdpcmBlockSamples, 0);
    std::vector<uint8_t> out(blocks * kDiscAdpcmBlockBytes);
    // The same history is passed to each block in turn, so the encoder's state carries across
    // block boundaries.
    DiscAdpcmHistory history = {0.0, 0.0};
    for (size_t b = 0; b < blocks; b++) {
        uint8_t flags = 0;
        // Flag bits: 0x04 on the first block when looping, 0x01 on the last block, and 0x02 also
        // on the last block when looping. A one-block looping sample therefore gets 0x07.
        if (loop && b == 0) {
            flags |= 0x04;
        }
        if (b + 1 == blocks) {
            flags |= loop ? 0x03 : 0x01;
        }
        DiscAdpcmEncodeBlock(padded.data() + b * kDiscAdpcmBlockSamples, 1, flags, &history,
                             out.data() + b * kDiscAdpcmBlockBytes);
    }
    return out;
}

std::vector<int16_t> SoundSine(int count, double period, int amplitude)
{
    std::vector<int16_t> out((size_t)count);
    for (int i = 0; i < count; i++) {
        // Example: period 8 and amplitude 1000 give 0, 707, 1000, 707, 0, -707, ...
        out[(size_t)i] = (int16_t)lround(amplitude * sin(2.0 * M_PI * i / period));
    }
    return out;
}

SoundSeq SoundSeqBegin(uint16_t resolution, uint32_t tempo, uint8_t magic0, uint8_t version)
{
    SoundSeq seq;
    // Resolution and tempo are big-endian, unlike the little-endian VAB fields.
    seq.bytes = {magic0, 'Q', 'E', 'S', 0, 0, 0, version, (uint8_t)(resolution >> 8), (uint8_t)resolution,
                 (uint8_t)(tempo >> 16), (uint8_t)(tempo >> 8), (uint8_t)tempo, 4, 2};
    return seq;
}

// Writes delta as 7-bit groups, most significant first, with bit 7 set on every group but the
// last. The groups are collected low first and then emitted in reverse. Example: 200 gives groups
// 0x48, 0x01 and is written 0x81 0x48, and 0 is a single 0x00. Five groups hold 35 bits, so any
// uint32 fits.
void SoundSeqDelta(SoundSeq *seq, uint32_t delta)
{
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = (uint8_t)(delta & 0x7F);
        delta >>= 7;
    } while (delta != 0 && n < 5);
    while (n-- > 0) {
        seq->bytes.push_back((uint8_t)(groups[n] | (n > 0 ? 0x80 : 0)));
    }
}

void SoundSeqBytes(SoundSeq *seq, std::initializer_list<uint8_t> bytes)
{
    seq->bytes.insert(seq->bytes.end(), bytes.begin(), bytes.end());
}

void SoundSeqNoteOn(SoundSeq *seq, uint32_t delta, int channel, int note, int velocity)
{
    SoundSeqDelta(seq, delta);
    // The status byte is the event kind in the high nibble, ORed with channel.
    SoundSeqBytes(seq, {(uint8_t)(0x90 | channel), (uint8_t)note, (uint8_t)velocity});
}

void SoundSeqNoteOff(SoundSeq *seq, uint32_t delta, int channel, int note)
{
    SoundSeqDelta(seq, delta);
    // Note-off always carries release velocity 0x40.
    SoundSeqBytes(seq, {(uint8_t)(0x80 | channel), (uint8_t)note, 0x40});
}

void SoundSeqControl(SoundSeq *seq, uint32_t delta, int channel, int controller, int value)
{
    SoundSeqDelta(seq, delta);
    SoundSeqBytes(seq, {(uint8_t)(0xB0 | channel), (uint8_t)controller, (uint8_t)value});
}

void SoundSeqProgram(SoundSeq *seq, uint32_t delta, int channel, int program)
{
    SoundSeqDelta(seq, delta);
    SoundSeqBytes(seq, {(uint8_t)(0xC0 | channel), (uint8_t)program});
}

void SoundSeqBend(SoundSeq *seq, uint32_t delta, int channel, int high)
{
    SoundSeqDelta(seq, delta);
    // The bend's first data byte is always 0; only the second is given.
    SoundSeqBytes(seq, {(uint8_t)(0xE0 | channel), 0, (uint8_t)high});
}

void SoundSeqTempo(SoundSeq *seq, uint32_t delta, uint32_t tempo)
{
    SoundSeqDelta(seq, delta);
    // Meta event FF 51 03, followed by the three tempo bytes, high first.
    SoundSeqBytes(seq, {0xFF, 0x51, 0x03, (uint8_t)(tempo >> 16), (uint8_t)(tempo >> 8), (uint8_t)tempo});
}

void SoundSeqEnd(SoundSeq *seq, uint32_t delta)
{
    SoundSeqDelta(seq, delta);
    // Meta event FF 2F 00 ends the track, so it must be the last thing appended.
    SoundSeqBytes(seq, {0xFF, 0x2F, 0x00});
}
