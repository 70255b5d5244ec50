// zorv-disc-builder: writes a test disc into a folder (see --help).
#include "tools/asset_builder/asset_builder.h"
#include "tools/disc_builder/disc_builder.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Printed to standard output by --help, and to standard error after a usage error.
const char kUsage[] =
    "usage: zorv-disc-builder [options] DIRECTORY\n"
    "  --base NAME               file name stem (default \"Zorv Vekan (Test)\")\n"
    "  --mode 1|2                data track mode (default 2)\n"
    "  --data-pregap             store track 1's two-second pregap in the BIN\n"
    "  --boot NAME               boot executable name (default SCES_123.45)\n"
    "  --system-cnf KIND         standard, lower, tabs, no-device, decoys, no-boot, missing\n"
    "  --system-cnf-text TEXT    SYSTEM.CNF as given\n"
    "  --no-boot-executable      leave the boot executable off the disc\n"
    "  --table-offset N          stream table offset in the executable (-1: none)\n"
    "  --decoys BITS             decoy tables: 1 zero frames, 2 too many frames, 4 wrong start,\n"
    "                            8 unaligned, 16 later match (default 31)\n"
    "  --archive-entries N       archive index entries 0..135 (default 135)\n"
    "  --archive-sizes MIN:MAX   entry sizes in bytes (default 1:4000)\n"
    "  --archive-bad-entry N     give entry N the start sector 0x200000\n"
    "  --archive-extent-past-end record ZORV.BIN's extent past the track\n"
    "  --archive-assets          the archive holds minimal game assets, every course a\n"
    "                            drivable oval (even courses turn left, odd ones right):\n"
    "                            a disc the program plays (the default)\n"
    "  --archive-placeholders    the archive holds placeholder bytes of the seed instead:\n"
    "                            a disc for the disc readers, which the program refuses\n"
    "                            at start (no menu music)\n"
    "  --archive-bad-race-entry  with the assets: every car's runtime pack (read by the\n"
    "                            race load) fails validation\n"
    "  --archive-placeholder N   leave entry N placeholder bytes among the assets\n"
    "                            (repeatable)\n"
    "  --movies N                movies in ZORV.STR (default 11)\n"
    "  --movie-audio-decoy       audio sectors carry the video marker\n"
    "  --extra-root-files N      filler files in the root directory\n"
    "  --decoy-names             add ZORV.BIN;2 (empty) and ZORV.BINX;1\n"
    "  --iso-hostile BITS        1 no descriptor, 2 record past sector, 4 short record,\n"
    "                            8 name too long, 16 huge root, 32 short root record\n"
    "  --audio S[:KIND[:P]]      an audio track of S sectors, pregap KIND stored, directive\n"
    "                            or none, of P sectors (repeatable; replaces the default two)\n"
    "  --no-audio                no audio tracks\n"
    "  --music N                 the game's music tracks 2..N+1 (1..16), each a sine tone\n"
    "  --outputs LIST            any of cue,multi,raw,files (default all)\n"
    "  --chd CODEC[:HUNK]        also a CHD (none, cdzl, cdlz, cdfl; hunk bytes, 0 default)\n"
    "  --seed N                  placeholder byte seed\n"
    "  --print-manifest          print the manifest on standard output\n";

// Accepts the whole text as a number in [min, max]. Base 0 takes decimal, 0x hexadecimal and
// leading-0 octal, so "0x10" and "020" both give 16. Empty text, trailing characters or an
// out-of-range value return false and leave *out unchanged.
bool ParseInt(const char *text, long long min, long long max, long long *out)
{
    char *end = nullptr;
    long long value = strtoll(text, &end, 0);
    if (end == text || *end != '\0' || value < min || value > max) {
        return false;
    }
    *out = value;
    return true;
}

