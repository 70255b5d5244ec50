/*
 * Reads a CUE sheet line by line into a fixed table of track records, where a track's number picks
 * its slot. Each FILE line resolves a path against the sheet's folder and measures that file in
 * sectors. A running base adds up the sizes of earlier files, so an INDEX 01 time inside a file
 * becomes an absolute sector. TRACK lines select the record and INDEX lines fill it. INDEX 00
 * times are held aside until the whole sheet is read, and then cue_track_ends derives each track's
 * exclusive end. Both public entry points share parse_cue_stream: one opens the sheet itself, the
 * other reads a stream the caller owns.
 */
#include "tesk/src/tesk/libcd_cue.h"

#include "tesk/src/platform/plat_unix.h"
#include "tesk/src/tesk/tesk_log.h"

#include <ctype.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

static const char kTeskModule[] = "tesk/src/tesk/libcd";

enum {
    // Must stay one above the width in the "%63s" of the TRACK scan, which leaves room for the
    // terminator.
    kCueTrackTypeSize = 64,
    kCueMaxMinute = 99,
    kCueSecondsPerMinute = 60,
};

int Tesk_CdOpenRegularFile(const char *path)
{
    return Tesk_OpenRegularFile(path, O_RDONLY);
}

// Size of a track file in whole sectors, a partial last sector counted.
static int32_t cue_file_sectors(const char *path)
{
    int fd = Tesk_CdOpenRegularFile(path);
    if (fd < 0) {
        TESK_LOG(kTeskLogWarning, "Failed to open file for size calculation: %s", path);
        // A file that cannot be measured counts as zero sectors. Its track then ends at its own
        // start unless a later track in the same file bounds it.
        return 0;
    }
    struct stat info;
    int measured = fstat(fd, &info) == 0 && info.st_size >= 0;
    close(fd);
    if (!measured) {
        TESK_LOG(kTeskLogWarning, "Failed to get file size: %s", path);
        return 0;
    }
    // Rounds up: a file one byte longer than N whole sectors counts N+1, and an empty file counts
    // 0.
    int64_t sectors = ((int64_t)info.st_size + kCdSectorBytes - 1) / kCdSectorBytes;
    // Clamped so that the cast to int32_t cannot wrap for a huge file.
    return sectors > kCdMaxSector ? kCdMaxSector : (int32_t)sectors;
}

// "KEYWORD" in any case followed by white space; the rest after that space.
static const char *cue_keyword(const char *line, const char *keyword)
{
    size_t length = strlen(keyword);
    // Whitespace must follow the keyword, so "FILENAME" does not match "FILE". Lines arrive
    // trimmed, so a bare keyword with nothing after it fails too, and a match always leaves a
    // non-empty rest.
    if (strncasecmp(line, keyword, length) != 0 || !isspace((unsigned char)line[length])) {
        return nullptr;
    }
    const char *rest = line + length;
    while (isspace((unsigned char)*rest)) {
        rest++;
    }
    return rest;
}

static int cue_path_is_absolute(const char *name)
{
    // A leading '/' or '\\' counts as absolute, and so does a drive prefix such as "C:".
    return name[0] == '/' || name[0] == '\\' || (name[0] != '\0' && name[1] == ':');
}

