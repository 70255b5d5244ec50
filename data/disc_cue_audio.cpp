// Audio tracks cut short: a CUE sheet's BIN that ends inside its audio
// tracks still plays (the data track is whole), but the music of the tracks
// past the end stops where their data do, and the user is told once.
#include "data/host_disc.h"
#include "tesk/src/tesk/libcd_cue.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kShortTrackListSize = kCdMaxTracks * 4 + 1 };

int32_t DiscCueShortAudioTracks(const CdCueSheet *sheet, int32_t *numbers, int32_t room)
{
    int32_t count = 0;
    for (int32_t i = 0; sheet != nullptr && i < sheet->trackCount && i < kCdMaxTracks; i++) {
        const CdTrackRecord *track = &sheet->tracks[i];
        if (!track->valid || !track->hasIndexOne || track->type != kCdTrackAudio) {
            continue;
        }
        // The track's end inside its file, as the sheet gives it.
        const int64_t fileEnd = (int64_t)track->end - track->start + track->fileSector;
        if (fileEnd <= track->fileSectors && track->fileSector < track->fileSectors) {
            continue;
        }
        if (numbers != nullptr && count < room) {
            numbers[count] = track->number;
        }
        count++;
    }
    return count;
}

void DiscCueWarnShortAudioTracks(const char *cue)
{
    CdCueSheet *sheet = (CdCueSheet *)malloc(sizeof(CdCueSheet));
    int32_t numbers[kCdMaxTracks];
    const int32_t count =
        sheet != nullptr && Tesk_CdParseCue(cue, sheet) == 0 ? DiscCueShortAudioTracks(sheet, numbers, kCdMaxTracks)
                                                              : 0;
    free(sheet);
    if (count == 0) {
        return;
    }
    char list[kShortTrackListSize] = "";
    size_t used = 0;
    for (int32_t n = 0; n < count && n < kCdMaxTracks; n++) {
        const int written = snprintf(list + used, sizeof(list) - used, "%s%d", n > 0 ? ", " : "", (int)numbers[n]);
        used += written > 0 ? (size_t)written : 0;
    }
    fprintf(stderr, "zorv-port: audio track%s %s of %s end%s before the CUE sheet says; the music stops where the "
                    "data end\n",
            count > 1 ? "s" : "", list, cue, count > 1 ? "" : "s");
}
