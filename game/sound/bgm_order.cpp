/*
 * Picks the race music and maps list entries to CD tracks. A shuffle bag of track indices, its
 * read position and the selectable count are shared as globals. ShuffleBgmOrder fills the bag,
 * AdvanceBgmShuffleBag steps through it and refills it past the end, and ChooseRoundBgm reads a
 * fixed selection or the bag's next entry without changing the globals.
 */
#include "game/sound/bgm_order.h"

#include "game/math/game_math.h"

enum { kBgmLastEntry = kBgmTrackMax - 1 };

int32_t g_BgmSelection;
int32_t g_BgmTrackCount = kBgmTrackCountStart;
uint8_t g_BgmShuffleOrder[kBgmTrackMax];
int32_t g_BgmShuffleIndex;
int32_t g_BgmTrack;

int32_t BgmCdTrack(int32_t entry)
{
    if (entry < 0 || entry > kBgmLastEntry) {
        return kBgmFirstCdTrack;
    }
    // For example, entry 0 plays track 3, entry 8 plays 11, and entry 9 plays 17.
    return entry == kBgmLastEntry ? kBgmLastEntryCdTrack : entry + kBgmFirstCdTrack;
}

int32_t WrapBgmTrackIndex(int32_t index, int32_t count)
{
    if (count <= 0) {
        return 0;
    }
    // C's % keeps the sign of index, so -1 % 9 is -1, which is corrected to 8.
    const int32_t wrapped = index % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}

int32_t ClampBgmTrackCount(int32_t count)
{
    return count < 0 ? 0 : (count > kBgmTrackMax ? kBgmTrackMax : count);
}

int32_t BgmShuffleTrackAt(const uint8_t *bag, int32_t count, int32_t position)
{
    count = ClampBgmTrackCount(count);
    if (bag == nullptr || count < 1) {
        return 0;
    }
    const int32_t entry = bag[WrapBgmTrackIndex(position, count)];
    // An entry not below count gives track 0. This covers the free marker 255 and entries left
    // from a larger count.
    return entry < count ? entry : 0;
}

int32_t WrapRoundBgmSelection(int32_t selection, int32_t count)
{
    // There are count + 1 choices, with 0 meaning random. With 9 tracks, selection 10 wraps to 0
    // and -1 to 9.
    return WrapBgmTrackIndex(selection, ClampBgmTrackCount(count) + 1);
}

BgmChoice ChooseRoundBgm(int32_t selection, const uint8_t *bag, int32_t count, int32_t position)
{
    count = ClampBgmTrackCount(count);
    const int32_t entry = WrapRoundBgmSelection(selection, count);
    if (entry > 0) {
        // Selection 1 is list entry 0.
        return BgmChoice{entry - 1, position};
    }
    if (bag == nullptr || count == 0) {
        return BgmChoice{0, 0};
    }
    const int32_t at = WrapBgmTrackIndex(position, count);
    return BgmChoice{BgmShuffleTrackAt(bag, count, at), WrapBgmTrackIndex(at + 1, count)};
}

void ShuffleBgmOrder(void)
{
    const int32_t count = ClampBgmTrackCount(g_BgmTrackCount);
    g_BgmTrackCount = count;
    for (int32_t i = 0; i < count; i++) {
        // Every used position starts marked free, with 255, so the placement loop can find the
        // positions still open.
        g_BgmShuffleOrder[i] = kBgmShuffleFree;
    }
    // Track i goes to the drawn one among the positions still free.
    for (int32_t i = 0; i < count; i++) {
        // skip counts down over free positions only; at step i exactly count - i of them remain.
        int32_t skip = RandomIndex(count - i);
        for (int32_t position = 0; position < count; position++) {
            if (g_BgmShuffleOrder[position] != kBgmShuffleFree) {
                continue;
            }
            if (skip-- == 0) {
                g_BgmShuffleOrder[position] = (uint8_t)i;
                break;
            }
        }
    }
    g_BgmShuffleIndex = 0;
}

void RefillBgmShuffleBagAfter(int32_t played)
{
    ShuffleBgmOrder();
    const int32_t count = g_BgmTrackCount;
    // The last entry of the new bag swaps with the first. This keeps a refill from starting with
    // the track just heard.
    if (count > 1 && g_BgmShuffleOrder[0] == played) {
        g_BgmShuffleOrder[0] = g_BgmShuffleOrder[count - 1];
        g_BgmShuffleOrder[count - 1] = (uint8_t)played;
    }
}

void AdvanceBgmShuffleBag(int32_t played)
{
    const int32_t count = ClampBgmTrackCount(g_BgmTrackCount);
    g_BgmTrackCount = count;
    if (count == 0) {
        g_BgmShuffleIndex = 0;
        return;
    }
    // Wrapping first brings back into range an index left from a larger count. For example, with 9
    // tracks an index of 8 becomes 9 and triggers a refill.
    g_BgmShuffleIndex = WrapBgmTrackIndex(g_BgmShuffleIndex, count) + 1;
    if (g_BgmShuffleIndex < count) {
        return;
    }
    RefillBgmShuffleBagAfter(played);
}