// The file a FILE line names, joined to the sheet's folder unless absolute.
// 0 when the line names nothing or the path does not fit.
static int cue_file_path(const char *sheet, const char *rest, char *out, size_t size)
{
    // Large enough because rest is always a piece of a line read into a buffer of this size.
    char name[kCdCueLineSize];
    size_t length = 0;
    if (rest[0] == '"') {
        // A quoted name runs to the next quote, so spaces are kept and the type word after the
        // quote is ignored; a missing closing quote rejects the line.
        const char *close = strchr(rest + 1, '"');
        if (close == nullptr) {
            return 0;
        }
        length = (size_t)(close - (rest + 1));
        memcpy(name, rest + 1, length);
    } else {
        // An unquoted name stops at the first white space, which drops the type word.
        while (rest[length] != '\0' && !isspace((unsigned char)rest[length])) {
            length++;
        }
        memcpy(name, rest, length);
    }
    name[length] = '\0';
    if (length == 0) {
        return 0;
    }
    size_t directory = 0;
    if (!cue_path_is_absolute(name)) {
        // The folder ends at the last '/', and only when there is none at the last '\\'. For
        // example, "discs/game.cue" with "track 01.bin" gives "discs/track 01.bin".
        const char *slash = strrchr(sheet, '/');
        if (slash == nullptr) {
            slash = strrchr(sheet, '\\');
        }
        directory = slash != nullptr ? (size_t)(slash - sheet) + 1 : 0;
    }
    // Needs one byte left for the terminator; on failure out is not written.
    if (directory + length >= size) {
        return 0;
    }
    memcpy(out, sheet, directory);
    // Copies the terminator as well (length + 1).
    memcpy(out + directory, name, length + 1);
    return 1;
}

static int32_t cue_track_type(const char *word)
{
    // Only these three words are matched, in any case; any other mode, such as a 2048-byte one,
    // becomes kCdTrackOther.
    if (strcasecmp(word, "AUDIO") == 0) {
        return kCdTrackAudio;
    }
    if (strcasecmp(word, "MODE1/2352") == 0) {
        return kCdTrackMode1;
    }
    if (strcasecmp(word, "MODE2/2352") == 0) {
        return kCdTrackMode2;
    }
    TESK_LOG(kTeskLogDebug, "Unknown track type: %s", word);
    return kCdTrackOther;
}

// "i mm:ss:ff" with nothing after it and every field in range.
static int cue_index_time(const char *rest, int *index, int32_t *sector)
{
    int i = -1;
    int minute = -1;
    int second = -1;
    int frame = -1;
    int used = 0;
    // %n records how much was consumed, so any non-blank text after the frame field rejects the
    // line.
    if (sscanf(rest, "%d %d:%d:%d%n", &i, &minute, &second, &frame, &used) != 4) {
        return 0;
    }
    for (const char *p = rest + used; *p != '\0'; p++) {
        if (!isspace((unsigned char)*p)) {
            return 0;
        }
    }
    // Seconds must be below 60 and frames below kCdSectorsPerSecond. The time then becomes minute
    // * kCdSectorsPerMinute + second * kCdSectorsPerSecond + frame, so 00:02:05 gives 2 *
    // kCdSectorsPerSecond + 5.
    if (i < 0 || i > kCdMaxTracks || minute < 0 || minute > kCueMaxMinute || second < 0 ||
        second >= kCueSecondsPerMinute || frame < 0 || frame >= kCdSectorsPerSecond) {
        return 0;
    }
    *index = i;
    *sector = minute * kCdSectorsPerMinute + second * kCdSectorsPerSecond + frame;
    return 1;
}

// Reads one line into line; 0 at the end of the file. A line longer than the
// buffer is consumed whole and comes back empty with *tooLong set.
static int cue_read_line(FILE *file, char *line, size_t size, int *tooLong)
{
    *tooLong = 0;
    if (fgets(line, (int)size, file) == nullptr) {
        return 0;
    }
    // No newline and not at end of file means fgets filled the buffer mid-line. The rest is
    // drained so the next call starts on a fresh line. A final line without a newline is returned
    // normally.
    if (strchr(line, '\n') == nullptr && !feof(file)) {
        *tooLong = 1;
        int c;
        while ((c = fgetc(file)) != EOF && c != '\n') {
        }
        line[0] = '\0';
    }
    return 1;
}

