// What the builder puts on the disc for identification and the archive:
// SYSTEM.CNF variants, the stream table among its decoys, the movie file's
// sector headers, the archive index, and the hostile volume variants.
#include "tests/tools/disc_test_util.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

using disctest::Build;
using disctest::Bytes;
using disctest::Little16;
using disctest::Little32;

// Builds small discs with one builder option changed at a time and checks the bytes written
// against the manifest the builder returns. Each table-driven test builds into a fresh TempDir and
// reads back the loose files (kDiscOutputFiles), the raw data track (kDiscOutputRawBin), or both,
// the latter often through disctest::UserDataView so that sector N starts at N * 2048.
// SearchTables and WalkRoot scan the executable and the ISO9660 root on their own, so the checks
// do not depend on where the builder says it put things. The last two tests run the command-line
// tool as a child process and compare its printed manifest with the library's.
TEST(DiscContent, SystemCnfVariantsNameTheBootExecutableAndRegion)
{
    // One SYSTEM.CNF variant: contains must appear somewhere in the written file, and expectedBoot
    // and expectedRegion are what the manifest must report.
    struct Case {
        DiscBuilderSystemCnf kind;
        const char *bootName;
        bool executable;
        const char *contains; // in SYSTEM.CNF; nullptr: no file
        const char *expectedBoot;
        const char *expectedRegion;
    };
    // In the decoy row the later, unindented BOOT line wins over the indented SCPS one, and with
    // no BOOT line or no SYSTEM.CNF at all the boot name is still the executable's own. Regions
    // follow the name's first four letters here: SCES and SLES give PAL, SCUS and SLUS NTSC-U,
    // SLPS and SCPS NTSC-J, ABCD unknown. The overlong name and the missing executable both give
    // an empty boot name and an unknown region.
    const Case cases[] = {
        {kDiscSystemCnfStandard, "SCES_123.45", true, "BOOT = cdrom:\\SCES_123.45;1\r\n", "SCES_123.45", "PAL"},
        {kDiscSystemCnfLowerCase, "SCUS_941.23", true, "boot=cdrom:/scus_941.23;1\r\n", "scus_941.23", "NTSC-U"},
        {kDiscSystemCnfTabs, "SLPS_015.55", true, "BOOT\t=\tcdrom:\\SLPS_015.55;1\n", "SLPS_015.55", "NTSC-J"},
        {kDiscSystemCnfNoDevice, "ABCD_123.45", true, "BOOT = \\ABCD_123.45;1\r\n", "ABCD_123.45", "unknown"},
        {kDiscSystemCnfDecoyLines, "SLES_000.01", true, "\r\n  BOOT = cdrom:\\SCPS_777.77;1\r\nBOOT = cdrom:\\SLES_000.01;1\r\n",
         "SLES_000.01", "PAL"},
        {kDiscSystemCnfNoBoot, "SCPS_100.01", true, "TCB = 4", "SCPS_100.01", "NTSC-J"},
        {kDiscSystemCnfMissing, "SLUS_007.00", true, nullptr, "SLUS_007.00", "NTSC-U"},
        {kDiscSystemCnfStandard, "SCES_123.456789AB", true, "SCES_123.456789AB;1", "", "unknown"},
        {kDiscSystemCnfNoBoot, "SCES_123.45", false, "STACK", "", "unknown"},
    };
    for (const Case &c : cases) {
        // Two rows share a kind and two share a boot name, so the label joins both to tell
        // failures apart.
        SCOPED_TRACE(c.bootName + std::string(" variant ") + std::to_string((int)c.kind));
        zvtest::TempDir dir;
        DiscBuilderOptions options = disctest::SmallDisc();
        options.systemCnf = c.kind;
        options.bootName = c.bootName;
        options.bootExecutable = c.executable;
        DiscBuilderManifest m = Build(dir, options, kDiscOutputFiles);
        std::string cnf = m.filesDirectory + "/SYSTEM.CNF";
        // The manifest flag and the file on disk must both follow whether a SYSTEM.CNF is
        // expected.
        EXPECT_EQ(m.hasSystemCnf, c.contains != nullptr);
        EXPECT_EQ(zvtest::PathExists(cnf), c.contains != nullptr);
        if (c.contains != nullptr) {
            EXPECT_NE(zvtest::ReadFile(cnf).find(c.contains), std::string::npos) << zvtest::ReadFile(cnf);
        }
        EXPECT_EQ(m.hasBootExecutable, c.executable);
        // The executable is looked up under its upper-case name even in the lower-case variant,
        // where SYSTEM.CNF names scus_941.23 but the file is SCUS_941.23.
        std::string upper = c.bootName;
        for (char &ch : upper) {
            ch = (char)toupper((unsigned char)ch);
        }
        EXPECT_EQ(zvtest::PathExists(m.filesDirectory + "/" + upper), c.executable);
        EXPECT_EQ(m.bootName, c.expectedBoot);
        EXPECT_EQ(m.region, c.expectedRegion);
    }
}

