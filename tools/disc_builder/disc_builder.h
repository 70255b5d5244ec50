// Test discs built by code: a Mode 2 (or Mode 1) data track holding an
// ISO9660 volume with SYSTEM.CNF, a boot executable with the movie stream
// table, the game archive ZORV.BIN and the movie file ZORV.STR, followed by
// CD-DA tracks; written as CUE + one BIN, CUE + one BIN per track, a raw BIN
// of the data track and CHD images made by chdman, with a manifest of the
// true values.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/disc_builder/disc_iso.h"
#include "tools/disc_builder/disc_sector.h"

enum {
    kDiscBuilderMovieTableRows = 11,  // rows of the stream table in the executable
    kDiscBuilderMaxMovies = 16,
    kDiscBuilderArchiveIndexEntries = 135,
    kDiscBuilderArchiveIndexBytes = 135 * 8,
    kDiscBuilderMaxAudioTracks = 98,
    kDiscBuilderPregapSectors = 150,  // the usual two seconds
    kDiscBuilderBadArchiveStart = 0x200000, // one past the largest valid index start
    kDiscBuilderMovieToneHz = 1000,         // the movies' sound, both channels
    kDiscBuilderMovieToneAmplitude = 8000,
};

enum DiscBuilderSystemCnf {
    kDiscSystemCnfStandard,   // "BOOT = cdrom:\NAME;1" then TCB, EVENT and STACK lines, CR LF
    kDiscSystemCnfLowerCase,  // "boot=cdrom:/name;1" (name in lower case)
    kDiscSystemCnfTabs,       // "BOOT\t=\tcdrom:\\NAME;1" with LF line ends
    kDiscSystemCnfNoDevice,   // "BOOT = \NAME;1" without "cdrom:"
    kDiscSystemCnfDecoyLines, // "XBOOT = …" and "BOOT2 = …" lines before the real line
    kDiscSystemCnfNoBoot,     // the file without any BOOT line
    kDiscSystemCnfMissing,    // no SYSTEM.CNF on the disc
    kDiscSystemCnfCustom,     // systemCnfText as it stands
};

enum DiscBuilderPregap {
    kDiscPregapNone,      // INDEX 01 only
    kDiscPregapStored,    // INDEX 00 then INDEX 01: the gap's sectors are in the BIN
    kDiscPregapDirective, // a PREGAP line: the gap is on the disc but in no file
};

// Decoys placed in the boot executable before the stream table (bits).
// Each carries frame counts other than the real table's, so a reader that
// takes one gives itself away.
enum : uint32_t {
    kDiscDecoyZeroFrames = 1u << 0,     // real starts, one frame count 0
    kDiscDecoyTooManyFrames = 1u << 1,  // real starts, one frame count 100,001
    kDiscDecoyWrongStart = 1u << 2,     // one start off by one
    kDiscDecoyUnaligned = 1u << 3,      // a valid table at an offset of 2 mod 4
    kDiscDecoyLaterMatch = 1u << 4,     // a valid table after the real one
    kDiscDecoyAll = 0x1Fu,
};

// Outputs (bits).
enum : uint32_t {
    kDiscOutputCue = 1u << 0,      // cue/<base>.cue with cue/<base>.bin
    kDiscOutputCueMulti = 1u << 1, // multi/<base>.cue with multi/<base> (Track NN).bin
    kDiscOutputRawBin = 1u << 2,   // raw/<base>.bin: the data track alone, from its INDEX 01
    kDiscOutputFiles = 1u << 3,    // files/: the volume's files as they were put on the disc
    kDiscOutputAll = 0xFu,
};

struct DiscBuilderAudioTrack {
    int32_t sectors = 150; // from INDEX 01 to the end of the track
    DiscBuilderPregap pregap = kDiscPregapStored;
    int32_t pregapSectors = kDiscBuilderPregapSectors;
    // 0: the sector-stamped pattern. Else a sine of this frequency at
    // toneAmplitude from INDEX 01 on, the stored pregap silent.
    int32_t toneHz = 0;
    int32_t toneAmplitude = 12000;
};

// The game's music tracks 2..count+1 (count 1..16): one to two seconds each,
// track k a sine of DiscBuilderMusicToneHz(k).
std::vector<DiscBuilderAudioTrack> DiscBuilderMusicTracks(int count);
int32_t DiscBuilderMusicToneHz(int track);

