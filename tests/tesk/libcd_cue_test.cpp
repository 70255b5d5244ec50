// CUE sheets as the drive and the disc layer read them, and drive positions.
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libcd_cue.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using zvtest::TempDir;

// CdIntToPos adds the 150-sector offset before the disc start and writes BCD minute, second and
// sector. For example, 45150 + 150 = 45300 sectors, which is 10 minutes (45000), 4 seconds (300)
// and 0 sectors, written as {0x10, 0x04, 0x00}. Inputs below -150 clamp to 00:00:00, which reads
// back as -150. Positions past 99:59:74 clamp there, so the last case reads back 150 less than the
// sector it wrote.
TEST(CdPosition, SectorsAndBcdPositions)
{
    // Each row gives a sector, the three BCD bytes expected from it, and the sector CdPosToInt
    // gives for those bytes. The last two differ from the input only because of clamping.
    struct Case {
        int lba;
        CdPos pos; // what CdIntToPos writes
        int back;  // CdPosToInt of it
    } cases[] = {
        {0, {0x00, 0x02, 0x00, 0}, 0},
        {-150, {0x00, 0x00, 0x00, 0}, -150},
        {45150, {0x10, 0x04, 0x00, 0}, 45150},
        {4499 - 150, {0x00, 0x59, 0x74, 0}, 4349},
        {-151, {0x00, 0x00, 0x00, 0}, -150},                       // below the disc start
        {99 * 4500 + 59 * 75 + 74, {0x99, 0x59, 0x74, 0}, 449999 - 150}, // minutes stay BCD
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lba);
        // Sentinel bytes make any field the conversion leaves alone show up. The track byte must
        // keep 0x5A afterwards.
        CdPos pos = {0xAA, 0xAA, 0xAA, 0x5A};
        EXPECT_EQ(CdIntToPos(c.lba, &pos), &pos);
        EXPECT_EQ(pos.minute, c.pos.minute);
        EXPECT_EQ(pos.second, c.pos.second);
        EXPECT_EQ(pos.sector, c.pos.sector);
        EXPECT_EQ(pos.track, 0x5A) << "the track byte is never written";
        EXPECT_EQ(CdPosToInt(&pos), c.back);
    }
    // The name tables map a code to its text. Per these expectations, code 18 is a gap that reads
    // "?", 28 lies past the command table and reads "none", and interrupt 7 also reads "none".
    EXPECT_STREQ(CdComstr(CdlGetTD), "CdlGetTD");
    EXPECT_STREQ(CdComstr(18), "?");
    EXPECT_STREQ(CdComstr(28), "none");
    EXPECT_STREQ(CdIntstr(CdlDiskError), "DiskError");
    EXPECT_STREQ(CdIntstr(7), "none");
}

// start and end are absolute disc sectors with end exclusive, fileSector is the INDEX 01 offset
// inside the track's own file, and a null file expects an empty path.
struct ExpectedTrack {
    int number;
    int type;
    int start;
    int end;
    int fileSector;
    const char *file; // file name inside the sheet's folder; null for none
};

// result is the expected return of Tesk_CdParseCue. Cases with a nonzero result check only the
// return value and the log line.
struct CueCase {
    const char *name;
    std::vector<std::pair<std::string, int>> files; // name and size in bytes
    std::string sheet;
    int result;
    int trackCount;
    std::vector<ExpectedTrack> tracks; // valid records; every other one must be invalid
    const char *logs;                  // a log line that must appear, or null
};

// Raw sector size in bytes. File sizes below are built as multiples of it, sometimes plus a stray
// byte to test rounding.
constexpr int kSector = 2352;

