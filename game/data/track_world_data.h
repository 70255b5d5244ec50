#pragma once

// Drawing values of the scenes over the track world (attract demo, music
// select) that the disc's images do not tell. Every value here is our own:
// authored for this project, not taken from any release of the game. Read
// by game/scene (attract_scenes.cpp, bgm_select_bar.cpp) and matched by the
// asset builder's music-select image.

#include <stdint.h>

// ---- Music select bar (read by game/scene, DrawBgmSelectBar) ----
// The bar's 4-bit image: buttons at u = 20 x button and this v, the shuffle
// banner and the titles in the rows the scene gives; two palettes, plain
// and highlighted, one row apart.
enum {
    kBgmBarImageX = 896, // video memory place of the image (page 14)
    kBgmBarImageY = 0,
    kBgmBarImageRows = 160,
    kBgmBarPageWord = 14,  // 4-bit texels, page (896, 0)
    kBgmBarPaletteX = 896, // the plain palette's place; the highlighted one a row below
    kBgmBarPaletteY = 496,
    kBgmBarButtonV = 0,
    kBgmBarTileGrey = 48,     // the dark panel behind the bar
    kBgmBarTilePageWord = 78, // subtractive blend over page 14
};

// ---- Attract demo title (read by game/scene, DrawAttractTitle) ----
// The grand-prix image's page and palette that the logo, caption and
// course strip are cut from.
enum {
    kAttractTitlePageWord = 8, // 4-bit texels, page (512, 0)
    kAttractTitleClut = 0x7C20,
};

// ---- Prologue text (read by game/scene, the prologue) ----
enum {
    kPrologueTextClut = 30924, // the menus' bright text palette
};
