#include "bench/oval_bench_kit.h"

#include "data/track_pack.h"
#include "tesk/src/tesk/libgte.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <vector>

int BenchInstallRivalOval(void)
{
    static const TrackOvalBuilt s_built = TrackOvalBuild(TrackOvalRivalRaceSpec());
    static std::vector<uint8_t> s_pack;
    s_pack = s_built.pack.bytes;
    if (InstallTrackRuntimeAssetPack(s_pack.data(), s_pack.size(), 88, 1) != 1) {
        return 0;
    }
    InitGeom();
    SetGeomOffset(160, 120);
    SetGeomScreen(320);
    return 1;
}