TEST(CdCue, Sheets)
{
    // 600 characters plus ".bin" cannot be stored whole in a track path. The parser must fail the
    // sheet rather than keep a shortened name.
    const std::string longName(600, 'n');
    // Worked numbers: in the second case a.bin is 10 sectors plus 1 byte, which rounds up to 11.
    // Track 2's INDEX 01 at 00:00:10 is 10 sectors into b.bin, so it starts at 11 + 10 = 21 and
    // ends at 11 + 20 = 31. In the first case, INDEX 01 10:02:00 is 10×4500 + 2×75 = 45150, and
    // track 1 ends at track 2's INDEX 00 (45000). In the third case, track 1 runs to the end of
    // a.bin (12), not to the pregap at 10, because INDEX 01 lies in b.bin.
    const CueCase cases[] = {
        {"one file, a pregap before track 2",
         {{"game.bin", 46000 * kSector}},
         "FILE \"game.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    INDEX 00 10:00:00\n    INDEX 01 10:02:00\n",
         0, 2, {{1, kCdTrackMode2, 0, 45000, 0, "game.bin"}, {2, kCdTrackAudio, 45150, 46000, 45150, "game.bin"}},
         nullptr},
        {"one file per track: earlier sizes rounded up to sectors",
         {{"a.bin", 10 * kSector + 1}, {"b.bin", 20 * kSector}, {"c.bin", 5 * kSector}},
         "FILE a.bin BINARY\nTRACK 1 MODE1/2352\nINDEX 1 00:00:00\nFILE b.bin BINARY\nTRACK 2 AUDIO\n"
         "INDEX 0 00:00:00\nINDEX 1 00:00:10\nFILE c.bin BINARY\nTRACK 3 AUDIO\nINDEX 1 00:00:00\n",
         0, 3,
         {{1, kCdTrackMode1, 0, 11, 0, "a.bin"}, {2, kCdTrackAudio, 21, 31, 10, "b.bin"},
          {3, kCdTrackAudio, 31, 36, 0, "c.bin"}},
         nullptr},
        {"a pregap at the end of the previous file: INDEX 01 lies in the next",
         {{"a.bin", 12 * kSector}, {"b.bin", 8 * kSector}},
         "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:00:10\n"
         "FILE b.bin BINARY\nINDEX 01 00:00:00\n",
         0, 2, {{1, kCdTrackAudio, 0, 12, 0, "a.bin"}, {2, kCdTrackAudio, 12, 20, 0, "b.bin"}}, nullptr},
        {"keywords and types in any case",
         {{"x.bin", 100 * kSector}},
         "file \"x.bin\" binary\n\ttrack 01 mode2/2352\n\tindex 01 00:00:00\n", 0, 1,
         {{1, kCdTrackMode2, 0, 100, 0, "x.bin"}}, nullptr},
        {"out-of-range INDEX times are ignored",
         {{"x.bin", 100 * kSector}},
         "FILE x.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:05\nINDEX 01 00:60:00\nINDEX 01 00:00:75\n"
         "INDEX 01 00:00:01 junk\n",
         0, 1, {{1, kCdTrackAudio, 5, 100, 5, "x.bin"}}, "CUE INDEX ignored"},
        {"INDEX after an ignored TRACK leaves the earlier track alone",
         {{"x.bin", 100 * kSector}},
         "FILE x.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:05\nTRACK 100 AUDIO\nINDEX 01 00:00:50\n"
         "TRACK 02\nINDEX 01 00:00:60\n",
         0, 1, {{1, kCdTrackAudio, 5, 100, 5, "x.bin"}}, "Invalid track number: 100"},
        {"only track 3: the count is 3 with two invalid records",
         {{"x.bin", 10 * kSector}},
         "FILE x.bin BINARY\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n", 0, 3, {{3, kCdTrackAudio, 0, 10, 0, "x.bin"}},
         nullptr},
        {"a file name that does not fit is refused, not cut",
         {},
         "FILE \"" + longName + ".bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n", -1, 0, {},
         "CUE FILE line names no usable file"},
        {"an unterminated quote names nothing",
         {},
         "FILE \"x.bin BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n", -1, 0, {},
         "CUE FILE line names no usable file"},
        {"INDEX before any TRACK",
         {{"x.bin", 10 * kSector}},
         "FILE x.bin BINARY\nINDEX 01 00:00:00\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", 0, 1,
         {{1, kCdTrackAudio, 0, 10, 0, "x.bin"}}, "INDEX found before TRACK"},
        {"other lines are ignored; PREGAP adds nothing; unknown types are kept",
         {{"x.bin", 10 * kSector}},
         "REM comment\nCATALOG 0000000000000\nFILE x.bin BINARY\nTRACK 01 MODE1/2048\nPREGAP 00:02:00\n"
         "INDEX 01 00:00:00\n",
         0, 1, {{1, kCdTrackOther, 0, 10, 0, "x.bin"}}, "CUE line not recognized: PREGAP 00:02:00"},
        {"an over-long line is skipped whole",
         {{"x.bin", 10 * kSector}},
         "REM " + std::string(5000, 'x') + " TRACK 05 AUDIO\nFILE x.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
         0, 1, {{1, kCdTrackAudio, 0, 10, 0, "x.bin"}}, "CUE line too long"},
        {"a track before any FILE line keeps an empty path",
         {{"x.bin", 10 * kSector}},
         "TRACK 01 AUDIO\nINDEX 01 00:00:02\nFILE x.bin BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n", 0, 2,
         {{1, kCdTrackAudio, 2, 2, 2, nullptr}, {2, kCdTrackAudio, 0, 10, 0, "x.bin"}}, nullptr},
        {"no tracks at all", {}, "REM nothing\n", -1, 0, {}, "No valid tracks found in CUE file"},
    };
    for (const CueCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case keeps files from one case out of the next. Sizes come from
        // truncate, so a 46000-sector image needs no written data.
        TempDir dir;
        for (const auto &file : c.files) {
            zvtest::WriteFile(dir.sub(file.first), "");
            ASSERT_EQ(truncate(dir.sub(file.first).c_str(), file.second), 0);
        }
        zvtest::WriteFile(dir.sub("disc.cue"), c.sheet);
        // The capture is installed before parsing so that every line the parser logs is counted.
        zvtest::SdkLogCapture log;
        auto sheet = std::make_unique<CdCueSheet>();
        ASSERT_EQ(Tesk_CdParseCue(dir.sub("disc.cue").c_str(), sheet.get()), c.result);
        if (c.logs != nullptr) {
            EXPECT_GE(log.count(c.logs), 1) << c.logs;
        }
        if (c.result != 0) {
            // Failed parses are checked only for return value and log, since the sheet contents
            // are not specified then.
            continue;
        }
        EXPECT_EQ(sheet->trackCount, c.trackCount);
        // Valid flags are summed over every slot, so a stray valid record that no expectation
        // names also fails the case.
        int valid = 0;
        for (int i = 0; i < kCdMaxTracks; i++) {
            valid += sheet->tracks[i].valid;
        }
        EXPECT_EQ(valid, (int)c.tracks.size());
        for (const ExpectedTrack &t : c.tracks) {
            SCOPED_TRACE(t.number);
            // Records are indexed by track number minus one. With only track 3 present, slot 2
            // holds it and slots 0 and 1 stay invalid while trackCount is still 3.
            const CdTrackRecord &record = sheet->tracks[t.number - 1];
            EXPECT_TRUE(record.valid);
            EXPECT_EQ(record.number, t.number);
            EXPECT_EQ(record.type, t.type);
            EXPECT_EQ(record.start, t.start);
            EXPECT_EQ(record.end, t.end);
            EXPECT_EQ(record.fileSector, t.fileSector);
            // Expected paths are the file joined to the sheet's folder. A track declared before
            // any FILE line must have an empty path.
            EXPECT_EQ(std::string(record.path), t.file != nullptr ? dir.sub(t.file) : "");
        }
    }
}

