// Builder discs opened in every image form: the same data-track sectors,
// the same CD audio, CHD reads that agree with chdman, and broken or hostile
// images that fail cleanly.
#include "data/archive_index.h"
#include "data/disc_chd.h"
#include "data/host_disc.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libcd_cue.h"
#include "tests/data/disc_fixture.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using zvtest::DiscForm;
using zvtest::TempDir;

using DiscImageTest = zvtest::DiscTest;

// Every form must open, report whether it is a CHD, and give user data at offset 24 plus the
// manifest's archive and movie extents. It must then return each data-track sector byte for byte
// as the raw BIN holds it.
TEST_F(DiscImageTest, EveryFormReadsTheSameDataSectors)
{
    const DiscBuilderManifest &disc = zvtest::SharedDisc();
    const std::string reference = zvtest::ReadFile(disc.rawBinPath);
    // The raw BIN holds only the data track, at 2352 bytes a sector, so it is the reference every
    // other form is compared against.
    ASSERT_EQ(reference.size(), (size_t)disc.dataTrackSectors * kCdSectorBytes);
    for (const DiscForm &form : zvtest::DiscForms(disc)) {
        SCOPED_TRACE(form.name);
        ASSERT_EQ(HostOpenDiscImage(form.path.c_str()), 1);
        EXPECT_EQ(g_ZorvHostDisc.chd, form.chd ? 1 : 0);
        EXPECT_EQ(g_ZorvHostDisc.userDataOffset, 24);
        EXPECT_EQ(g_ZorvHostDisc.archive.start, disc.archive.start);
        EXPECT_EQ(g_ZorvHostDisc.archive.size, disc.archive.size);
        EXPECT_EQ(g_ZorvHostDisc.movie.start, disc.movie.start);
        uint8_t sector[kCdSectorBytes];
        for (int32_t s = 0; s < disc.dataTrackSectors; s++) {
            ASSERT_EQ(HostReadRawSector(nullptr, s, sector), 1) << "sector " << s;
            ASSERT_EQ(memcmp(sector, reference.data() + (size_t)s * kCdSectorBytes, kCdSectorBytes), 0)
                << "sector " << s;
        }
        // A negative sector number must fail and not read before the track.
        EXPECT_EQ(HostReadRawSector(nullptr, -1, sector), 0);
    }
}

// A data track whose pregap is stored in the file reads the same sectors as
// a CUE sheet and as a CHD (chdman records that pregap as stored).
TEST_F(DiscImageTest, StoredDataPregapHasOneBase)
{
    TempDir dir;
    DiscBuilderOptions options;
    options.dataPregapStored = true;
    options.chds = {{"cdzl", 0}};
    // The CUE, multi-BIN CUE and raw BIN forms are written along with the one CHD named in chds,
    // so DiscForms yields four forms.
    options.outputs = kDiscOutputCue | kDiscOutputCueMulti | kDiscOutputRawBin;
    DiscBuilderManifest disc;
    ASSERT_TRUE(zvtest::BuildDisc(options, dir.sub("disc"), &disc));
    const std::string reference = zvtest::ReadFile(disc.rawBinPath);
    for (const DiscForm &form : zvtest::DiscForms(disc)) {
        SCOPED_TRACE(form.name);
        ASSERT_EQ(HostOpenDiscImage(form.path.c_str()), 1);
        uint8_t sector[kCdSectorBytes];
        // Checks the first and last data sectors and sector 16, where an ISO 9660 volume
        // descriptor starts; a base shifted by the pregap's length would show in all three.
        for (int32_t s : {0, 16, disc.dataTrackSectors - 1}) {
            ASSERT_EQ(HostReadRawSector(nullptr, s, sector), 1);
            EXPECT_EQ(memcmp(sector, reference.data() + (size_t)s * kCdSectorBytes, kCdSectorBytes), 0);
        }
    }
}

// The drive's position of a track in a form's own numbering.
int32_t DriveStart(const DiscForm &form, const DiscBuilderManifest &disc, const DiscBuilderTrack &track)
{
    // The single-BIN CUE, the multi-BIN CUE and every other form (the raw BIN and each CHD) number
    // tracks differently, and the manifest records the start for each.
    if (form.path == disc.cuePath) {
        return track.cueStart;
    }
    return form.path == disc.multiCuePath ? track.cueMultiStart : track.start;
}

