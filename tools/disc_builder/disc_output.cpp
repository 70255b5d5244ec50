// Files and folders, CUE sheets and the manifest text.
#include "tools/disc_builder/disc_builder_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Creates every directory along path, like mkdir -p: first each prefix that ends just before a
// '/', then the whole path, so parents always exist before children. Starting at index 1 skips the
// empty prefix of an absolute path. An entry that already exists (EEXIST) is accepted. Returns 1
// on success, or 0 after printing the failing prefix. An empty path creates nothing and returns 1.
// Example: "out/a/b" makes "out", then "out/a", then "out/a/b".
int DiscMakeDirectories(const std::string &path)
{
    for (size_t slash = 1; slash <= path.size(); slash++) {
        if (slash != path.size() && path[slash] != '/') {
            continue;
        }
        std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            fprintf(stderr, "zorv-disc-builder: cannot create %s: %s\n", prefix.c_str(),
                    strerror(errno));
            return 0;
        }
    }
    return 1;
}

// Writes size bytes from data to path, replacing any earlier file. Returns 1 on success, or 0
// after printing a message.
int DiscWriteFile(const std::string &path, const uint8_t *data, size_t size)
{
    // O_TRUNC drops an earlier file's contents, so a shorter rewrite keeps no stale bytes past its
    // end. The mode 0644 is applied before the umask.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        fprintf(stderr, "zorv-disc-builder: cannot create %s: %s\n", path.c_str(), strerror(errno));
        return 0;
    }
    size_t done = 0;
    // write may store fewer bytes than asked, so the loop resumes at done until all size bytes are
    // out. A size of 0 writes nothing and leaves an empty file.
    while (done < size) {
        ssize_t wrote = write(fd, data + done, size - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        // A zero-byte write counts as a failure, so the loop cannot spin without progress.
        if (wrote <= 0) {
            fprintf(stderr, "zorv-disc-builder: cannot write %s: %s\n", path.c_str(),
                    strerror(errno));
            close(fd);
            return 0;
        }
        done += (size_t)wrote;
    }
    // close is checked too, because an error from earlier writing can be reported only there.
    if (close(fd) != 0) {
        fprintf(stderr, "zorv-disc-builder: cannot write %s: %s\n", path.c_str(), strerror(errno));
        return 0;
    }
    return 1;
}

namespace {

// Appends one "key=value" line; the manifest is a sequence of such lines. Callers that build the
// key as a std::string pass .c_str() to reach this text-valued overload.
void Line(std::string *out, const char *key, const std::string &value)
{
    *out += key;
    *out += '=';
    *out += value;
    *out += '\n';
}

// Numeric values: a std::string key or an integer value selects this overload, and the number is
// written in decimal. Example: "lead_out" with 4500 gives "lead_out=4500".
void Line(std::string *out, const std::string &key, long long value)
{
    Line(out, key.c_str(), std::to_string(value));
}

// Paths below the disc's folder are written relative to it.
std::string Relative(const DiscBuilderManifest *manifest, const std::string &path)
{
    // The directory prefix is stripped only when a '/' follows it. With directory "/tmp/d",
    // "/tmp/d/x.cue" gives "x.cue", but "/tmp/dx/y" is kept whole. The directory itself and an
    // empty path are also returned unchanged.
    const std::string &base = manifest->directory;
    if (path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
        path[base.size()] == '/') {
        return path.substr(base.size() + 1);
    }
    return path;
}

const char *PregapName(DiscBuilderPregap pregap)
{
    // Any value other than the two named kinds, kDiscPregapNone included, is written as "none".
    switch (pregap) {
    case kDiscPregapStored:
        return "stored";
    case kDiscPregapDirective:
        return "directive";
    case kDiscPregapNone:
        break;
    }
    return "none";
}

// Writes an extent as two numeric lines, NAME.start and NAME.size.
void ExtentLines(std::string *out, const char *name, const DiscBuilderExtent &extent)
{
    Line(out, std::string(name) + ".start", extent.start);
    Line(out, std::string(name) + ".size", extent.size);
}

} // namespace

