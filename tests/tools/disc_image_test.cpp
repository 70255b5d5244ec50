// Built images against real tools: the data track's ISO9660 volume through
// xorriso and osirrox, the CUE sheets through chdman's reader, and CHD
// images through chdman verify and extractcd.
#include "tests/tools/disc_test_util.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <set>
#include <sstream>

namespace {

using disctest::Bytes;
using disctest::RunTool;

// Each test builds a small disc with disctest::Build or DiscBuilderWrite, then hands the output to
// an outside program and compares what that program reports or extracts with the builder's
// manifest and loose files. CueStarts turns a CUE sheet's INDEX 01 times into absolute sectors,
// and ChdTracks parses chdman's per-track metadata lines, so both sheets and the CHD can be
// checked against each manifest track. The tool paths are fixed, so these tests need xorriso,
// osirrox and chdman at exactly those locations.
const char kXorriso[] = "/usr/bin/xorriso";
const char kOsirrox[] = "/usr/bin/osirrox";
const char kChdman[] = "/usr/bin/chdman";

TEST(DiscImage, DataTrackVolumeIsReadByXorrisoAndExtractsIdentically)
{
    struct Case {
        const char *name;
        int mode;
        int extraRootFiles;
        size_t expectedFiles;
    };
    // The third case adds 120 root files so the root directory needs several sectors; expected
    // counts are the four built files plus the extras.
    const Case cases[] = {
        {"mode 2", 2, 0, 4},
        {"mode 1", 1, 0, 4},
        {"root over three sectors", 2, 120, 124},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::TempDir dir;
        DiscBuilderOptions options = disctest::SmallDisc();
        options.dataMode = c.mode;
        options.extraRootFiles = c.extraRootFiles;
        // Without audio tracks the raw bin holds only the data track, which the size assertion
        // below relies on.
        options.audioTracks.clear();
        DiscBuilderManifest manifest = disctest::Build(dir, options, kDiscOutputRawBin | kDiscOutputFiles);

        std::string raw = zvtest::ReadFile(manifest.rawBinPath);
        ASSERT_EQ(raw.size(), (size_t)manifest.dataTrackSectors * kDiscSectorBytes);
        std::string view = disctest::UserDataView(raw, manifest.userDataOffset);
        // The user-data view is a plain 2048-byte-sector ISO image that xorriso can open.
        zvtest::WriteFile(dir.sub("volume.iso"), view);
        // The root record's data length, at byte 10 of the record at 156 in the descriptor at
        // sector 16.
        uint32_t rootBytes = disctest::Little32(Bytes(view, 16 * 2048 + 156 + 10));
        EXPECT_EQ(rootBytes > 2048, c.extraRootFiles > 0);

        // -abort_on FAILURE makes xorriso exit nonzero on any failure, so a bad volume fails the
        // status check.
        zvtest::ChildResult listing =
            RunTool(kXorriso, {"-abort_on", "FAILURE", "-indev", dir.sub("volume.iso"), "-find",
                               "/", "-type", "f", "--"},
                    dir.path());
        ASSERT_EQ(listing.status, 0) << listing.err;
        std::set<std::string> listed;
        std::istringstream lines(listing.out);
        for (std::string line; std::getline(lines, line);) {
            // xorriso prints each file as a quoted path: "'/SYSTEM.CNF'" becomes SYSTEM.CNF once
            // the leading "'/" and trailing quote are cut.
            if (line.size() > 3 && line.compare(0, 2, "'/") == 0) {
                listed.insert(line.substr(2, line.size() - 3));
            }
        }
        const std::vector<std::string> entries = zvtest::FolderEntries(manifest.filesDirectory);
        const std::set<std::string> built(entries.begin(), entries.end());
        EXPECT_EQ(built.size(), c.expectedFiles);
        EXPECT_EQ(listed, built);

        zvtest::ChildResult extract =
            RunTool(kOsirrox, {"-indev", dir.sub("volume.iso"), "-extract", "/", dir.sub("out")},
                    dir.path());
        ASSERT_EQ(extract.status, 0) << extract.err;
        for (const std::string &name : built) {
            EXPECT_EQ(zvtest::ReadFile(dir.sub("out/" + name)),
                      zvtest::ReadFile(manifest.filesDirectory + "/" + name))
                << name;
        }

        // The archive's index as the manifest gives it.
        std::string archive = zvtest::ReadFile(dir.sub("out/ZORV.BIN"));
        ASSERT_EQ(archive.size(), manifest.archive.size);
        // Every index row is 8 bytes; rows past archiveEntryCount must be zero, and each used
        // extent, whose start is counted in 2048-byte units, must lie inside the archive: start 1
        // with size 3000 needs at least 5048 bytes.
        for (int e = 0; e < kDiscBuilderArchiveIndexEntries; e++) {
            uint32_t start = disctest::Little32(Bytes(archive, (size_t)e * 8));
            uint32_t size = disctest::Little32(Bytes(archive, (size_t)e * 8 + 4));
            EXPECT_EQ(start, e < manifest.archiveEntryCount ? manifest.archiveStarts[e] : 0u);
            EXPECT_EQ(size, e < manifest.archiveEntryCount ? manifest.archiveSizes[e] : 0u);
            if (e < manifest.archiveEntryCount) {
                EXPECT_LE((uint64_t)start * 2048 + size, archive.size());
            }
        }
    }
}

// Absolute INDEX 01 starts as a CUE reader sums them: the sizes of earlier
// files plus the INDEX 01 time in the track's file.
std::map<int, int32_t> CueStarts(const std::string &cuePath)
{
    std::map<int, int32_t> starts;
    // Keeps the trailing slash, since FILE names are taken relative to the sheet's folder.
    std::string folder = cuePath.substr(0, cuePath.rfind('/') + 1);
    std::istringstream lines(zvtest::ReadFile(cuePath));
    // base holds the sectors of every earlier FILE and fileSectors the current one's; it joins
    // base only when the next FILE line arrives.
    int32_t base = 0;
    int32_t fileSectors = 0;
    int track = 0;
    for (std::string line; std::getline(lines, line);) {
        char name[512];
        int minute = 0, second = 0, frame = 0;
        if (sscanf(line.c_str(), "FILE \"%511[^\"]\"", name) == 1) {
            base += fileSectors;
            fileSectors = (int32_t)(zvtest::ReadFile(folder + name).size() / kDiscSectorBytes);
        } else if (sscanf(line.c_str(), " TRACK %d", &track) == 1) {
        } else if (sscanf(line.c_str(), " INDEX 01 %d:%d:%d", &minute, &second, &frame) == 3) {
            // 75 frames a second, 4500 a minute: INDEX 01 00:02:00 in a second file after a
            // 1000-sector first gives 1000 + 150 = 1150.
            starts[track] = base + minute * 4500 + second * 75 + frame;
        }
    }
    return starts;
}

struct ChdTrack {
    std::string type;
    int frames = 0;
    int pregap = 0;
    // Set when chdman's PGTYPE starts with V, taken here as the pregap being stored in the image.
    bool pregapStored = false;
};

// chdman's reading of a CHD's track metadata.
std::map<int, ChdTrack> ChdTracks(const std::string &chdPath, const std::string &work)
{
    std::map<int, ChdTrack> tracks;
    zvtest::ChildResult info = RunTool(kChdman, {"info", "-v", "-i", chdPath}, work);
    EXPECT_EQ(info.status, 0) << info.err;
    std::istringstream lines(info.out);
    for (std::string line; std::getline(lines, line);) {
        int number = 0;
        char type[32], subtype[32], pgtype[32];
        ChdTrack track;
        // The parse starts at "TRACK:", so any text before it on the line is skipped; lines that
        // do not yield all six fields are dropped.
        size_t at = line.find("TRACK:");
        if (at != std::string::npos &&
            sscanf(line.c_str() + at, "TRACK:%d TYPE:%31s SUBTYPE:%31s FRAMES:%d PREGAP:%d PGTYPE:%31s",
                   &number, type, subtype, &track.frames, &track.pregap, pgtype) == 6) {
            track.type = type;
            track.pregapStored = pgtype[0] == 'V';
            tracks[number] = track;
        }
    }
    return tracks;
}

TEST(DiscImage, TracksSitWhereTheManifestAndBothCueSheetsSay)
{
    struct Case {
        const char *name;
        int mode;
        bool dataPregap;
        std::vector<DiscBuilderAudioTrack> audio;
    };
    const Case cases[] = {
        {"stored pregaps", 2, false, {{40, kDiscPregapStored, 150}, {30, kDiscPregapStored, 150}}},
        {"every pregap kind", 2, true,
         {{40, kDiscPregapDirective, 150}, {30, kDiscPregapNone, 0}, {20, kDiscPregapStored, 75}}},
        {"mode 1 alone", 1, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::TempDir dir;
        DiscBuilderOptions options = disctest::SmallDisc();
        options.dataMode = c.mode;
        options.dataPregapStored = c.dataPregap;
        options.audioTracks = c.audio;
        // One uncompressed CHD is made alongside the CUE outputs.
        options.chds = {DiscBuilderChd{"none", 0}};
        DiscBuilderManifest m =
            disctest::Build(dir, options, kDiscOutputCue | kDiscOutputCueMulti | kDiscOutputRawBin);
        ASSERT_EQ(m.tracks.size(), c.audio.size() + 1);
        ASSERT_EQ(m.chdPaths.size(), 1u);

        std::string bin = zvtest::ReadFile(m.binPath);
        std::string joined;
        for (const DiscBuilderTrack &t : m.tracks) {
            joined += zvtest::ReadFile(t.multiBinPath);
        }
        EXPECT_EQ(joined, bin) << "the per-track files join into the one BIN";
        // The raw bin is exactly the data track's span of the single BIN, starting at its
        // binOffset.
        EXPECT_EQ(zvtest::ReadFile(m.rawBinPath),
                  bin.substr(m.tracks[0].binOffset, (size_t)m.dataTrackSectors * kDiscSectorBytes));

        int32_t lba = -m.tracks[0].pregapSectors; // track 1's pregap lies before LBA 0
        for (const DiscBuilderTrack &t : m.tracks) {
            SCOPED_TRACE(t.number);
            // Each start is the previous end plus this track's pregap: a 1000-sector data track
            // followed by a 150-sector pregap puts the audio track at 1150.
            lba += t.pregapSectors;
            EXPECT_EQ(t.start, lba) << "starts count every pregap";
            lba = t.start + t.sectors;
            // Probes the first and last sector, and for a stored pregap its first sector, which
            // must already be written with that pregap's own sector number.
            std::vector<int32_t> probes = {t.start, t.start + t.sectors - 1};
            if (t.pregap == kDiscPregapStored) {
                probes.push_back(t.start - t.pregapSectors);
            }
            for (int32_t s : probes) {
                std::string sector = bin.substr(t.binOffset + (int64_t)(s - t.start) * kDiscSectorBytes,
                                                kDiscSectorBytes);
                uint8_t expected[kDiscSectorBytes] = {};
                // Audio sectors must match the generated pattern byte for byte; data sectors are
                // compared only on the 4-byte address and mode header at 12.
                if (t.audio) {
                    DiscSectorAudio(expected, s);
                    EXPECT_EQ(memcmp(sector.data(), expected, kDiscSectorBytes), 0) << s;
                } else {
                    DiscSectorHeader(expected, s, (uint8_t)m.dataMode);
                    EXPECT_EQ(memcmp(sector.data() + 12, expected + 12, 4), 0) << s;
                }
            }
            EXPECT_EQ(zvtest::ReadFile(t.multiBinPath).substr(t.multiBinOffset, kDiscSectorBytes),
                      bin.substr(t.binOffset, kDiscSectorBytes));
        }
        EXPECT_EQ(m.leadOut, lba);

        std::map<int, int32_t> single = CueStarts(m.cuePath);
        std::map<int, int32_t> multi = CueStarts(m.multiCuePath);
        std::map<int, ChdTrack> chd = ChdTracks(m.chdPaths[0], dir.path());
        for (const DiscBuilderTrack &t : m.tracks) {
            SCOPED_TRACE(t.number);
            EXPECT_EQ(single[t.number], t.cueStart);
            EXPECT_EQ(multi[t.number], t.cueMultiStart);
            // Single-sheet starts, counted in raw sectors, are exactly byte offsets into the BIN.
            EXPECT_EQ((uint64_t)t.cueStart * kDiscSectorBytes, t.binOffset);
            const ChdTrack &ct = chd[t.number];
            EXPECT_EQ(ct.type, t.audio ? "AUDIO" : (c.mode == 1 ? "MODE1_RAW" : "MODE2_RAW"));
            bool stored = t.pregap == kDiscPregapStored;
            // chdman counts a stored pregap among the track's frames; other pregaps add nothing.
            EXPECT_EQ(ct.frames, t.sectors + (stored ? t.pregapSectors : 0));
            EXPECT_EQ(ct.pregap, t.pregapSectors);
            // A stored pregap of zero sectors must not be reported as stored.
            EXPECT_EQ(ct.pregapStored, stored && t.pregapSectors > 0);
        }
    }
}

TEST(DiscImage, ChdImagesVerifyAndExtractToTheBuiltBin)
{
    struct Case {
        const char *codec;
        int hunkBytes;
        bool everyPregapKind;
    };
    // Hunk sizes are 1, 2, 8 and 4 times 2448 bytes.
    const Case cases[] = {
        {"none", 0, false},    {"cdzl", 2448, false},       {"cdlz", 4896, false},
        {"cdfl", 19584, false}, {"cdlz,cdzl,cdfl", 0, true}, {"cdzl", 9792, true},
    };
    zvtest::TempDir dir;
    std::string bins[2];
    std::string cues[2];
    // Both discs are built once and reused by every codec case.
    for (int variant = 0; variant < 2; variant++) {
        DiscBuilderOptions options = disctest::SmallDisc();
        options.outputs = kDiscOutputCue;
        if (variant == 1) {
            options.dataPregapStored = true;
            options.audioTracks = {{40, kDiscPregapDirective, 150}, {30, kDiscPregapStored, 75}};
        }
        DiscBuilderManifest m;
        // DiscBuilderWrite returns 1 on success.
        ASSERT_EQ(DiscBuilderWrite(&options, dir.sub("disc" + std::to_string(variant)).c_str(), &m), 1);
        bins[variant] = zvtest::ReadFile(m.binPath);
        cues[variant] = m.cuePath;
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " " + std::to_string(c.hunkBytes));
        int variant = c.everyPregapKind ? 1 : 0;
        std::string chd = dir.sub("image.chd");
        ASSERT_EQ(DiscBuilderWriteChd(cues[variant].c_str(), chd.c_str(), c.codec, c.hunkBytes), 1);

        zvtest::ChildResult verify = RunTool(kChdman, {"verify", "-i", chd}, dir.path());
        EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
        // "rror" catches both "Error" and "error" in chdman's output.
        EXPECT_EQ(verify.out.find("rror"), std::string::npos) << verify.out;
        if (c.hunkBytes != 0) {
            zvtest::ChildResult info = RunTool(kChdman, {"info", "-i", chd}, dir.path());
            char hunk[32];
            // chdman prints the hunk size with a thousands separator: 19584 becomes "19,584 bytes"
            // and 2448 "2,448 bytes".
            snprintf(hunk, sizeof hunk, "%d,%03d bytes", c.hunkBytes / 1000, c.hunkBytes % 1000);
            EXPECT_NE(info.out.find(hunk), std::string::npos) << info.out;
        }
        zvtest::ChildResult extract =
            RunTool(kChdman, {"extractcd", "-f", "-i", chd, "-o", dir.sub("out.cue"), "-ob",
                              dir.sub("out.bin")},
                    dir.path());
        ASSERT_EQ(extract.status, 0) << extract.err;
        // EXPECT_TRUE on == keeps gtest from printing two whole images when they differ.
        EXPECT_TRUE(zvtest::ReadFile(dir.sub("out.bin")) == bins[variant]);
    }
}

TEST(DiscImage, ChdmanFailureIsReportedAndLeavesNoImage)
{
    zvtest::TempDir dir;
    DiscBuilderManifest m = disctest::Build(dir, disctest::SmallDisc(), kDiscOutputCue);
    zvtest::StderrCapture stderrCapture;
    // An unknown codec, a missing sheet and a hunk size that is not a multiple of 2448 must each
    // return 0 and leave no image.
    EXPECT_EQ(DiscBuilderWriteChd(m.cuePath.c_str(), dir.sub("a.chd").c_str(), "nosuchcodec", 0), 0);
    EXPECT_EQ(DiscBuilderWriteChd(dir.sub("missing.cue").c_str(), dir.sub("b.chd").c_str(), "cdzl", 0), 0);
    EXPECT_EQ(DiscBuilderWriteChd(m.cuePath.c_str(), dir.sub("c.chd").c_str(), "cdzl", 1000), 0)
        << "a hunk that is not a multiple of 2448 bytes";
    EXPECT_FALSE(zvtest::PathExists(dir.sub("a.chd")));
    EXPECT_FALSE(zvtest::PathExists(dir.sub("b.chd")));
    EXPECT_FALSE(zvtest::PathExists(dir.sub("c.chd")));
}

} // namespace