// An archive entry given whole, with the kind of asset it holds.
struct DiscBuilderArchiveAsset {
    std::string kind;
    std::vector<uint8_t> bytes;
};

// The road of a course the archive's track packs carry, as the manifest
// lists it.
struct DiscBuilderCourse {
    int32_t pointCount = 0;
    int32_t lapLength = 0;
};

struct DiscBuilderChd {
    std::string codec = "cdzl"; // "none", "cdzl", "cdlz", "cdfl" or a comma list
    int hunkBytes = 0;          // 0: chdman's default; else a multiple of 2448
};

struct DiscBuilderOptions {
    std::string baseName = "Zorv Vekan (Test)";
    int dataMode = 2;                // 1 or 2
    bool dataPregapStored = false;   // track 1 as INDEX 00 00:00:00, INDEX 01 00:02:00
    std::string volumeId = "ZORV_VEKAN";

    // Identification.
    std::string bootName = "SCES_123.45";
    DiscBuilderSystemCnf systemCnf = kDiscSystemCnfStandard;
    std::string systemCnfText;       // for kDiscSystemCnfCustom
    bool bootExecutable = true;      // put the executable the boot name names on the disc
    int32_t bootExecutableBytes = 16384; // grown to hold the table and decoys
    int32_t streamTableOffset = 4096;    // byte offset of the table; -1 writes none
    uint32_t streamTableDecoys = kDiscDecoyAll; // decoys start at byte 2048, 128 bytes apart
    // Bytes placed in the boot executable at a byte offset (grown to hold
    // them), over whatever else lies there; none when empty.
    std::vector<uint8_t> bootExecutableInsert;
    int32_t bootExecutableInsertOffset = 0;

    // The archive.
    int archiveEntryCount = kDiscBuilderArchiveIndexEntries; // 0..135; the rest of the index is zero
    int32_t archiveEntryMinBytes = 1;
    int32_t archiveEntryMaxBytes = 4000;
    int archiveBadEntry = -1;         // entry given start sector 0x200000
    bool archiveExtentPastEnd = false; // ZORV.BIN's recorded extent lies past the track
    // Entries given whole (entry e from archiveAssets[e]); entries past its
    // end, or with an empty kind, get placeholder bytes of the seed.
    std::vector<DiscBuilderArchiveAsset> archiveAssets;
    // Course k's road, listed in the manifest as "course.K" (none when empty).
    std::vector<DiscBuilderCourse> courses;

    // The movie file: movieCount movies of movieSectors[i] sectors each, the
    // table giving movieFrames[i]; every movieAudioInterval-th sector of a
    // movie (none when 0) is an audio sector of the tone. Video sectors hold
    // movie frames of movieChunksPerFrame chunks, each frame encoded at the
    // finest scale that fits (cut to fit when none does).
    int movieCount = kDiscBuilderMovieTableRows;
    int32_t movieSectors[kDiscBuilderMaxMovies] = {40, 21, 22, 23, 24, 25, 26, 27, 28, 29, 36,
                                                   20, 20, 20, 20, 20};
    uint32_t movieFrames[kDiscBuilderMaxMovies] = {1200, 101, 102, 103, 104, 105, 106, 107,
                                                   108, 109, 1000, 50, 50, 50, 50, 50};
    int movieChunksPerFrame = 3;
    int movieAudioInterval = 8;
    bool movieAudioDecoy = false; // audio sectors carry the video marker, chunk 0, frame 0

    // The volume.
    int extraRootFiles = 0;   // FILL0001.DAT;1 … of 100 bytes each, so the root spans sectors
    bool decoyNames = false;  // ZORV.BIN;2 of size 0 and ZORV.BINX;1 beside the real files
    uint32_t isoHostile = 0;  // kDiscIso… bits of disc_iso.h

    std::vector<DiscBuilderAudioTrack> audioTracks = {DiscBuilderAudioTrack{}, DiscBuilderAudioTrack{}};

    uint32_t outputs = kDiscOutputAll;
    std::vector<DiscBuilderChd> chds; // made from the single-BIN CUE sheet (needs kDiscOutputCue)
    uint64_t seed = 1;                // placeholder bytes
};

struct DiscBuilderExtent {
    uint32_t start = 0; // sector on the data track (= ISO sector)
    uint32_t size = 0;  // bytes
};