// Builds the manifest text as key=value lines in a fixed order, with paths made relative to the
// disc folder. Keys of repeated items carry an index: chd.N counting from 0, track.NUMBER. using
// each track's own number, archive.N. for the first archiveEntryCount entries, course.N, and
// movie.N. for the first movieCount entries.
std::string DiscBuilderManifestText(const DiscBuilderManifest *m)
{
    std::string out;
    Line(&out, "format", "zorv-disc-builder 1");
    Line(&out, "cue", Relative(m, m->cuePath));
    Line(&out, "bin", Relative(m, m->binPath));
    Line(&out, "multi_cue", Relative(m, m->multiCuePath));
    Line(&out, "raw_bin", Relative(m, m->rawBinPath));
    Line(&out, "files", Relative(m, m->filesDirectory));
    Line(&out, "archive_file", Relative(m, m->archivePath));
    for (size_t i = 0; i < m->chdPaths.size(); i++) {
        Line(&out, ("chd." + std::to_string(i)).c_str(), Relative(m, m->chdPaths[i]));
    }
    Line(&out, "data_mode", m->dataMode);
    Line(&out, "user_data_offset", m->userDataOffset);
    Line(&out, "data_track_sectors", m->dataTrackSectors);
    Line(&out, "data_pregap_stored", m->dataPregapStored ? 1 : 0);
    Line(&out, "lead_out", m->leadOut);
    Line(&out, "track_count", (long long)m->tracks.size());
    for (const DiscBuilderTrack &t : m->tracks) {
        std::string key = "track." + std::to_string(t.number) + ".";
        // Audio tracks are AUDIO. Every data track is named by the disc-wide data mode, and it is
        // MODE1/2352 only when dataMode is 1.
        Line(&out, (key + "type").c_str(), t.audio ? "AUDIO" : (m->dataMode == 1 ? "MODE1/2352" : "MODE2/2352"));
        Line(&out, key + "start", t.start);
        Line(&out, key + "sectors", t.sectors);
        Line(&out, (key + "pregap").c_str(), PregapName(t.pregap));
        Line(&out, key + "pregap_sectors", t.pregapSectors);
        Line(&out, key + "cue_start", t.cueStart);
        Line(&out, key + "cue_multi_start", t.cueMultiStart);
        Line(&out, key + "bin_offset", (long long)t.binOffset);
        Line(&out, (key + "multi_bin").c_str(), Relative(m, t.multiBinPath));
        Line(&out, key + "multi_bin_offset", (long long)t.multiBinOffset);
        // tone_hz is written only for a positive tone, so a track without one adds no line.
        if (t.toneHz > 0) {
            Line(&out, key + "tone_hz", t.toneHz);
        }
    }
    Line(&out, "boot_name", m->bootName);
    Line(&out, "region", m->region);
    Line(&out, "system_cnf", m->hasSystemCnf ? 1 : 0);
    ExtentLines(&out, "system_cnf", m->systemCnf);
    Line(&out, "boot_executable", m->hasBootExecutable ? 1 : 0);
    ExtentLines(&out, "boot_executable", m->bootExecutable);
    Line(&out, "stream_table_offset", m->streamTableOffset);
    ExtentLines(&out, "archive", m->archive);
    Line(&out, "archive.entries", m->archiveEntryCount);
    for (int e = 0; e < m->archiveEntryCount; e++) {
        std::string key = "archive." + std::to_string(e) + ".";
        Line(&out, key + "start", m->archiveStarts[e]);
        Line(&out, key + "size", m->archiveSizes[e]);
        Line(&out, (key + "kind").c_str(), m->archiveKinds[e]);
    }
    // Each course is a single line holding two labelled numbers, e.g. "course.0=points 12
    // lap_length 3000".
    for (size_t k = 0; k < m->courses.size(); k++) {
        Line(&out, ("course." + std::to_string(k)).c_str(),
             "points " + std::to_string(m->courses[k].pointCount) + " lap_length " +
                 std::to_string(m->courses[k].lapLength));
    }
    ExtentLines(&out, "movie", m->movie);
    Line(&out, "movie.sectors", m->movieSectorCount);
    Line(&out, "movie.file", m->movieFile);
    Line(&out, "movie.channel", m->movieChannel);
    Line(&out, "movie.count", m->movieCount);
    for (int i = 0; i < m->movieCount; i++) {
        std::string key = "movie." + std::to_string(i) + ".";
        Line(&out, key + "start", m->movieStarts[i]);
        Line(&out, key + "frames", m->movieFrames[i]);
        Line(&out, key + "sectors", m->movieSectors[i]);
    }
    return out;
}
