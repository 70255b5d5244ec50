// Stand-in for the track runtime pack's installer until it lands: the
// asset number and the header's eleven increasing offsets are checked, the
// pack is recorded as the installed track, and nothing of it is installed.
#include "data/asset_loader_local.h"

#include "data/le_read.h"
#include "render/track_asset_identity.h"

int InstallTrackRuntimeAssetPack(uint8_t *pack, uint64_t size, int32_t asset, int32_t cameraSet)
{
    (void)cameraSet;
    if (pack == nullptr || asset < 88 || asset > 198 || asset % 2 != 0 || size < 44 || size > 0x7FFFFFFF) {
        return 0;
    }
    uint64_t previous = 43;
    for (int i = 0; i < 11; i++) {
        const uint64_t offset = LeRead32(pack + 4 * i);
        if (offset <= previous || offset >= size) {
            return 0;
        }
        previous = offset;
    }
    TrackAssetIdentitySet(asset);
    return 1;
}