// Where each track stops: at the next track of the same file (its INDEX 00
// when the sheet gives one), else at the end of its file.
static void cue_track_ends(CdCueSheet *sheet, const int32_t *indexZero)
{
    // Records are indexed by number, and trackCount is the highest number, so gaps show up as
    // invalid records and are skipped.
    for (int32_t i = 0; i < sheet->trackCount; i++) {
        CdTrackRecord *track = &sheet->tracks[i];
        if (!track->valid) {
            continue;
        }
        int64_t fileEnd = track->fileSectors;
        if (i + 1 < sheet->trackCount) {
            const CdTrackRecord *next = &sheet->tracks[i + 1];
            // Only the record for the next number is checked. If that slot is a gap or uses
            // another file, the track runs to the end of its own file.
            if (next->valid && strcmp(next->path, track->path) == 0) {
                int64_t nextStart = next->hasIndexOne ? next->fileSector : fileEnd;
                // INDEX 00 and fileSector are both offsets inside the file, so a pregap that
                // starts before the next INDEX 01 cuts this track off at the pregap.
                if (indexZero[i + 1] >= 0 && indexZero[i + 1] < nextStart) {
                    nextStart = indexZero[i + 1];
                }
                fileEnd = nextStart;
            }
        }
        // Turns the in-file stop into an absolute one. For example, start 1000 with fileSector 150
        // and the next INDEX 01 at 400 gives 1000 - 150 + 400 = 1250.
        int64_t end = (int64_t)track->start - track->fileSector + fileEnd;
        // Keeps end from falling before start, for example when the file measured zero sectors or
        // the next track begins earlier.
        if (end < track->start) {
            end = track->start;
        }
        track->end = end > kCdMaxSector ? kCdMaxSector : (int32_t)end;
    }
}