// Offsets (any alignment) where the eleven starts appear as table rows, and
// the first 4-byte-aligned one whose frame counts all lie in 1..100,000.
struct TableSearch {
    // Counts every offset, aligned or not, where all eleven start words match.
    int sites = 0;
    // Stays -1 when no aligned site also has every frame count in range.
    int64_t firstValidAligned = -1;
};

// Slides an 88-byte window of eleven 8-byte rows (start, then frame count) over every byte offset
// of the executable. A site needs all eleven first words equal to the manifest's movieStarts in
// order; the row loop stops at the first mismatch, so frame counts matter only for sites that
// match.
TableSearch SearchTables(const std::string &exe, const DiscBuilderManifest &m)
{
    TableSearch result;
    // at + 88 <= size keeps all eleven rows inside the file; an executable shorter than 88 bytes
    // gives no sites.
    for (size_t at = 0; at + 88 <= exe.size(); at++) {
        bool starts = true;
        bool frames = true;
        for (int row = 0; row < 11 && starts; row++) {
            starts = Little32(Bytes(exe, at + (size_t)row * 8)) == m.movieStarts[row];
            uint32_t count = Little32(Bytes(exe, at + (size_t)row * 8 + 4));
            frames = frames && count >= 1 && count <= 100000;
        }
        if (starts) {
            result.sites++;
            // Only the earliest aligned site with sane counts is kept, so a later valid copy does
            // not replace it.
            if (frames && at % 4 == 0 && result.firstValidAligned < 0) {
                result.firstValidAligned = (int64_t)at;
            }
        }
    }
    return result;
}

TEST(DiscContent, StreamTableFollowsDecoysThatDoNotMatch)
{
    // offset is where the real table is placed, -1 for none; sites and firstValid are the counts
    // SearchTables must return.
    struct Case {
        const char *name;
        int32_t offset;
        uint32_t decoys;
        int sites;
        int64_t firstValid;
    };
    // With every decoy the table at 4096 is one of five sites but the only aligned one with counts
    // in 1..100,000. The lone unaligned copy is a site that never qualifies, and the later-match
    // decoy adds a second site that fails the aligned, in-range test.
    const Case cases[] = {
        {"every decoy", 4096, kDiscDecoyAll, 5, 4096},
        {"no decoys, inside the header", 100, 0, 1, 100},
        {"only an unaligned copy", -1, kDiscDecoyUnaligned, 1, -1},
        {"a later match only", 8192, kDiscDecoyLaterMatch, 2, 8192},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::TempDir dir;
        DiscBuilderOptions options = disctest::SmallDisc();
        options.streamTableOffset = c.offset;
        options.streamTableDecoys = c.decoys;
        DiscBuilderManifest m = Build(dir, options, kDiscOutputFiles);
        std::string exe = zvtest::ReadFile(m.filesDirectory + "/SCES_123.45");
        ASSERT_EQ(exe.size(), m.bootExecutable.size);
        // The executable keeps its "PS-X EXE" magic and fills whole 2048-byte sectors.
        EXPECT_EQ(exe.compare(0, 8, "PS-X EXE"), 0);
        EXPECT_EQ(exe.size() % 2048, 0u);
        EXPECT_EQ(m.streamTableOffset, c.offset);
        // Row r lies at offset + 8r, so its frame count is the word at offset + 8r + 4; row 10's
        // ends at offset + 88.
        if (c.offset >= 0) {
            for (int row = 0; row < 11; row++) {
                EXPECT_EQ(Little32(Bytes(exe, (size_t)c.offset + row * 8 + 4)), m.movieFrames[row]);
            }
        }
        TableSearch search = SearchTables(exe, m);
        EXPECT_EQ(search.sites, c.sites);
        EXPECT_EQ(search.firstValidAligned, c.firstValid);
    }

    // An offset of 2100 lands on the decoys the builder places, so DiscBuilderWrite must return 0;
    // standard error is captured while the refused build runs.
    zvtest::TempDir dir;
    DiscBuilderOptions overlapping = disctest::SmallDisc();
    overlapping.streamTableOffset = 2100;
    zvtest::StderrCapture stderrCapture;
    DiscBuilderManifest m;
    EXPECT_EQ(DiscBuilderWrite(&overlapping, dir.sub("disc").c_str(), &m), 0)
        << "a table over the decoys is refused";
}

