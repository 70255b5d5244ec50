#include "tests/game/cd_double/cd_double.h"

#include "data/host_disc.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libsnd.h"

#include <string.h>

namespace cddouble {

Double g_double;

void Reset(void)
{
    // Brings back the member defaults (status 2, 17 tracks) and empties the logs, so no test sees
    // another's calls.
    g_double = Double{};
}

} // namespace cddouble

using cddouble::g_double;

int32_t g_SceneId;

static uint8_t Bcd(int value)
{
    return (uint8_t)(((value / 10) << 4) | (value % 10));
}

static int FromBcd(uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0F);
}

CdPos *CdIntToPos(int i, CdPos *p)
{
    // The 150-sector lead-in is added before splitting into BCD: for example, 13350 becomes 13500,
    // which is 03:00:00.
    const int n = i + 150;
    p->minute = Bcd(n / 4500);
    p->second = Bcd(n / 75 % 60);
    p->sector = Bcd(n % 75);
    return p;
}

int CdPosToInt(const CdPos *p)
{
    // Undoes CdIntToPos, so a seek is logged as the same integer sector the caller converted.
    return (FromBcd(p->minute) * 60 + FromBcd(p->second)) * 75 + FromBcd(p->sector) - 150;
}

int CdControl(uint8_t com, uint8_t *param, uint8_t *result)
{
    std::string call = "CdControl(" + std::to_string(com);
    if (param != nullptr && com == CdlSeekP) {
        call += "," + std::to_string(CdPosToInt((const CdPos *)param));
    }
    call += ")";
    // A refusal uses up one count and is logged with "=0" so the retry on the next frame shows up
    // as a separate call.
    if (g_double.refuseControls > 0) {
        g_double.refuseControls--;
        g_double.calls.push_back(call + "=0");
        return 0;
    }
    if (com == CdlGetlocP && result != nullptr) {
        const uint8_t bytes[8] = {0x03, 0x01, 0x01, 0x02, 0x03, 0x01, 0x04, 0x05};
        memcpy(result, bytes, sizeof(bytes));
    }
    g_double.calls.push_back(call);
    return 1;
}

int CdSync(int mode, uint8_t *result)
{
    (void)result;
    g_double.syncModes.push_back(mode);
    int status = g_double.statusAfter;
    // Queued statuses are used oldest first; once the queue is empty, every later call answers
    // statusAfter.
    if (!g_double.statuses.empty()) {
        status = g_double.statuses.front();
        g_double.statuses.erase(g_double.statuses.begin());
    }
    g_double.calls.push_back("CdSync=" + std::to_string(status));
    return status;
}

// Every one of the 100 entries is written, as the library may: track k
// starts at k minutes.
int CdGetToc(CdPos *toc)
{
    for (int i = 0; i < kCdTocEntries; i++) {
        toc[i] = CdPos{Bcd(i % 100), 0, 0, 0xEE};
    }
    g_double.calls.push_back("CdGetToc");
    return g_double.tocCount;
}

int CdMix(CdAttenuation *vol)
{
    (void)vol;
    return 1;
}

int32_t Tesk_CdGetTrackSector(int track)
{
    // Track k starts at k:00:00, so 3 gives 13350; tracks outside 1..tocCount give -1.
    return track >= 1 && track <= g_double.tocCount ? track * 4500 - 150 : -1;
}

int Tesk_CdAudioPlaying(void)
{
    return g_double.playing;
}

int Tesk_CdAudioEnded(void)
{
    return g_double.ended;
}

void SsSetSerialVol(int16_t input, int16_t left, int16_t right)
{
    (void)input;
    (void)left;
    (void)right;
}

CdFile *DsSearchFile(CdFile *file, const char *name)
{
    g_double.calls.push_back(std::string("DsSearchFile(") + name + ")");
    const char *digits = strstr(name, "\\DA");
    // Reads the two digits after "\DA", so "\CDDA\DA10TRNC.DA;1" gives track 10.
    const int track = digits != nullptr ? (digits[3] - '0') * 10 + (digits[4] - '0') : -1;
    if (track < 2 || track > g_double.lastSearchTrack) {
        return nullptr;
    }
    CdIntToPos(Tesk_CdGetTrackSector(track), &file->pos);
    return file;
}
