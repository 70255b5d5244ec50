// The test-disc builder's archive filled with assets of the builder.
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/track_oval_builder.h"
#include "tools/disc_builder/disc_builder.h"

#include <string.h>

// Pushes one asset per index entry in entry order, so an asset's position in archiveAssets is its
// archive number; clearing first makes a second call replace, not append.
void AssetBuilderFillDiscArchive(DiscBuilderOptions *options)
{
    options->archiveAssets.clear();
    for (int32_t number = 0; number < kDiscBuilderArchiveIndexEntries; number++) {
        DiscBuilderArchiveAsset asset;
        const char *kind = AssetArchiveEntryKind(number);
        // Placeholder entries keep the asset's default kind and bytes.
        if (strcmp(kind, "placeholder") != 0) {
            asset.kind = kind;
            asset.bytes = AssetBuildArchiveEntry(number);
        }
        options->archiveAssets.push_back(std::move(asset));
    }
    options->courses.clear();
    // Courses 0 and 2 share one oval, 1 and 3 the other.
    for (int32_t course = 0; course < kAssetDiscCourses; course++) {
        const TrackOvalBuilt &oval = AssetCourseOval(course);
        options->courses.push_back({oval.pointCount, oval.lapLength});
    }
}

// Matches by kind rather than number, so it acts only after the fill has set kinds.
void AssetBuilderBreakRaceEntries(DiscBuilderOptions *options)
{
    for (size_t number = 0; number < options->archiveAssets.size(); number++) {
        DiscBuilderArchiveAsset &asset = options->archiveAssets[number];
        if (asset.kind == "car-runtime") {
            asset.bytes.assign(8, 0xEE);
        }
    }
}