TEST(DiscContent, MovieFileSectorsCarryTheHeadersOfTheirMovies)
{
    struct Case {
        const char *name;
        int movies;
        bool audioDecoy;
    };
    const Case cases[] = {{"eleven", 11, false}, {"ten", 10, false}, {"twelve", 12, false},
                          {"audio sectors with the video marker", 11, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::TempDir dir;
        DiscBuilderOptions options = disctest::SmallDisc();
        options.movieCount = c.movies;
        options.movieAudioDecoy = c.audioDecoy;
        DiscBuilderManifest m = Build(dir, options, kDiscOutputRawBin);
        ASSERT_EQ(m.movieCount, c.movies);
        EXPECT_EQ(m.movie.size, m.movieSectorCount * 2048);
        std::string raw = zvtest::ReadFile(m.rawBinPath);

        std::vector<uint32_t> starts;
        uint32_t previousFrame = 0;
        int audio = 0;
        // Walks every raw sector of the movie file in order: byte 15 is the mode, bytes 16..18 the
        // XA subheader's file, channel and submode.
        for (uint32_t i = 0; i < m.movieSectorCount; i++) {
            const uint8_t *sector = Bytes(raw, (size_t)(m.movie.start + i) * kDiscSectorBytes);
            ASSERT_EQ(sector[15], 2);
            EXPECT_EQ(sector[16], m.movieFile);
            EXPECT_EQ(sector[17], m.movieChannel);
            uint8_t submode = sector[18];
            // Audio sectors must be form 2, whose EDC covers the subheader and the 2324 bytes
            // after it (16 + 2332 = 2348). The four bytes at 24 equal the video marker only in the
            // decoy case, so the marker alone does not mark a sector as video.
            if (submode & kDiscSubmodeAudio) {
                audio++;
                EXPECT_TRUE(submode & kDiscSubmodeForm2);
                EXPECT_EQ(Little32(sector + 24) == 0x80010160u, c.audioDecoy);
                EXPECT_EQ(Little32(sector + 2348), DiscSectorEdc(sector + 16, 2332));
                continue;
            }
            // Every non-audio sector must carry the marker and a form 1 EDC over subheader plus
            // 2048 data bytes, stored at 16 + 2056 = 2072.
            ASSERT_EQ(Little32(sector + 24), 0x80010160u) << i;
            EXPECT_EQ(Little32(sector + 2072), DiscSectorEdc(sector + 16, 2056));
            uint16_t chunk = Little16(sector + 28);
            uint32_t frame = Little32(sector + 32);
            // A movie begins at the first video sector, or where chunk 0 arrives with a frame
            // number below the previous video sector's; frame 0 after frame 37 starts the next
            // movie. Audio sectors never touch previousFrame.
            if (starts.empty() || (chunk == 0 && frame < previousFrame)) {
                starts.push_back(i);
            }
            previousFrame = frame;
        }
        // Every case must interleave at least one audio sector.
        EXPECT_GT(audio, 0);
        ASSERT_EQ(starts.size(), (size_t)c.movies);
        // starts holds sector indices within the movie file, so movieStarts is compared in those
        // units.
        for (int movie = 0; movie < c.movies; movie++) {
            EXPECT_EQ(starts[(size_t)movie], m.movieStarts[movie]);
        }
    }
}

// The root directory's records in order, or the first problem a careful
// reader meets.
std::string WalkRoot(const std::string &view, std::vector<std::pair<std::string, uint32_t>> *records)
{
    // Reads the primary volume descriptor at sector 16 of the 2048-byte view and returns the first
    // rule it finds broken, in the order checked, or "ok"; records gathered before a failure stay
    // in *records.
    const uint8_t *pvd = Bytes(view, 16 * 2048);
    if (pvd[0] != 1 || memcmp(pvd + 1, "CD001", 5) != 0) {
        return "no descriptor";
    }
    // The root's own record sits at byte 156 of the descriptor; 34 bytes is the 33-byte fixed part
    // plus a one-byte name.
    const uint8_t *root = pvd + 156;
    if (root[0] < 34) {
        return "short root record";
    }
    // Extent sector at +2 and data length at +10, the little-endian halves of ISO9660's
    // both-endian fields.
    uint32_t start = Little32(root + 2);
    uint32_t length = Little32(root + 10);
    // Caps the root at 64 sectors, 131,072 bytes.
    if (length > 64 * 2048) {
        return "huge root";
    }
    // Records never cross a sector, so each sector is walked alone and a zero length byte ends its
    // records as padding.
    for (uint32_t done = 0; done < length; done += 2048) {
        const uint8_t *sector = Bytes(view, (size_t)(start + done / 2048) * 2048);
        // The last sector may be partly used: a 2100-byte root gives limits of 2048 then 52.
        uint32_t limit = std::min<uint32_t>(length - done, 2048);
        for (uint32_t at = 0; at < limit && sector[at] != 0;) {
            uint8_t bytes = sector[at];
            if (bytes < 34) {
                return "short record";
            }
            if (at + bytes > limit) {
                return "past sector";
            }
            // The name length at byte 32 must fit after the fixed part: a 34-byte record allows
            // one name byte.
            if (sector[at + 32] > bytes - 33) {
                return "name too long";
            }
            // Keeps each record's name, version suffix included, and its extent sector.
            records->emplace_back(std::string((const char *)sector + at + 33, sector[at + 32]),
                                  Little32(sector + at + 2));
            at += bytes;
        }
    }
    return "ok";
}

TEST(DiscContent, HostileVolumesBreakTheRuleTheirFlagNames)
{
    struct Case {
        uint32_t hostile;
        const char *problem;
    };
    const Case cases[] = {
        {0, "ok"},
        {kDiscIsoNoVolumeDescriptor, "no descriptor"},
        {kDiscIsoRecordPastSector, "past sector"},
        {kDiscIsoShortRecord, "short record"},
        {kDiscIsoNameTooLong, "name too long"},
        {kDiscIsoHugeRoot, "huge root"},
        {kDiscIsoShortRootRecord, "short root record"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.problem);
        zvtest::TempDir dir;
        DiscBuilderOptions options = disctest::SmallDisc();
        options.isoHostile = c.hostile;
        DiscBuilderManifest m = Build(dir, options, kDiscOutputRawBin);
        // WalkRoot reads sectors at index * 2048, so the raw track is turned into its 2048-byte
        // user data first.
        std::string view = disctest::UserDataView(zvtest::ReadFile(m.rawBinPath), m.userDataOffset);
        std::vector<std::pair<std::string, uint32_t>> records;
        EXPECT_EQ(WalkRoot(view, &records), c.problem);
        if (c.hostile == kDiscIsoRecordPastSector) {
            // The broken record comes before the files a reader looks for.
            for (const auto &record : records) {
                EXPECT_NE(record.first.compare(0, 4, "ZORV"), 0) << record.first;
            }
        }
    }
}

TEST(DiscContent, DecoyNamesAndBadArchiveValues)
{
    zvtest::TempDir dir;
    DiscBuilderOptions options = disctest::SmallDisc();
    options.decoyNames = true;
    // Points ZORV.BIN;1 past the data track and writes a bad start into archive index entry 3.
    options.archiveExtentPastEnd = true;
    options.archiveBadEntry = 3;
    DiscBuilderManifest m = Build(dir, options, kDiscOutputRawBin | kDiscOutputFiles);
    std::string view = disctest::UserDataView(zvtest::ReadFile(m.rawBinPath), m.userDataOffset);
    std::vector<std::pair<std::string, uint32_t>> records;
    ASSERT_EQ(WalkRoot(view, &records), "ok");
    std::vector<std::string> names;
    for (const auto &record : records) {
        names.push_back(record.first);
        // Only the ;1 copy is checked, since that is the record archiveExtentPastEnd moves past
        // the track's end.
        if (record.first == "ZORV.BIN;1") {
            EXPECT_GE(record.second, (uint32_t)m.dataTrackSectors) << "recorded past the track";
        }
    }
    // The one-byte names 0 and 1 are ISO9660's current and parent entries; the rest follow in
    // order, with version 2 of ZORV.BIN ahead of version 1 and ZORV.BINX after both.
    const std::vector<std::string> expected = {std::string(1, '\0'), std::string(1, '\1'), "SCES_123.45;1",
                                               "SYSTEM.CNF;1", "ZORV.BIN;2", "ZORV.BIN;1", "ZORV.BINX;1",
                                               "ZORV.STR;1"};
    EXPECT_EQ(names, expected);

    std::string archive = zvtest::ReadFile(m.archivePath);
    // Index entry 3 is the 8-byte row at 24; its start word and the manifest both hold the bad
    // value.
    EXPECT_EQ(Little32(Bytes(archive, 3 * 8)), (uint32_t)kDiscBuilderBadArchiveStart);
    EXPECT_EQ(m.archiveStarts[3], (uint32_t)kDiscBuilderBadArchiveStart);
    EXPECT_EQ(archive, view.substr((size_t)m.archive.start * 2048, m.archive.size))
        << "the data stay at the real extent";
}

TEST(DiscContent, CommandLineWritesWhatTheLibraryWrites)
{
    zvtest::TempDir dir;
    // --print-manifest sends the manifest to standard output, which must equal the manifest.txt
    // written beside the outputs.
    zvtest::ChildResult run = disctest::RunTool(
        ZV_DISC_BUILDER_PATH,
        {"--archive-placeholders", "--boot", "SLUS_000.01", "--archive-entries", "12", "--archive-sizes", "1:3000",
         "--audio", "40:directive:150", "--outputs", "cue,files", "--print-manifest", dir.sub("cli")},
        dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, zvtest::ReadFile(dir.sub("cli/manifest.txt")));
    // The SLUS boot name gives the NTSC-U region.
    EXPECT_NE(run.out.find("\nregion=NTSC-U\n"), std::string::npos);
    // Standard error says where each output went, one quoted path a line.
    EXPECT_EQ(run.err, "zorv-disc-builder: CUE sheet with one BIN: '" + dir.sub("cli/cue/Zorv Vekan (Test).cue") +
                           "'\nzorv-disc-builder: the disc's files: '" + dir.sub("cli/files") +
                           "'\nzorv-disc-builder: the true values: '" + dir.sub("cli/manifest.txt") + "'\n");

    // Only the boot name and audio track are set here, so the comparisons below hold only if
    // SmallDisc already carries the other flags' values.
    DiscBuilderOptions options = disctest::SmallDisc();
    options.bootName = "SLUS_000.01";
    options.audioTracks = {{40, kDiscPregapDirective, 150}};
    DiscBuilderManifest m = Build(dir, options, kDiscOutputCue | kDiscOutputFiles);
    EXPECT_EQ(zvtest::ReadFile(dir.sub("cli/cue/Zorv Vekan (Test).bin")), zvtest::ReadFile(m.binPath));
    EXPECT_EQ(run.out, DiscBuilderManifestText(&m)) << "same values, same relative paths";

    // An unknown mode is a usage error: exit status 2 and a usage message.
    zvtest::ChildResult bad = disctest::RunTool(ZV_DISC_BUILDER_PATH, {"--mode", "3", dir.sub("x")}, dir.path());
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("usage:"), std::string::npos);
}

