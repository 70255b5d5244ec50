// The GP0 and GP1 decoders over arbitrary word streams, behind a backend
// that reads every word and pixel it is handed. The first byte picks the
// path: the replay entry (decoded directly), the GP0 queue (written word by
// word, then executed) or the GP1 decoder (word by word).
#include "fuzz/fuzz_seeds.h"
#include "fuzz/gpu_seed_kit.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/tesk_log.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

static int QuietPrintf(const char *, ...)
{
    return 0;
}

static void AddWords(FuzzSeedSink *sink, uint8_t path, const std::vector<uint32_t> &words)
{
    std::vector<uint8_t> seed(1 + words.size() * 4);
    seed[0] = path;
    memcpy(seed.data() + 1, words.data(), words.size() * 4);
    FuzzSeedAdd(sink, seed);
}

// Seeds: the drawing environment, a fill, an image load and every kind of
// primitive through the replay entry and the queue, and the display set-up
// through GP1 (reset, enable, transfer mode, start, ranges, mode, a query).
static void MakeSeeds(FuzzSeedSink *sink)
{
    const std::vector<uint32_t> commands = GpuSeedCommands();
    AddWords(sink, 0, commands);
    AddWords(sink, 1, commands);
    AddWords(sink, 2, {0x00000000u, 0x03000000u, 0x04000002u, 0x05000000u | (240u << 10), 0x06C60260u,
                       0x07042018u, 0x08000001u, 0x10000007u});
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        GPU_printf = QuietPrintf;
        tesk_logLevel = kTeskLogError + 1;
        ResetGraph(0);
        return true;
    }();
    (void)ready;
    if (size < 1) {
        return 0;
    }
    const uint8_t path = data[0] % 3;
    std::vector<uint32_t> words((size - 1) / 4);
    if (!words.empty()) {
        memcpy(words.data(), data + 1, words.size() * sizeof(uint32_t));
    }
    switch (path) {
    case 0:
        Tesk_GpuReplayBegin();
        Tesk_GpuReplayPacket(words.data(), (int)words.size());
        Tesk_GpuReplayEnd();
        break;
    case 1:
        for (uint32_t word : words) {
            Tesk_GpuWriteGP0(word);
        }
        DrawSync(0);
        break;
    default:
        for (uint32_t word : words) {
            Tesk_GpuDisplayCommand(word);
        }
        break;
    }
    return 0;
}
