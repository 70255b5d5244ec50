// Stand-in for the movie-frame upload until the window and present backend
// carries it: the arguments are checked as the real upload checks them and
// the picture goes nowhere.
#include "tesk/src/platform/video.h"

int Tesk_VideoUploadRgb24Frame(const uint8_t *rgb, int width, int height)
{
    return rgb != nullptr && width >= 1 && width <= 1024 && height >= 1 && height <= 240;
}