// Absolute FILE names are the user's own; relative ones resolve against the
// sheet's folder, never the working directory.
TEST(CdCue, FileNamesResolve)
{
    TempDir dir;
    zvtest::MakeDirectories(dir.sub("sheets"));
    // Exactly one sector long, so the second file's track begins at sector 1.
    zvtest::WriteFile(dir.sub("elsewhere.bin"), std::string(kSector, '\0'));
    zvtest::WriteFile(dir.sub("sheets/a.cue"), "FILE \"" + dir.sub("elsewhere.bin") +
                                                   "\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                                                   "FILE rel.bin BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n");
    auto sheet = std::make_unique<CdCueSheet>();
    // rel.bin is never created, yet the parse still returns 0. A missing track file does not fail
    // the sheet.
    ASSERT_EQ(Tesk_CdParseCue(dir.sub("sheets/a.cue").c_str(), sheet.get()), 0);
    EXPECT_EQ(std::string(sheet->tracks[0].path), dir.sub("elsewhere.bin"));
    EXPECT_EQ(std::string(sheet->tracks[1].path), dir.sub("sheets/rel.bin"));
    EXPECT_EQ(sheet->tracks[1].start, 1) << "after the first file's one sector";
}

// A FIFO would block its reader: neither a sheet nor a track file may be one.
TEST(CdCue, OnlyRegularFilesOpen)
{
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.sub("pipe.cue").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.sub("pipe.bin").c_str(), 0600), 0);
    // The helper refuses a FIFO, a directory and a missing path alike, each with a negative
    // result.
    EXPECT_LT(Tesk_CdOpenRegularFile(dir.sub("pipe.bin").c_str()), 0);
    EXPECT_LT(Tesk_CdOpenRegularFile(dir.path().c_str()), 0) << "a folder";
    EXPECT_LT(Tesk_CdOpenRegularFile(dir.sub("missing").c_str()), 0);

    auto sheet = std::make_unique<CdCueSheet>();
    zvtest::SdkLogCapture log;
    // A FIFO sheet fails at open with a single log line instead of blocking the parse.
    EXPECT_EQ(Tesk_CdParseCue(dir.sub("pipe.cue").c_str(), sheet.get()), -1);
    EXPECT_EQ(log.count("error opening CUE file"), 1);

    // The sheet is regular but its track names the FIFO. Parsing succeeds, and only the size probe
    // fails, leaving the file length at 0 sectors.
    zvtest::WriteFile(dir.sub("disc.cue"), "FILE pipe.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    ASSERT_EQ(Tesk_CdParseCue(dir.sub("disc.cue").c_str(), sheet.get()), 0);
    EXPECT_EQ(sheet->tracks[0].fileSectors, 0);
    EXPECT_EQ(log.count("Failed to open file for size calculation"), 1);
}

} // namespace
