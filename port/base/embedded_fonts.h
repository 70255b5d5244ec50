#pragma once

// The TrueType fonts built into the program, each whole with font 0 at its
// start: IBM Plex Sans (regular) for the settings overlay and Archivo Black
// for the title-menu labels. Both are under the SIL Open Font License.

#include <stdint.h>

extern const unsigned char ibm_plex_sans_ttf[];
extern const uint32_t ibm_plex_sans_ttf_len;
extern const unsigned char archivo_black_ttf[];
extern const uint32_t archivo_black_ttf_len;