bool ParseSystemCnf(const char *text, DiscBuilderSystemCnf *out)
{
    static const struct {
        const char *name;
        DiscBuilderSystemCnf kind;
    } kKinds[] = {
        {"standard", kDiscSystemCnfStandard}, {"lower", kDiscSystemCnfLowerCase},
        {"tabs", kDiscSystemCnfTabs},         {"no-device", kDiscSystemCnfNoDevice},
        {"decoys", kDiscSystemCnfDecoyLines}, {"no-boot", kDiscSystemCnfNoBoot},
        {"missing", kDiscSystemCnfMissing},
    };
    // Names must match exactly, case included. With no match, *out keeps its earlier value and
    // false is returned.
    for (const auto &kind : kKinds) {
        if (strcmp(text, kind.name) == 0) {
            *out = kind.kind;
            return true;
        }
    }
    return false;
}

bool ParseAudio(const char *text, DiscBuilderAudioTrack *out)
{
    // These are the defaults for fields the text omits. "300" means 300 sectors with a stored
    // pregap of 150. "300:none" keeps 150 sectors of pregap with kind none. "300:directive:75"
    // sets all three fields.
    char sectors[32] = "";
    char kind[32] = "stored";
    char pregap[32] = "150";
    // Each field holds at most 31 characters, and the first two stop at ':'. An empty first field
    // makes sscanf return 0, so the text is rejected.
    if (sscanf(text, "%31[^:]:%31[^:]:%31s", sectors, kind, pregap) < 1) {
        return false;
    }
    long long value = 0;
    if (!ParseInt(sectors, 1, 450000, &value)) {
        return false;
    }
    // Fields are stored as they parse, so a later failure leaves out partly filled.
    out->sectors = (int32_t)value;
    if (!ParseInt(pregap, 0, 450000, &value)) {
        return false;
    }
    out->pregapSectors = (int32_t)value;
    if (strcmp(kind, "stored") == 0) {
        out->pregap = kDiscPregapStored;
    } else if (strcmp(kind, "directive") == 0) {
        out->pregap = kDiscPregapDirective;
    } else if (strcmp(kind, "none") == 0) {
        out->pregap = kDiscPregapNone;
    } else {
        return false;
    }
    return true;
}

bool ParseOutputs(const char *text, uint32_t *out)
{
    *out = 0;
    // The result replaces any earlier --outputs value rather than adding to it. Words split on
    // commas are ORed into the bit set, and duplicates are harmless. An empty word, as in "" or
    // "cue,", or an unknown word rejects the whole list.
    std::string list = text;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string word = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (word == "cue") {
            *out |= kDiscOutputCue;
        } else if (word == "multi") {
            *out |= kDiscOutputCueMulti;
        } else if (word == "raw") {
            *out |= kDiscOutputRawBin;
        } else if (word == "files") {
            *out |= kDiscOutputFiles;
        } else {
            return false;
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return true;
}

bool ParseChd(const char *text, DiscBuilderChd *out)
{
    std::string value = text;
    size_t colon = value.find(':');
    // codec is everything before the first colon, or the whole text, and its name is not checked
    // here. Without a colon, hunk stays 0. "cdzl:" fails because the empty hunk is not a number,
    // and ":4096" fails on the empty codec.
    out->codec = value.substr(0, colon);
    long long hunk = 0;
    if (colon != std::string::npos && !ParseInt(value.c_str() + colon + 1, 0, 1 << 24, &hunk)) {
        return false;
    }
    out->hunkBytes = (int)hunk;
    return !out->codec.empty();
}

// Where each image went, on standard error (standard output carries the
// manifest when it is asked for): one line a file, quoted, since the
// default names hold spaces and parentheses.
void SayWritten(const DiscBuilderManifest &manifest)
{
    // Empty paths, for outputs that were not written, print nothing.
    const auto say = [](const char *what, const std::string &path) {
        if (!path.empty()) {
            fprintf(stderr, "zorv-disc-builder: %s: '%s'\n", what, path.c_str());
        }
    };
    say("CUE sheet with one BIN", manifest.cuePath);
    say("CUE sheet with one BIN per track", manifest.multiCuePath);
    say("raw BIN of the data track", manifest.rawBinPath);
    for (const std::string &chd : manifest.chdPaths) {
        say("CHD image", chd);
    }
    say("the disc's files", manifest.filesDirectory);
    say("the true values", manifest.manifestPath);
}

} // namespace

