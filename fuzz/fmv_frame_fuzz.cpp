// Movie frames from hostile sectors: a frame's video chunks gathered by
// their sector headers (video marker, chunk number and count, picture
// size; audio sectors skipped), then decoded into the movie's picture. The
// input's first byte chooses the picture's size (bits 0-1 its width, bits
// 2-3 its height, 16 to 64 pixels) and, for a first pass of the assembly
// alone, the bitstream's room (bits 4-7: 1 to 16 chunks, and as many odd
// bytes); the rest is raw 2352-byte sectors (a partial last one is left
// out). The decode pass runs frame after frame to the last sector, as the
// movie player does.
//
// Checked: every call moves on by a sector at least and never past the
// last; an assembled frame fits its room and holds its chunks. The picture,
// the room and the sectors are buffers of exactly their size, so a write
// or read past one is reported.
//
// Bound: at most 16 sectors (max_len), each assembled twice; a picture of
// at most 64 x 64 pixels, 16 macroblocks, decoded per frame. The program's
// pictures are 320 pixels wide, but the decode writes a frame's own size
// (never above the picture's), clipped the same way at any size.
#include "data/fmv_local.h"
#include "fuzz/fuzz_exact_buffer.h"
#include "fuzz/fuzz_seeds.h"
#include "tools/disc_builder/disc_mdec.h"
#include "tools/disc_builder/disc_sector.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

enum {
    kVideoMarker = 0x80010160,
    kUserOffset = kDiscSectorMode2UserOffset,
    kPayloadOffset = 32, // of the user data, after the chunk header
    kPictureStep = 16,
};

