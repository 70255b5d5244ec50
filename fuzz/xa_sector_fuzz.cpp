// XA streaming over arbitrary sectors (a movie file on a disc image): the
// first bytes choose the filter, mode and end sector; the rest are raw
// 2352-byte sectors (the last one padded with zeros) that a virtual disc
// serves. Each sector is also decoded on its own.
#include "fuzz/fuzz_seeds.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libcd_local.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tools/disc_builder/disc_adpcm.h"
#include "tools/disc_builder/disc_sector.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

namespace {

std::vector<uint8_t> s_disc;

int ReadSector(int32_t sector, uint8_t *buffer, void *user)
{
    (void)user;
    size_t at = (size_t)sector * kCdSectorBytes;
    if (sector < 0 || at + kCdSectorBytes > s_disc.size()) {
        return 0;
    }
    memcpy(buffer, s_disc.data() + at, kCdSectorBytes);
    return kCdSectorBytes;
}

// A run of real-time XA sectors of a saw tone behind the five header bytes;
// the last sector ends the file.
std::vector<uint8_t> XaSeed(const uint8_t header[5], int32_t sectors, uint8_t file, uint8_t channel, uint8_t coding)
{
    std::vector<uint8_t> seed(header, header + 5);
    const int stereo = coding & kDiscXaCodingStereo;
    const int filters[8] = {0, 1, 2, 3, 0, 1, 2, 3};
    DiscAdpcmHistory history[2] = {};
    std::vector<int16_t> samples(kDiscXaMonoSamples);
    uint8_t groups[kDiscXaGroups * kDiscXaGroupBytes];
    uint8_t sector[kDiscSectorBytes];
    for (int32_t s = 0; s < sectors; s++) {
        for (size_t i = 0; i < samples.size(); i++) {
            samples[i] = (int16_t)((int32_t)((i + (size_t)s * samples.size()) % 100) * 400 - 20000);
        }
        DiscXaEncodeGroups(samples.data(), stereo, filters, history, groups);
        const uint8_t submode = (uint8_t)(kDiscXaSubmodeAudio | (s + 1 == sectors ? kDiscSubmodeEndOfFile : 0));
        DiscXaSector(sector, s, file, channel, submode, coding, groups);
        seed.insert(seed.end(), sector, sector + kDiscSectorBytes);
    }
    return seed;
}

// Seeds: stereo at 37.8 kHz behind a filter on its own file and channel,
// mono at 18.9 kHz with no filter and the mix muted, and stereo at 18.9 kHz
// stopped at an end sector.
void MakeSeeds(FuzzSeedSink *sink)
{
    static const uint8_t kFiltered[5] = {1, 2, 0x80, 0x80, 0x80};
    static const uint8_t kMuted[5] = {0, 0, 0x40, 0x40, 0x21};
    static const uint8_t kEnding[5] = {0, 0, 0x20, 2, 0x80};
    FuzzSeedAdd(sink, XaSeed(kFiltered, 3, 1, 2, kDiscXaCodingStereo));
    FuzzSeedAdd(sink, XaSeed(kMuted, 2, 0, 0, kDiscXaCoding18900));
    FuzzSeedAdd(sink, XaSeed(kEnding, 3, 0, 0, kDiscXaCodingStereo | kDiscXaCoding18900));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        tesk_logLevel = kTeskLogError + 1;
        Tesk_AudioSetOfflineForTests(1);
        return true;
    }();
    (void)ready;
    enum { kHeader = 5 };
    if (size < kHeader) {
        return 0;
    }
    const size_t sectors = (size - kHeader + kCdSectorBytes - 1) / kCdSectorBytes;
    if (sectors == 0) {
        return 0;
    }
    s_disc.assign(sectors * kCdSectorBytes, 0);
    memcpy(s_disc.data(), data + kHeader, size - kHeader);

    for (size_t s = 0; s < sectors; s++) {
        CdXaState xa = {};
        CdXaDecodeSector(s_disc.data() + s * kCdSectorBytes, &xa);
    }

    Tesk_CdResetForTests();
    const CdSectorBackendTrack track = {0, (int32_t)sectors, 0, (int32_t)(data[4] & 1)};
    if (Tesk_CdSetSectorBackend(&track, 1, (int32_t)sectors, ReadSector, nullptr) != 0) {
        return 0;
    }
    if (data[2] & 0x80) {
        uint8_t filter[2] = {data[0], data[1]};
        CdControl(CdlSetfilter, filter, nullptr);
    }
    uint8_t mode = (uint8_t)(CdlModeRT | (data[2] & CdlModeDA));
    CdControl(CdlSetmode, &mode, nullptr);
    if (data[2] & 0x40) {
        CdControl(CdlMute, nullptr, nullptr);
    }
    CdAttenuation mix = {data[3], (uint8_t)(data[3] >> 1), data[4], (uint8_t)(data[4] >> 2)};
    CdMix(&mix);
    Tesk_CdSetXaEndSector((data[2] & 0x20) ? (int32_t)(data[3] % (sectors + 1)) : -1);
    CdPos pos = {};
    CdIntToPos(0, &pos);
    CdControl(CdlReadN, &pos.minute, nullptr);
    int16_t out[4096 * 2];
    for (int pull = 0; pull < 6; pull++) {
        if (Tesk_CdPullSamples(out, 4096) == 0) {
            break;
        }
    }
    Tesk_CdResetForTests();
    return 0;
}
