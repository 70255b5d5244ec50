// The user's disc image: choosing it, opening it (a CUE sheet with its BIN
// files, one raw BIN or a CHD), and reading the data track's raw sectors.
#pragma once

#include "data/disc_iso.h"
#include "data/disc_paths.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libcd_cue.h"

#include <stddef.h>
#include <stdint.h>

// A fingerprint is "sha256:" and 64 hexadecimal digits.
enum { kHostDiscFingerprintSize = 72 };

struct HostDisc {
    int dataFd;          // CUE and BIN images: the file holding the data track, -1 none
    int32_t chd;         // the image is a CHD
    int64_t dataOffset;  // byte offset of the data track's first sector in its file
    int32_t dataBase;    // the data track's first sector on the drive's disc
    int32_t dataSectors; // sectors of the data track the image holds
    DiscExtent archive;  // ZORV.BIN
    DiscExtent movie;    // ZORV.STR
    int32_t userDataOffset;
    char path[kDiscPathSize];  // the file holding the data track
    char image[kDiscPathSize]; // the image as chosen: the CUE sheet, BIN or CHD
};

extern HostDisc g_ZorvHostDisc;

// What HostInitDisc found.
enum {
    kHostDiscOpened = 1,
    kHostDiscRefused = 0,   // the image given or chosen cannot be played; the lines why are said
    kHostDiscNotGiven = -1, // none set, remembered or beside the program, and none chosen in the dialog
};

// Opens the image named by disc.image, else the one remembered, else the
// first beside the program, else one chosen in the dialog.
int HostInitDisc(void);
int HostOpenDiscImage(const char *path);
// Why the last HostOpenDiscImage failed: one line without its end, such as
// "not a CD image (no ISO 9660 volume)"; "" after a success.
const char *HostDiscOpenCause(void);
void HostCloseDiscImage(void);
int HostTryOpenAdjacentDisc(void *user, const char *path);
int HostOpenDataTrack(const char *path);
// One raw sector of the data track, numbered from the track's start (the
// same numbers for every image form).
int HostReadRawSector(void *user, int32_t sector, uint8_t *buffer);
// What the last failed HostReadRawSector could not read, and why.
const char *HostDiscReadFailure(void);
int HostReadBinAudio(int32_t sector, uint8_t *buffer, void *user);
void HostSaveDiscPath(const char *path);
int HostShowDiscPicker(char *out, size_t size);
// The first data track of a CUE sheet: its file, the byte offset of its
// INDEX 01 in that file, its first sector on the drive's disc and its length
// as the sheet gives it (to the next track in the same file, else to the
// file's end).
struct DiscCueDataTrack {
    char path[kDiscPathSize];
    int64_t offset;
    int32_t base;
    int32_t sectors;
};
int DiscCueChooseDataTrack(const CdCueSheet *sheet, DiscCueDataTrack *out);
int DiscCueResolveDataTrack(const char *cue, DiscCueDataTrack *out);
// The audio tracks whose data end before the sheet says they do (a BIN cut
// inside them): the next track of the same file, or the end of the file for
// the last, lies past the file's whole sectors. Their numbers in order, at
// most room of them; the count of all.
int32_t DiscCueShortAudioTracks(const CdCueSheet *sheet, int32_t *numbers, int32_t room);
// One warning naming the short audio tracks of the sheet at cue, if any.
void DiscCueWarnShortAudioTracks(const char *cue);
// A CD-DA file name ("...DA02...") to its track's position.
CdFile *DsSearchFile(CdFile *file, const char *name);

int HostDumpArchive(const char *path, char *digest);
int HostDiscFingerprint(char *out);
const char *HostDiscRegion(void);