TEST_F(DiscImageTest, AudioTracksPlayInEveryForm)
{
    const DiscBuilderManifest &disc = zvtest::SharedDisc();
    for (const DiscForm &form : zvtest::DiscForms(disc)) {
        if (form.path == disc.rawBinPath) {
            continue; // one track only
        }
        SCOPED_TRACE(form.name);
        ASSERT_EQ(HostOpenDiscImage(form.path.c_str()), 1);
        // CdlModeDA must be set before CdlPlay so the drive plays the track as CD audio.
        uint8_t mode = CdlModeDA;
        ASSERT_EQ(CdControl(CdlSetmode, &mode, nullptr), 1);
        for (const DiscBuilderTrack &track : disc.tracks) {
            if (!track.audio) {
                continue;
            }
            SCOPED_TRACE(track.number);
            int32_t start = DriveStart(form, disc, track);
            EXPECT_EQ(Tesk_CdGetTrackSector(track.number), start);
            CdPos pos;
            CdIntToPos(start, &pos);
            ASSERT_EQ(CdControl(CdlPlay, &pos.minute, nullptr), 1);
            // Asking for 1000 more frames than the track holds checks that the pull stops at the
            // track's end.
            const int frames = track.sectors * kCdFramesPerSector;
            // Two samples per frame, left then right.
            std::vector<int16_t> out((size_t)(frames + 1000) * 2);
            ASSERT_EQ(Tesk_CdPullSamples(out.data(), frames + 1000), frames) << "the whole track, nothing more";
            for (int i = 0; i < frames; i++) {
                int16_t left = 0;
                int16_t right = 0;
                // The expected pattern is keyed by the builder's own sector number, track.start,
                // so the same samples are expected whatever numbering the form uses.
                DiscSectorAudioFrame(track.start + i / kCdFramesPerSector, i % kCdFramesPerSector, &left, &right);
                ASSERT_TRUE(out[(size_t)i * 2] == left && out[(size_t)i * 2 + 1] == right)
                    << "frame " << i << " is not the pattern (byte order or offset)";
            }
        }
        CdFile file;
        // The CDDA entry for the second track must point at that track's drive start in this
        // form's numbering, while a track-17 name and a non-numeric name are not found.
        ASSERT_EQ(DsSearchFile(&file, "\\CDDA\\DA02PRO.DA;1"), &file);
        EXPECT_EQ(CdPosToInt(&file.pos), DriveStart(form, disc, disc.tracks[1]));
        EXPECT_STREQ(file.name, "DA02PRO.DA;1");
        EXPECT_EQ(DsSearchFile(&file, "\\CDDA\\DA17EXTR.DA;1"), nullptr);
        EXPECT_EQ(DsSearchFile(&file, "\\CDDA\\DAXXEXTR.DA;1"), nullptr);
    }
}

// chdman's own extraction is the builder's BIN byte for byte, and every
// sector we read from the CHD is the one at the extracted sheet's position.
TEST_F(DiscImageTest, ChdReadsAgreeWithChdman)
{
    const DiscBuilderManifest &disc = zvtest::SharedDisc();
    for (const std::string &chd : disc.chdPaths) {
        SCOPED_TRACE(chd);
        ASSERT_EQ(HostOpenDiscImage(chd.c_str()), 1);
        zvtest::ChdmanImage image;
        ASSERT_NO_FATAL_FAILURE(zvtest::ChdmanExtract(chd, &image));
        // chdman's extracted BIN must equal the builder's binPath file byte for byte.
        EXPECT_EQ(image.extractedBin, zvtest::ReadFile(disc.binPath));
        size_t trackSectors = 0;
        for (const DiscBuilderTrack &track : disc.tracks) {
            trackSectors += (size_t)track.sectors;
        }
        ASSERT_EQ(image.sectors.size(), trackSectors) << "every track from INDEX 01 to its end";
        for (size_t i = 0; i < image.sectors.size(); i++) {
            uint8_t sector[kCdSectorBytes];
            // ChdReadRawSector is called directly with the drive sector numbers that ChdmanExtract
            // lined up.
            ASSERT_EQ(ChdReadRawSector(image.sectors[i], sector), 1);
            ASSERT_EQ(memcmp(sector, image.expected(i), kCdSectorBytes), 0) << "sector " << image.sectors[i];
        }
    }
}