// With the assets (the default, or --archive-assets) the manifest lists
// each disc course's road, one line a course: the rivals' oval of
// 2 x (8 + 64) = 144 points and a lap of two straights of 4000 and 128 arc
// segments of 2048 sin 2.8125 degrees = 100.49, rounded to 100: 20,800.
// With --archive-placeholders there are no course lines, and entry 7, the
// menu music, is placeholder bytes. With --archive-bad-race-entry the race
// load's entries are cut short.
TEST(DiscContent, ArchiveAssetsListEachCourseRoad)
{
    zvtest::TempDir dir;
    // A short disc: loose files only, no audio, one movie, manifest printed.
    const std::vector<std::string> small = {"--outputs", "files", "--no-audio", "--movies", "1", "--print-manifest"};
    std::vector<std::string> arguments = small;
    arguments.insert(arguments.end(), {"--archive-assets", dir.sub("assets")});
    zvtest::ChildResult assets = disctest::RunTool(ZV_DISC_BUILDER_PATH, arguments, dir.path());
    ASSERT_EQ(assets.status, 0) << assets.err;
    // Courses 0 through 3 each carry the computed road, and the check for course.4 bounds the list
    // at four.
    for (int course = 0; course < 4; course++) {
        const std::string line = "\ncourse." + std::to_string(course) + "=points 144 lap_length 20800\n";
        EXPECT_NE(assets.out.find(line), std::string::npos) << course;
    }
    EXPECT_EQ(assets.out.find("\ncourse.4="), std::string::npos);
    EXPECT_NE(assets.out.find("\narchive.88.kind=track-runtime-pack\n"), std::string::npos);
    EXPECT_NE(assets.out.find("\narchive.7.kind=music-select\n"), std::string::npos);

    arguments = small;
    // No archive flag: the whole printed manifest must equal the --archive-assets run.
    arguments.push_back(dir.sub("default"));
    zvtest::ChildResult byDefault = disctest::RunTool(ZV_DISC_BUILDER_PATH, arguments, dir.path());
    ASSERT_EQ(byDefault.status, 0) << byDefault.err;
    EXPECT_EQ(byDefault.out, assets.out) << "the same disc, its paths relative to its folder";

    arguments = small;
    arguments.insert(arguments.end(), {"--archive-placeholders", dir.sub("plain")});
    zvtest::ChildResult plain = disctest::RunTool(ZV_DISC_BUILDER_PATH, arguments, dir.path());
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find("\ncourse."), std::string::npos);
    EXPECT_NE(plain.out.find("\narchive.7.kind=placeholder\n"), std::string::npos);

    // --archive-bad-race-entry: every car's runtime pack (odd entries 11..73)
    // cut to 8 bytes, its car model (the even one before it) left whole.
    arguments = small;
    arguments.insert(arguments.end(), {"--archive-assets", "--archive-bad-race-entry", dir.sub("broken")});
    zvtest::ChildResult broken = disctest::RunTool(ZV_DISC_BUILDER_PATH, arguments, dir.path());
    ASSERT_EQ(broken.status, 0) << broken.err;
    // Spot-checks the first, a middle and the last of the odd entries 11..73.
    for (int entry : {11, 41, 73}) {
        const std::string prefix = "\narchive." + std::to_string(entry);
        EXPECT_NE(broken.out.find(prefix + ".kind=car-runtime\n"), std::string::npos) << entry;
        EXPECT_NE(broken.out.find(prefix + ".size=8\n"), std::string::npos) << entry;
        EXPECT_NE(assets.out.find(prefix + ".kind=car-runtime\n"), std::string::npos) << entry;
        EXPECT_EQ(assets.out.find(prefix + ".size=8\n"), std::string::npos) << entry;
        const std::string model = "\narchive." + std::to_string(entry - 1) + ".size=";
        const size_t at = broken.out.find(model);
        ASSERT_NE(at, std::string::npos) << entry;
        // Cuts the model's "\narchive.N.size=..." line up to its newline, skipping the leading
        // one, so the unbroken run must hold the same line.
        const std::string size = broken.out.substr(at, broken.out.find('\n', at + 1) - at);
        EXPECT_NE(assets.out.find(size + "\n"), std::string::npos) << "model " << entry - 1 << " unchanged";
    }
}

} // namespace
