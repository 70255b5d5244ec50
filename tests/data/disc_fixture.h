// Builder discs for the disc tests: one shared disc written in every image
// form (built once per test program), discs built for one case, and the
// outside tools (chdman, sha256sum) run through the shell's PATH.
#pragma once

#include "data/host_disc.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libcd_cue.h"
#include "tests/data/menu_music_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/disc_builder/disc_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <utility>
#include <vector>

namespace zvtest {

struct DiscForm {
    std::string name;
    std::string path;
    bool chd;
};

// Every disc test starts and ends with no image open and the drive as at
// start. No audio device opens: the tests pull CD audio themselves.
class DiscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tesk_AudioSetOfflineForTests(1);
        HostCloseDiscImage();
        Tesk_CdResetForTests();
    }
    void TearDown() override
    {
        HostCloseDiscImage();
        Tesk_CdResetForTests();
        Tesk_AudioSetOfflineForTests(0);
    }
};

// chdman's codecs and a few hunk sizes (multiples of its 2448-byte unit).
inline std::vector<DiscBuilderChd> EveryChdKind(void)
{
    return {{"none", 0}, {"cdzl", 0}, {"cdlz", 0}, {"cdfl", 0}, {"cdzl", 2448}, {"cdlz", 4896}, {"none", 39168}};
}

inline bool BuildDisc(const DiscBuilderOptions &options, const std::string &directory,
                      DiscBuilderManifest *manifest)
{
    testing::internal::CaptureStderr();
    int built = DiscBuilderWrite(&options, directory.c_str(), manifest);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(built, 1) << messages;
    return built == 1;
}

// A CUE disc without CD audio holding the asset builder's archive, with
// edit applied to the options before it is written: built once per name
// for the test program.
inline const DiscBuilderManifest &EditedArchiveDisc(const std::string &name, void (*edit)(DiscBuilderOptions *))
{
    struct Built {
        std::unique_ptr<TempDir> directory;
        DiscBuilderManifest manifest;
    };
    static std::map<std::string, Built> s_discs;
    Built &built = s_discs[name];
    if (!built.directory) {
        built.directory = std::make_unique<TempDir>();
        DiscBuilderOptions options;
        options.outputs = kDiscOutputCue;
        options.audioTracks.clear();
        AssetBuilderFillDiscArchive(&options);
        edit(&options);
        BuildDisc(options, built.directory->sub("disc"), &built.manifest);
    }
    return built.manifest;
}

// The value of key in a manifest's text, "" when no line has it.
inline std::string ManifestValue(const std::string &text, const std::string &key)
{
    const std::string lines = "\n" + text;
    const std::string needle = "\n" + key + "=";
    const size_t at = lines.find(needle);
    if (at == std::string::npos) {
        return "";
    }
    const size_t start = at + needle.size();
    return lines.substr(start, lines.find('\n', start) - start);
}

// The default disc in every form, with a CHD of every kind.
inline const DiscBuilderManifest &SharedDisc(void)
{
    static std::unique_ptr<TempDir> s_directory;
    static DiscBuilderManifest s_manifest;
    if (!s_directory) {
        s_directory = std::make_unique<TempDir>();
        DiscBuilderOptions options;
        options.chds = EveryChdKind();
        WithMenuMusic(&options);
        BuildDisc(options, s_directory->sub("disc"), &s_manifest);
    }
    return s_manifest;
}

inline std::vector<DiscForm> DiscForms(const DiscBuilderManifest &manifest)
{
    std::vector<DiscForm> forms = {{"CUE", manifest.cuePath, false},
                                   {"multi-BIN CUE", manifest.multiCuePath, false},
                                   {"raw BIN", manifest.rawBinPath, false}};
    for (const std::string &chd : manifest.chdPaths) {
        forms.push_back({"CHD " + chd.substr(chd.rfind('(')), chd, true});
    }
    return forms;
}

// Runs a program found on PATH, with the arguments as they are.
inline ChildResult RunTool(const std::string &tool, const std::vector<std::string> &arguments,
                           const std::string &directory = "/")
{
    std::vector<std::string> shell = {"-c", "exec " + tool + " \"$@\"", "sh"};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    const char *path = getenv("PATH");
    return RunChild("/bin/sh", shell, {std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin")},
                    directory);
}

// Every sector of a CHD as chdman extractcd writes it, lined up with the
// sector numbers of the image open now (opened from the same CHD).
struct ChdmanImage {
    std::vector<int32_t> sectors; // our absolute sector numbers, in the extracted BIN's order
    std::string bytes;            // 2352 bytes each; CD audio in the CHD's big-endian order
    std::string extractedBin;     // the BIN as chdman wrote it

    const char *expected(size_t index) const { return bytes.data() + index * kCdSectorBytes; }
};

inline void ChdmanExtract(const std::string &chd, ChdmanImage *image)
{
    TempDir out;
    ChildResult extracted =
        RunTool("chdman", {"extractcd", "-i", chd, "-o", out.sub("x.cue"), "-ob", out.sub("x.bin"), "-f"});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    CdCueSheet sheet;
    ASSERT_EQ(Tesk_CdParseCue(out.sub("x.cue").c_str(), &sheet), 0);
    image->extractedBin = ReadFile(out.sub("x.bin"));
    image->sectors.clear();
    image->bytes.clear();
    for (int32_t t = 0; t < sheet.trackCount; t++) {
        const CdTrackRecord &track = sheet.tracks[t];
        const int32_t start = Tesk_CdGetTrackSector(t + 1);
        ASSERT_GE(start, 0) << "track " << t + 1 << " is not on the open disc";
        for (int32_t k = 0; k < track.end - track.start; k++) {
            size_t at = (size_t)(track.fileSector + k) * kCdSectorBytes;
            ASSERT_LE(at + kCdSectorBytes, image->extractedBin.size());
            std::string sector = image->extractedBin.substr(at, kCdSectorBytes);
            if (track.type == kCdTrackAudio) {
                for (size_t i = 0; i < sector.size(); i += 2) {
                    std::swap(sector[i], sector[i + 1]); // CHD stores CD audio big-endian
                }
            }
            image->sectors.push_back(start + k);
            image->bytes += sector;
        }
    }
}

} // namespace zvtest