static int parse_cue_stream(FILE *file, const char *path, CdCueSheet *sheet)
{
    // Every record starts invalid, so track numbers the sheet never names stay as gaps.
    memset(sheet, 0, sizeof(*sheet));
    char line[kCdCueLineSize];
    char current[kCdPathSize] = "";
    // sawFile means some FILE line was read; haveFile means the latest one resolved to a path.
    int haveFile = 0;
    int sawFile = 0;
    int32_t currentSectors = 0;
    // Absolute sector of the first sector of the current file, which is the sum of the sizes of
    // all earlier files.
    int64_t base = 0;
    CdTrackRecord *track = nullptr;
    int sawTrack = 0;
    // Indexed by track number minus one, in sectors inside the file; -1 means no INDEX 00.
    int32_t indexZero[kCdMaxTracks];
    for (int32_t &sector : indexZero) {
        sector = -1;
    }

    int tooLong = 0;
    while (cue_read_line(file, line, sizeof(line), &tooLong)) {
        if (tooLong) {
            TESK_LOG(kTeskLogWarning, "CUE line too long; ignored");
            continue;
        }
        char *text = line;
        // Trims both ends so that keywords match at the start and the trailing checks in
        // cue_index_time see no line end.
        while (isspace((unsigned char)*text)) {
            text++;
        }
        size_t length = strlen(text);
        while (length > 0 && isspace((unsigned char)text[length - 1])) {
            text[--length] = '\0';
        }

        const char *rest = nullptr;
        // Any other keyword, REM included, falls through to a warning and does not stop the parse.
        if ((rest = cue_keyword(text, "FILE")) != nullptr) {
            if (sawFile) {
                // The previous file's size moves the base even when that file could not be
                // measured, in which case it adds 0.
                base += currentSectors;
            }
            sawFile = 1;
            haveFile = cue_file_path(path, rest, current, sizeof(current));
            currentSectors = 0;
            if (!haveFile) {
                current[0] = '\0';
                TESK_LOG(kTeskLogError, "CUE FILE line names no usable file: %s", text);
            } else {
                currentSectors = cue_file_sectors(current);
            }
        } else if ((rest = cue_keyword(text, "TRACK")) != nullptr) {
            track = nullptr;
            sawTrack = 1;
            int number = 0;
            char type[kCueTrackTypeSize];
            // An unparsable TRACK line is skipped without a log, and because track is now null,
            // its INDEX lines are skipped as well.
            if (sscanf(rest, "%d %63s", &number, type) != 2) {
                continue;
            }
            if (number < 1 || number > kCdMaxTracks) {
                TESK_LOG(kTeskLogError, "Invalid track number: %d", number);
                continue;
            }
            // A track before any FILE line keeps an empty path and fails
            // where it is read; one after a FILE line that named nothing
            // usable is dropped.
            if (sawFile && !haveFile) {
                TESK_LOG(kTeskLogError, "TRACK %d has no usable FILE", number);
                continue;
            }
            // A repeated track number clears and reuses the same slot, so the last declaration
            // wins.
            track = &sheet->tracks[number - 1];
            memset(track, 0, sizeof(*track));
            memcpy(track->path, current, sizeof(track->path));
            track->number = number;
            track->valid = 1;
            track->type = cue_track_type(type);
            track->fileSectors = currentSectors;
            // Drops an INDEX 00 left over from an earlier declaration of the same number.
            indexZero[number - 1] = -1;
            if (number > sheet->trackCount) {
                sheet->trackCount = number;
            }
        } else if ((rest = cue_keyword(text, "INDEX")) != nullptr) {
            if (!sawTrack) {
                TESK_LOG(kTeskLogError, "INDEX found before TRACK");
                continue;
            }
            int index = 0;
            int32_t sector = 0;
            // sawTrack only tells a stray INDEX apart from one whose TRACK line was rejected; the
            // second case is skipped without a log.
            if (track == nullptr) {
                continue; // its TRACK line was ignored
            }
            if (!cue_index_time(rest, &index, &sector)) {
                TESK_LOG(kTeskLogWarning, "CUE INDEX ignored: %s", text);
                continue;
            }
            if (index == 0) {
                // Kept as an offset inside the file and used only when the ends are derived.
                indexZero[track->number - 1] = sector;
            } else if (index == 1) {
                // Checked in 64 bits so the absolute start fits in int32_t; an INDEX 01 after an
                // unusable FILE line is dropped.
                if ((sawFile && !haveFile) || base + sector > kCdMaxSector) {
                    TESK_LOG(kTeskLogWarning, "CUE INDEX ignored: %s", text);
                    continue;
                }
                // A track's pregap may end the previous file: its INDEX 01
                // then lies in the file named since its TRACK line.
                if (strcmp(track->path, current) != 0) {
                    memcpy(track->path, current, sizeof(track->path));
                    track->fileSectors = currentSectors;
                }
                track->fileSector = sector;
                track->start = (int32_t)(base + sector);
                track->hasIndexOne = 1;
                TESK_LOG(kTeskLogDebug, "Track %02d: %s at sector %d", (int)track->number, track->path,
                         (int)track->start);
            }
        } else {
            TESK_LOG(kTeskLogWarning, "CUE line not recognized: %s", text);
        }
    }
    // With no track the sheet stays all zero; INDEX values other than 0 and 1 never reach here.
    if (sheet->trackCount <= 0) {
        TESK_LOG(kTeskLogError, "No valid tracks found in CUE file");
        return -1;
    }
    cue_track_ends(sheet, indexZero);
    TESK_LOG(kTeskLogDebug, "Parsed CUE file: %d tracks", (int)sheet->trackCount);
    return 0;
}

int Tesk_CdParseCue(const char *path, CdCueSheet *sheet)
{
    // Null arguments return before the sheet is touched.
    if (path == nullptr || sheet == nullptr) {
        return -1;
    }
    int fd = Tesk_CdOpenRegularFile(path);
    // If fdopen fails, the descriptor is closed here; otherwise fclose below closes it with the
    // stream.
    FILE *file = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (file == nullptr) {
        if (fd >= 0) {
            close(fd);
        }
        TESK_LOG(kTeskLogError, "error opening CUE file %s", path);
        // Clears the sheet so that a failed open leaves zero tracks, as a failed parse does.
        memset(sheet, 0, sizeof(*sheet));
        return -1;
    }
    int parsed = parse_cue_stream(file, path, sheet);
    fclose(file);
    return parsed;
}

int Tesk_CdParseCueText(FILE *text, const char *path, CdCueSheet *sheet)
{
    if (text == nullptr || path == nullptr || sheet == nullptr) {
        return -1;
    }
    return parse_cue_stream(text, path, sheet);
}