// Where CHD tracks land on the disc and in the image's units.
TEST(ChdLayout, TracksAndUnits)
{
    // frames, pregap, postgap and stored are the inputs; start and end are the expected disc
    // positions; firstUnit is the expected first image unit. For example, in the first case track
    // 2 starts at 1000 + 150 = 1150, while its units follow track 1's 1000 frames.
    struct Track {
        int32_t frames, pregap, postgap, stored;
        int32_t start, end;
        uint32_t firstUnit;
    };
    struct Case {
        const char *name;
        std::vector<Track> tracks;
    } cases[] = {
        {"a pregap not stored", {{1000, 0, 0, 0, 0, 1000, 0}, {500, 150, 0, 0, 1150, 1650, 1000}}},
        {"a stored pregap skips its units", {{1000, 0, 0, 0, 0, 1000, 0}, {650, 150, 0, 1, 1150, 1650, 1150}}},
        {"a stored pregap on the first track", {{1150, 150, 0, 1, 150, 1150, 150}}},
        {"a postgap takes sectors, not units", {{100, 0, 10, 0, 0, 100, 0}, {50, 0, 0, 0, 110, 160, 100}}},
        {"tracks padded to four units", {{101, 0, 0, 0, 0, 101, 0}, {10, 0, 0, 0, 101, 111, 104}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChdTrackLayout cursor;
        ChdTrackLayoutInit(&cursor);
        for (size_t i = 0; i < c.tracks.size(); i++) {
            const Track &t = c.tracks[i];
            ChdTrack out = {};
            ASSERT_EQ(ChdTrackLayoutAppend(&cursor, (int32_t)i, (int32_t)i + 1, t.frames, t.pregap, t.postgap,
                                           t.stored, &out),
                      1);
            EXPECT_EQ(out.start, t.start) << i;
            EXPECT_EQ(out.end, t.end) << i;
            EXPECT_EQ(out.firstUnit, t.firstUnit) << i;
        }
    }
    ChdTrackLayout cursor;
    ChdTrackLayoutInit(&cursor);
    ChdTrack out = {};
    // The track number must equal the index plus one.
    EXPECT_EQ(ChdTrackLayoutAppend(&cursor, 0, 2, 100, 0, 0, 0, &out), 0) << "number is not index + 1";
    EXPECT_EQ(ChdTrackLayoutAppend(&cursor, 0, 1, 0, 0, 0, 0, &out), 0) << "no frames";
    // A stored pregap that takes every frame leaves the track no sectors.
    EXPECT_EQ(ChdTrackLayoutAppend(&cursor, 0, 1, 150, 150, 0, 1, &out), 0) << "all pregap";
    EXPECT_EQ(ChdTrackLayoutAppend(&cursor, 0, 1, 100, -1, 0, 0, &out), 0) << "negative pregap";
    // A postgap of 0x7FFFFFFF would carry the disc position past 32 bits.
    EXPECT_EQ(ChdTrackLayoutAppend(&cursor, 0, 1, 100, 0, 0x7FFFFFFF, 0, &out), 0) << "past 32 bits";
}

// chdman keeps a POSTGAP out of the image: the next track's sectors follow
// the earlier track's frames directly.
TEST_F(DiscImageTest, ChdTrackAfterAPostgap)
{
    TempDir dir;
    std::string data;
    std::string music;
    uint8_t sector[kCdSectorBytes];
    for (int32_t k = 0; k < 100; k++) {
        // The data track's pattern comes from sectors 5000 and up, so it can never match the music
        // track's sectors 0 to 49 by chance.
        DiscSectorAudio(sector, 5000 + k);
        data.append((const char *)sector, sizeof(sector));
    }
    for (int32_t k = 0; k < 50; k++) {
        DiscSectorAudio(sector, k);
        music.append((const char *)sector, sizeof(sector));
    }
    zvtest::WriteFile(dir.sub("data.bin"), data);
    zvtest::WriteFile(dir.sub("music.bin"), music);
    zvtest::WriteFile(dir.sub("disc.cue"), "FILE \"data.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                                           "    POSTGAP 00:00:10\nFILE \"music.bin\" BINARY\n  TRACK 02 AUDIO\n"
                                           "    INDEX 01 00:00:00\n");
    zvtest::ChildResult made = zvtest::RunTool(
        "chdman", {"createcd", "-i", dir.sub("disc.cue"), "-o", dir.sub("disc.chd"), "-c", "none", "-f"});
    ASSERT_EQ(made.status, 0) << made.err;

    // Collects anything the open writes to stderr, so a failure can show it.
    zvtest::StderrCapture err;
    ASSERT_EQ(ChdOpen(dir.sub("disc.chd").c_str()), 1) << err.take();
    const int32_t start = Tesk_CdGetTrackSector(2);
    // Track 1's 100 sectors plus the 10-sector postgap give a start of 110.
    EXPECT_EQ(start, 110) << "the postgap's ten sectors lie between the tracks on the disc";
    for (int32_t k = 0; k < 50; k++) {
        ASSERT_EQ(ChdReadRawSector(start + k, sector), 1) << "sector " << k;
        for (int i = 0; i < kCdSectorBytes; i += 2) {
            std::swap(sector[i], sector[i + 1]); // CHD stores CD audio big-endian
        }
        ASSERT_EQ(memcmp(sector, music.data() + (size_t)k * kCdSectorBytes, kCdSectorBytes), 0) << "sector " << k;
    }
    ChdClose();
}

TEST_F(DiscImageTest, BrokenChdsFailCleanly)
{
    const DiscBuilderManifest &disc = zvtest::SharedDisc();
    TempDir dir;
    // 64 units of 2448 bytes each, the CD unit size the fixture uses, serve as raw input for the
    // two createraw CHDs.
    zvtest::WriteFile(dir.sub("payload"), std::string(64 * 2448, 'x'));
    const std::string chd = zvtest::ReadFile(disc.chdPaths[1]);
    zvtest::WriteFile(dir.sub("truncated.chd"), chd.substr(0, chd.size() / 2));
    zvtest::WriteFile(dir.sub("garbage.chd"), std::string(4096, 'g'));
    zvtest::WriteFile(dir.sub("empty.chd"), "");
    // A 512-byte unit is not a CD unit, so the open must refuse this file with the layout message.
    ASSERT_EQ(zvtest::RunTool("chdman", {"createraw", "-i", dir.sub("payload"), "-o", dir.sub("small-units.chd"),
                                         "-hs", "4096", "-us", "512", "-f"})
                  .status,
              0);
    // The hunk is 8 × 2448 bytes, so the units fit, but createraw writes no CD track metadata, so
    // the metadata message is expected.
    ASSERT_EQ(zvtest::RunTool("chdman", {"createraw", "-i", dir.sub("payload"), "-o", dir.sub("raw-units.chd"),
                                         "-hs", "19584", "-us", "2448", "-f"})
                  .status,
              0);
    struct Case {
        const char *file;
        const char *message;
    } cases[] = {
        {"small-units.chd", "zorv-port: unsupported CHD sector layout\n"},
        {"raw-units.chd", "zorv-port: invalid or unsupported CD CHD metadata\n"},
        {"garbage.chd", "zorv-port: cannot open CHD"},
        {"empty.chd", "zorv-port: cannot open CHD"},
        {"truncated.chd", nullptr}, // fails somewhere in the open, with its own message
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        zvtest::StderrCapture err;
        EXPECT_EQ(HostOpenDiscImage(dir.sub(c.file).c_str()), 0);
        std::string text = err.take();
        if (c.message != nullptr) {
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
        }
        // Whatever the failure, no CHD may stay marked open and the drive may not report track 1.
        EXPECT_EQ(g_ZorvHostDisc.chd, 0);
        EXPECT_EQ(Tesk_CdGetTrackSector(1), -1) << "no disc left in the drive";
    }
}

// Each builder flag writes one ISO fault or an archive extent past the track's end. Both the CUE
// and the raw BIN must be refused, with a stated cause and no data file left open.
TEST_F(DiscImageTest, HostileImagesFailCleanly)
{
    struct Case {
        const char *name;
        uint32_t isoHostile;
        bool extentPastEnd;
    } cases[] = {
        {"no volume descriptor", kDiscIsoNoVolumeDescriptor, false},
        {"a record past its sector", kDiscIsoRecordPastSector, false},
        {"a record of 20 bytes", kDiscIsoShortRecord, false},
        {"a name longer than its record", kDiscIsoNameTooLong, false},
        {"a root of 4 GiB", kDiscIsoHugeRoot, false},
        {"a root record of 33 bytes", kDiscIsoShortRootRecord, false},
        {"the archive's extent past the track", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        DiscBuilderOptions options;
        options.isoHostile = c.isoHostile;
        options.archiveExtentPastEnd = c.extentPastEnd;
        options.extraRootFiles = 60;
        options.outputs = kDiscOutputCue | kDiscOutputRawBin;
        DiscBuilderManifest disc;
        ASSERT_TRUE(zvtest::BuildDisc(options, dir.sub("disc"), &disc));
        for (const std::string &path : {disc.cuePath, disc.rawBinPath}) {
            EXPECT_EQ(HostOpenDiscImage(path.c_str()), 0);
            EXPECT_NE(HostDiscOpenCause()[0], '\0') << "a refusal says why";
            EXPECT_EQ(g_ZorvHostDisc.dataFd, -1);
        }
    }

    // Files that are not images of the sizes and kinds they claim.
    const DiscBuilderManifest &disc = zvtest::SharedDisc();
    TempDir dir;
    const std::string raw = zvtest::ReadFile(disc.rawBinPath);
    // One byte short, so the file is no longer a whole number of 2352-byte sectors.
    zvtest::WriteFile(dir.sub("short.bin"), raw.substr(0, raw.size() - 1));
    zvtest::WriteFile(dir.sub("missing-bin.cue"), "FILE gone.bin BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n");
    // The only track is audio, so there is no data track to read.
    zvtest::WriteFile(dir.sub("audio-only.cue"),
                      "FILE \"" + disc.binPath + "\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    // Opening a FIFO for reading blocks until a writer appears, so this test hangs unless the open
    // refuses it before reading.
    ASSERT_EQ(mkfifo(dir.sub("pipe.bin").c_str(), 0600), 0);
    // nothing.iso is never written, so it covers a path that does not exist.
    for (const char *name : {"short.bin", "missing-bin.cue", "audio-only.cue", "pipe.bin", "nothing.iso"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(HostOpenDiscImage(dir.sub(name).c_str()), 0);
        EXPECT_EQ(g_ZorvHostDisc.dataFd, -1);
    }
}

// An image that shrinks after it was opened: archive reads fail, a dump
// leaves no file, there is no fingerprint.
TEST_F(DiscImageTest, ArchiveReadsFailWhenTheImageShrinks)
{
    TempDir dir;
    DiscBuilderOptions options;
    options.outputs = kDiscOutputCue;
    DiscBuilderManifest disc;
    ASSERT_TRUE(zvtest::BuildDisc(options, dir.sub("disc"), &disc));
    ASSERT_EQ(HostOpenDiscImage(disc.cuePath.c_str()), 1);
    // Only the archive's first sector is left in the BIN, while the image stays open with its old
    // extents.
    ASSERT_EQ(truncate(disc.binPath.c_str(), (off_t)(disc.archive.start + 1) * kCdSectorBytes), 0);
    uint8_t bytes[16];
    // Offset 0 lies in the sector that remains.
    EXPECT_EQ(HostReadArchive(0, bytes, sizeof(bytes)), 1) << "the archive's first sector is still there";
    // Offset 2048 is the archive's second sector, at 2048 user bytes per sector, which is now past
    // the file's end.
    EXPECT_EQ(HostReadArchive(2048, bytes, sizeof(bytes)), 0);
    char digest[kHostDiscFingerprintSize];
    EXPECT_EQ(HostDumpArchive(dir.sub("dump.bin").c_str(), digest), 0);
    EXPECT_FALSE(zvtest::PathExists(dir.sub("dump.bin"))) << "a failed dump leaves no file";
    EXPECT_EQ(HostDiscFingerprint(digest), 0);
}

} // namespace
