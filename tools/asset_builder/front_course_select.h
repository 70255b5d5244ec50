// Course select's panel pieces as the menu sheets place them: the CLASS
// word, the large digits, the prize rows and the money unit on texture
// pages (704, 256) and (640, 256), all with the panel's palette (CLUT index
// 580, word 0x7F40). Each is a flat area of its own palette index; the
// palette keeps the title image's hint pieces (indices 1..3) as they are,
// so the two images agree on the shared palette.
#pragma once

#include "tools/asset_builder/asset_builder.h"

extern const AssetTitlePiece kAssetCourseSelectPieces[];
extern const int kAssetCourseSelectPieceCount;

// An image chain of the pieces, each with the whole shared palette.
AssetBytes AssetBuildCourseSelectImage(void);