struct DiscBuilderTrack {
    int number = 0;
    bool audio = false;
    int32_t start = 0;         // disc LBA of INDEX 01 (00:02:00 = 0), counting every pregap
    int32_t sectors = 0;       // INDEX 01 to the end of the track
    DiscBuilderPregap pregap = kDiscPregapNone;
    int32_t pregapSectors = 0;
    int32_t toneHz = 0; // 0: the sector-stamped pattern
    // Absolute start as a CUE reader sums it (earlier files' sizes plus the
    // INDEX 01 time; PREGAP lines add nothing) for the one-BIN and the
    // per-track sheets.
    int32_t cueStart = 0;
    int32_t cueMultiStart = 0;
    uint64_t binOffset = 0;       // byte offset of INDEX 01 in the one BIN
    std::string multiBinPath;     // this track's own BIN
    uint64_t multiBinOffset = 0;  // byte offset of INDEX 01 in it
};

struct DiscBuilderManifest {
    std::string directory;
    std::string cuePath, binPath;   // one BIN
    std::string multiCuePath;       // one BIN per track (paths in tracks[])
    std::string rawBinPath;
    std::string filesDirectory;     // loose copies; ZORV.STR as its 2048-byte user-data view
    std::string archivePath;        // files/ZORV.BIN
    std::string manifestPath;
    std::vector<std::string> chdPaths; // in the order of options.chds

    int dataMode = 2;
    int userDataOffset = 24;
    int32_t dataTrackSectors = 0;   // from INDEX 01
    bool dataPregapStored = false;
    int32_t leadOut = 0;            // disc LBA one past the last track
    std::vector<DiscBuilderTrack> tracks;

    // What identification should find: the SYSTEM.CNF name when the file
    // carries a usable one (1..15 characters), else the first root entry
    // shaped like AAAA_999.99, else "". For kDiscSystemCnfCustom the
    // options' bootName as given.
    std::string bootName;
    std::string region;   // "PAL", "NTSC-U", "NTSC-J" or "unknown"
    // Where the files' data lie (for archiveExtentPastEnd the directory
    // records another start; the data stay here).
    DiscBuilderExtent systemCnf, bootExecutable, archive, movie;
    bool hasSystemCnf = false, hasBootExecutable = false;

    int archiveEntryCount = 0;
    uint32_t archiveStarts[kDiscBuilderArchiveIndexEntries] = {}; // index as written
    uint32_t archiveSizes[kDiscBuilderArchiveIndexEntries] = {};
    std::string archiveKinds[kDiscBuilderArchiveIndexEntries]; // "placeholder" or the asset's kind
    std::vector<DiscBuilderCourse> courses; // as the options gave them

    int movieCount = 0;
    uint32_t movieSectorCount = 0;  // sectors of ZORV.STR
    uint32_t movieStarts[kDiscBuilderMaxMovies] = {};  // sector inside ZORV.STR
    uint32_t movieSectors[kDiscBuilderMaxMovies] = {};
    uint32_t movieFrames[kDiscBuilderMaxMovies] = {};  // as in the executable's table
    int32_t streamTableOffset = -1;
    uint8_t movieFile = 1, movieChannel = 0;           // subheader file and channel
};

// Builds the disc into directory (created if missing) and fills manifest.
// 1 on success, 0 on a bad option or a failed write (the reason on stderr).
int DiscBuilderWrite(const DiscBuilderOptions *options, const char *directory,
                     DiscBuilderManifest *manifest);

// Runs chdman createcd on a CUE sheet. codec "none" stores uncompressed;
// hunkBytes 0 keeps chdman's default. An existing output is replaced. 1 on
// success.
int DiscBuilderWriteChd(const char *cuePath, const char *chdPath, const char *codec,
                        int hunkBytes);

// The manifest as "key=value" lines; a course's one line is
// "course.K=points P lap_length L".
std::string DiscBuilderManifestText(const DiscBuilderManifest *manifest);

// Picture size of a movie's frames: 320 × 192, from movie 10 on 320 × 240.
void DiscBuilderMovieFrameSize(int movie, int *width, int *height);
// The test picture frame f of movie m was encoded from (RGB, rows top to
// bottom); pictures repeat every 12 frames.
std::vector<uint8_t> DiscBuilderMoviePicture(int movie, uint32_t frame);

// Region name for a boot name by its four-letter prefix.
const char *DiscBuilderRegionForBootName(const char *bootName);