void Put16(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

void Put32(uint8_t *p, uint32_t v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

void Fail(const char *what)
{
    fprintf(stderr, "fmv_frame: %s\n", what);
    abort();
}

// One video sector: chunk of chunks of a frame of the given header size,
// carrying payload bytes of the bitstream from offset on.
void AddVideoSector(std::vector<uint8_t> &input, uint32_t chunk, uint32_t chunks, uint32_t width, uint32_t height,
                    const std::vector<uint8_t> &bitstream)
{
    uint8_t user[kDiscSectorUserBytes] = {};
    Put32(user, kVideoMarker);
    Put16(user + 4, chunk);
    Put16(user + 6, chunks);
    Put32(user + 8, 1);
    Put32(user + 12, chunks * kFmvChunkBytes);
    Put16(user + 16, width);
    Put16(user + 18, height);
    const size_t from = (size_t)chunk * kFmvChunkBytes;
    if (from < bitstream.size()) {
        const size_t n = bitstream.size() - from < kFmvChunkBytes ? bitstream.size() - from : kFmvChunkBytes;
        memcpy(user + kPayloadOffset, bitstream.data() + from, n);
    }
    uint8_t sector[kDiscSectorBytes];
    const DiscSubheader sub = {1, 0, (uint8_t)(kDiscSubmodeRealTime | kDiscSubmodeData), 0};
    DiscSectorMode2Form1(sector, (int32_t)(input.size() / kDiscSectorBytes), sub, user);
    input.insert(input.end(), sector, sector + kDiscSectorBytes);
}

// A whole frame: its chunks in order.
void AddFrame(std::vector<uint8_t> &input, uint32_t width, uint32_t height, const std::vector<uint8_t> &bitstream)
{
    const uint32_t chunks = (uint32_t)((bitstream.size() + kFmvChunkBytes - 1) / kFmvChunkBytes);
    for (uint32_t chunk = 0; chunk < chunks; chunk++) {
        AddVideoSector(input, chunk, chunks, width, height, bitstream);
    }
}

// An audio sector; a decoy carries the video marker and chunk 0 of 1.
void AddAudioSector(std::vector<uint8_t> &input, bool decoy)
{
    uint8_t user[kDiscSectorForm2Bytes] = {};
    if (decoy) {
        Put32(user, kVideoMarker);
        Put16(user + 6, 1);
        Put16(user + 16, 16);
        Put16(user + 18, 16);
    }
    uint8_t sector[kDiscSectorBytes];
    const DiscSubheader sub = {1, 0, (uint8_t)(kDiscSubmodeRealTime | kDiscSubmodeAudio), 0};
    DiscSectorMode2Form2(sector, (int32_t)(input.size() / kDiscSectorBytes), sub, user);
    input.insert(input.end(), sector, sector + kDiscSectorBytes);
}

// Gradients, with noise in blue (a frame of several chunks) when asked.
std::vector<uint8_t> Picture(int width, int height, int scale, bool noisy = false)
{
    std::vector<uint8_t> rgb((size_t)width * height * 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint8_t *p = &rgb[((size_t)y * width + x) * 3];
            p[0] = (uint8_t)(x * 255 / width);
            p[1] = (uint8_t)(y * 255 / height);
            p[2] = noisy ? (uint8_t)((x * 7919u ^ y * 104729u) * 2654435761u >> 24) : (uint8_t)((x ^ y) * 4);
        }
    }
    return DiscMdecEncode(rgb.data(), width, height, scale);
}

// Frame after frame to the last sector, as the movie player decodes; the
// frames decoded.
int32_t DecodeAll(uint8_t control, const uint8_t *sectors, uint64_t count)
{
    static FuzzExactBuffer s_bitstream;
    static FuzzExactBuffer s_codes;
    static FuzzExactBuffer s_pixels;
    FmvHost *host = &g_fmvHost;
    host->width = kPictureStep * (1 + (control & 3));
    host->height = kPictureStep * (1 + (control >> 2 & 3));
    host->sectors = (uint8_t *)sectors;
    host->sectorCount = count;
    host->sectorCursor = 0;
    host->bitstream = FuzzExactBufferUse(&s_bitstream, kFmvBitstreamBytes);
    host->codes = (uint16_t *)FuzzExactBufferUse(&s_codes, kFmvCodeBytes);
    host->pixels = FuzzExactBufferUse(&s_pixels, (size_t)host->width * host->height * 3);
    int32_t decoded = 0;
    while (host->sectorCursor < count) {
        const uint64_t before = host->sectorCursor;
        decoded += ZorvDecodeFmvFrame();
        if (host->sectorCursor <= before || host->sectorCursor > count) {
            Fail("the decode's cursor stood still or ran past the sectors");
        }
    }
    *host = FmvHost{};
    return decoded;
}

// The frames a seed decodes.
int32_t SeedFrames(const std::vector<uint8_t> &input)
{
    return DecodeAll(input[0], input.data() + 1, (input.size() - 1) / kFmvSectorBytes);
}

// Seeds: a 64 x 64 picture with a frame of one chunk, an audio sector and
// a fine frame of several chunks; a decoy audio sector and a partial frame
// dropped before a whole one with a header size short of its macroblocks;
// a frame larger than the picture before one that fits.
void MakeSeeds(FuzzSeedSink *sink)
{
    std::vector<uint8_t> input = {0x0F};
    AddFrame(input, 32, 32, Picture(32, 32, 16));
    AddAudioSector(input, false);
    AddFrame(input, 64, 48, Picture(64, 48, 1, true));
    FuzzSeedExpect(sink, SeedFrames(input) == 2, "the first seed's two frames do not decode");
    FuzzSeedAdd(sink, input);

    input = {0x3F};
    AddAudioSector(input, true);
    const std::vector<uint8_t> fine = Picture(64, 48, 1, true);
    FuzzSeedExpect(sink, fine.size() > kFmvChunkBytes, "the fine frame needs more than one chunk");
    AddVideoSector(input, 0, 3, 64, 48, fine);
    AddFrame(input, 56, 40, fine);
    FuzzSeedExpect(sink, SeedFrames(input) == 1, "the second seed's whole frame does not decode");
    FuzzSeedAdd(sink, input);

    input = {0xF4};
    AddFrame(input, 64, 64, Picture(64, 64, 40));
    AddFrame(input, 16, 32, Picture(16, 32, 4));
    FuzzSeedExpect(sink, SeedFrames(input) == 1, "the third seed's fitting frame does not decode");
    FuzzSeedAdd(sink, input);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 + kFmvSectorBytes) {
        return 0;
    }
    const uint8_t control = data[0];
    const uint64_t count = (size - 1) / kFmvSectorBytes;
    static FuzzExactBuffer s_sectors;
    uint8_t *sectors = FuzzExactBufferUse(&s_sectors, count * kFmvSectorBytes);
    memcpy(sectors, data + 1, count * kFmvSectorBytes);

    // The assembly alone into a small room.
    const uint64_t roomChunks = 1 + (control >> 4);
    const uint64_t room = roomChunks * kFmvChunkBytes + (control >> 4);
    static FuzzExactBuffer s_room;
    uint8_t *bitstream = FuzzExactBufferUse(&s_room, room);
    uint64_t cursor = 0;
    while (cursor < count) {
        const uint64_t before = cursor;
        FmvAssembledFrame frame = {};
        if (HostFmvAssembleStrFrame(sectors, count, &cursor, bitstream, room, &frame) &&
            (frame.size > room || frame.size < kFmvChunkBytes)) {
            Fail("an assembled frame outside its room");
        }
        if (cursor <= before || cursor > count) {
            Fail("the assembly's cursor stood still or ran past the sectors");
        }
    }

    DecodeAll(control, sectors, count);
    return 0;
}
