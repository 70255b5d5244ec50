// The front end's containers on arbitrary bytes or edits of the builder's
// ('M' music select, 'C' car select, 'O' option screen, 'V' race voice,
// each followed by raw bytes or an edit input). Every block an open
// answers lies inside the container, and the team logo is composed from the
// car-select container's sample block: the first and last samples and a
// pair the input picks.
#include "data/asset_containers.h"
#include "fuzz/asset_fuzz_kit.h"
#include "game/menu/team_logo.h"
#include "tools/asset_builder/asset_builder.h"

static void ContainerFuzzInside(const AssetSpan &span, const std::vector<uint8_t> &bytes)
{
    if (span.bytes < bytes.data() || span.size > bytes.size() ||
        (size_t)(span.bytes - bytes.data()) > bytes.size() - span.size) {
        abort();
    }
}

// Seeds: the builder's four containers, as they are and as edit inputs.
static void MakeSeeds(FuzzSeedSink *sink)
{
    AssetFuzzSeeds(sink, "M", AssetBuildMusicSelectPack());
    AssetFuzzSeeds(sink, "C", AssetBuildCarSelectContainer());
    AssetFuzzSeeds(sink, "O", AssetBuildOptionScreenContainer());
    AssetFuzzSeeds(sink, "V", AssetBuildRaceVoiceContainer());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const AssetBytes s_music = AssetBuildMusicSelectPack();
    static const AssetBytes s_carSelect = AssetBuildCarSelectContainer();
    static const AssetBytes s_option = AssetBuildOptionScreenContainer();
    static const AssetBytes s_voice = AssetBuildRaceVoiceContainer();
    if (size == 0) {
        return 0;
    }
    const uint8_t kind = data[0];
    const AssetBytes &base = kind == 'C' ? s_carSelect : kind == 'O' ? s_option : kind == 'V' ? s_voice : s_music;
    std::vector<uint8_t> bytes = AssetFuzzInput(data + 1, size - 1, base);
    if (kind == 'C') {
        CarSelectContainer view;
        if (CarSelectContainerOpen(bytes.data(), bytes.size(), &view)) {
            ContainerFuzzInside(view.modelBank, bytes);
            ContainerFuzzInside(view.teamLogoSamples, bytes);
            ContainerFuzzInside(view.courseModels, bytes);
            ContainerFuzzInside(view.image, bytes);
            g_TeamLogoSampleData = view.teamLogoSamples.bytes;
            const int32_t picked = (int32_t)(bytes.size() % 23) - 1; // -1..21: outside too
            ComposeSampleTeamLogo(nullptr, 0, 0);
            ComposeSampleTeamLogo(nullptr, kTeamLogoSampleCount - 1, kTeamLogoSampleCount - 1);
            ComposeSampleTeamLogo(nullptr, picked, kTeamLogoSampleCount - 1 - picked);
            g_TeamLogoSampleData = nullptr;
        }
    } else if (kind == 'O') {
        OptionScreenContainer view;
        if (OptionScreenContainerOpen(bytes.data(), bytes.size(), &view)) {
            ContainerFuzzInside(view.modelBank, bytes);
            ContainerFuzzInside(view.image, bytes);
        }
    } else if (kind == 'V') {
        RaceVoiceContainer view;
        if (RaceVoiceContainerOpen(bytes.data(), bytes.size(), &view)) {
            ContainerFuzzInside(view.header, bytes);
            ContainerFuzzInside(view.body, bytes);
        }
    } else {
        MusicSelectPack view;
        if (MusicSelectPackOpen(bytes.data(), bytes.size(), &view)) {
            ContainerFuzzInside(view.block, bytes);
            ContainerFuzzInside(view.block2, bytes);
            ContainerFuzzInside(view.subBlock, bytes);
        }
    }
    return 0;
}