// Parses the options, applies the asset steps once all options are read, then writes the disc.
// Exit status is 0 after success or --help, 1 when writing fails, and 2 for any usage error.
int main(int argc, char **argv)
{
    DiscBuilderOptions options;
    const char *directory = nullptr;
    bool printManifest = false;
    bool audioGiven = false;
    // The game's assets unless placeholders are asked for: a disc built
    // without options is one the program starts.
    bool assets = true;
    bool badRaceEntry = false;
    std::vector<int> placeholders;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        // value is the next argument whatever it looks like, so a value may begin with '-', as in
        // --table-offset -1. takesValue decides whether that argument is consumed.
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        long long number = 0;
        bool ok = true;
        bool takesValue = true;
        // --help exits at once, so arguments after it are never checked.
        if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            fputs(kUsage, stdout);
            return 0;
        } else if (strcmp(arg, "--data-pregap") == 0) {
            options.dataPregapStored = true;
            takesValue = false;
        } else if (strcmp(arg, "--no-boot-executable") == 0) {
            options.bootExecutable = false;
            takesValue = false;
        } else if (strcmp(arg, "--archive-extent-past-end") == 0) {
            options.archiveExtentPastEnd = true;
            takesValue = false;
        } else if (strcmp(arg, "--archive-assets") == 0 || strcmp(arg, "--archive-placeholders") == 0) {
            // Whichever of --archive-assets and --archive-placeholders comes last wins.
            assets = strcmp(arg, "--archive-assets") == 0;
            takesValue = false;
        } else if (strcmp(arg, "--archive-bad-race-entry") == 0) {
            badRaceEntry = true;
            takesValue = false;
        } else if (strcmp(arg, "--movie-audio-decoy") == 0) {
            options.movieAudioDecoy = true;
            takesValue = false;
        } else if (strcmp(arg, "--decoy-names") == 0) {
            options.decoyNames = true;
            takesValue = false;
        } else if (strcmp(arg, "--no-audio") == 0) {
            // --no-audio empties the list and marks it as given. Earlier --audio tracks are
            // dropped, and later ones are appended to the empty list.
            options.audioTracks.clear();
            audioGiven = true;
            takesValue = false;
        } else if (strcmp(arg, "--print-manifest") == 0) {
            printManifest = true;
            takesValue = false;
        } else if (arg[0] != '-' || arg[1] == '\0') {
            if (directory != nullptr) {
                fputs(kUsage, stderr);
                return 2;
            }
            directory = arg;
            takesValue = false;
        } else if (value == nullptr) {
            ok = false;
        } else if (strcmp(arg, "--base") == 0) {
            options.baseName = value;
        } else if (strcmp(arg, "--mode") == 0) {
            ok = ParseInt(value, 1, 2, &number);
            options.dataMode = (int)number;
        } else if (strcmp(arg, "--boot") == 0) {
            options.bootName = value;
        } else if (strcmp(arg, "--system-cnf") == 0) {
            ok = ParseSystemCnf(value, &options.systemCnf);
        } else if (strcmp(arg, "--system-cnf-text") == 0) {
            options.systemCnf = kDiscSystemCnfCustom;
            options.systemCnfText = value;
        } else if (strcmp(arg, "--table-offset") == 0) {
            ok = ParseInt(value, -1, 1 << 24, &number);
            options.streamTableOffset = (int32_t)number;
        } else if (strcmp(arg, "--decoys") == 0) {
            ok = ParseInt(value, 0, kDiscDecoyAll, &number);
            options.streamTableDecoys = (uint32_t)number;
        } else if (strcmp(arg, "--archive-entries") == 0) {
            ok = ParseInt(value, 0, kDiscBuilderArchiveIndexEntries, &number);
            options.archiveEntryCount = (int)number;
        } else if (strcmp(arg, "--archive-sizes") == 0) {
            int min = 0;
            int max = 0;
            // Both numbers must be present; they are not range-checked here.
            ok = sscanf(value, "%d:%d", &min, &max) == 2;
            options.archiveEntryMinBytes = min;
            options.archiveEntryMaxBytes = max;
        } else if (strcmp(arg, "--archive-placeholder") == 0) {
            ok = ParseInt(value, 0, kDiscBuilderArchiveIndexEntries - 1, &number);
            // Indices are only collected here and are applied after the assets are filled.
            placeholders.push_back((int)number);
        } else if (strcmp(arg, "--archive-bad-entry") == 0) {
            ok = ParseInt(value, 0, kDiscBuilderArchiveIndexEntries - 1, &number);
            options.archiveBadEntry = (int)number;
        } else if (strcmp(arg, "--movies") == 0) {
            ok = ParseInt(value, 0, kDiscBuilderMaxMovies, &number);
            options.movieCount = (int)number;
        } else if (strcmp(arg, "--extra-root-files") == 0) {
            ok = ParseInt(value, 0, 9999, &number);
            options.extraRootFiles = (int)number;
        } else if (strcmp(arg, "--iso-hostile") == 0) {
            ok = ParseInt(value, 0, 63, &number);
            options.isoHostile = (uint32_t)number;
        } else if (strcmp(arg, "--audio") == 0) {
            // The first --audio replaces the default tracks, and every further one appends.
            // Example: "--audio 300 --audio 400" gives two tracks, and "--music 3 --audio 300"
            // gives three tone tracks and then one of 300 sectors.
            if (!audioGiven) {
                options.audioTracks.clear();
                audioGiven = true;
            }
            DiscBuilderAudioTrack track;
            ok = ParseAudio(value, &track);
            options.audioTracks.push_back(track);
        } else if (strcmp(arg, "--music") == 0) {
            ok = ParseInt(value, 1, 16, &number);
            // --music replaces the whole list, dropping any tracks given before it.
            options.audioTracks = DiscBuilderMusicTracks(number);
            audioGiven = true;
        } else if (strcmp(arg, "--outputs") == 0) {
            ok = ParseOutputs(value, &options.outputs);
        } else if (strcmp(arg, "--chd") == 0) {
            DiscBuilderChd chd;
            ok = ParseChd(value, &chd);
            // Each --chd adds one more image.
            options.chds.push_back(chd);
        } else if (strcmp(arg, "--seed") == 0) {
            ok = ParseInt(value, 0, INT64_MAX, &number);
            options.seed = (uint64_t)number;
        } else {
            ok = false;
        }
        // A failed parse prints the option, its value and the usage text, then exits 2 before any
        // partly set field is used.
        if (!ok) {
            fprintf(stderr, "zorv-disc-builder: bad option %s%s%s\n%s", arg, value ? " " : "",
                    value ? value : "", kUsage);
            return 2;
        }
        // Skips the consumed value, so it is not read as the next option or as the directory.
        if (takesValue) {
            i++;
        }
    }
    if (directory == nullptr) {
        fputs(kUsage, stderr);
        return 2;
    }
    // These steps run in a fixed order whatever the command-line order: fill the assets, then
    // break the race entries, then reset placeholder entries to an empty asset. The reset replaces
    // whatever the earlier steps put in those entries.
    if (assets) {
        AssetBuilderFillDiscArchive(&options);
    }
    if (badRaceEntry) {
        AssetBuilderBreakRaceEntries(&options);
    }
    for (int entry : placeholders) {
        // Indices past the asset list are ignored.
        if ((size_t)entry < options.archiveAssets.size()) {
            options.archiveAssets[(size_t)entry] = DiscBuilderArchiveAsset{};
        }
    }
    DiscBuilderManifest manifest;
    // On failure, exit 1 without printing the manifest or the list of written files.
    if (!DiscBuilderWrite(&options, directory, &manifest)) {
        return 1;
    }
    // The manifest goes to standard output and the file list to standard error, so a caller can
    // capture the manifest alone.
    if (printManifest) {
        fputs(DiscBuilderManifestText(&manifest).c_str(), stdout);
    }
    SayWritten(manifest);
    return 0;
}
