#include "tools/asset_builder/showroom_builder.h"

#include "data/car_model.h"
#include "game/car/car_identity.h"
#include "game/data/menu_sprites.h"

enum {
    kManualOnlyCar = 6,
    kTexelsPerHalfword = 4,
    kClutRowBase = 480,
    kClutsPerRow = 20,
    kClutWidth = 16,
};

int32_t AssetShowroomVariantCar(int32_t variant, int32_t *stage)
{
    *stage = 0;
    if (variant < 0 || variant >= kCarModelAssetCount) {
        return 0;
    }
    int32_t car = kCarIdentityCount - 1;
    while (car > 0 && g_CarModelBaseIndex[car] > variant) {
        car--;
    }
    *stage = variant - g_CarModelBaseIndex[car];
    return car;
}

int32_t AssetShowroomGearCount(int32_t car)
{
    static const uint8_t kGears[kCarIdentityCount] = {5, 5, 6, 4, 5, 6, 6, 5, 6, 7, 7, 7, 7};
    return car >= 0 && car < kCarIdentityCount ? kGears[car] : 0;
}

AssetBytes AssetBuildShowroomCarModel(int32_t number, uint16_t seed)
{
    AssetBytes bytes = AssetBuildCarModelAsset(AssetBuildMinimalModelBank(), seed);
    const int32_t variant = (number - kAssetShowroomCarModelFirst) / 2;
    int32_t stage = 0;
    const int32_t car = AssetShowroomVariantCar(variant, &stage);
    bytes[kCarModelHeaderAvailability] = car == kManualOnlyCar ? 0 : 1;
    bytes[kCarModelHeaderGearCount] = (uint8_t)AssetShowroomGearCount(car);
    bytes[kCarModelHeaderTuneUpOffered] = stage + 1 < CarModelVariantCount(car) ? 1 : 0;
    bytes[11] = kAssetShowroomSpecA;
    bytes[12] = kAssetShowroomSpecB;
    bytes[13] = kAssetShowroomSpecC;
    AssetPut16(bytes, 16, (uint16_t)(int16_t)kAssetShowroomFigure16);
    AssetPut16(bytes, 18, (uint16_t)(int16_t)kAssetShowroomFigure18);
    bytes[20] = kAssetShowroomFigure20;
    bytes[21] = kAssetShowroomFigure21;
    AssetPut16(bytes, 22, (uint16_t)(int16_t)kAssetShowroomFigure22);
    return bytes;
}

void AssetAppendShowroomPieces(std::vector<AssetImage> &images, uint16_t seed)
{
    AssetImage palette;
    palette.palette = true;
    const int32_t clut = kShowroomSpriteClut;
    palette.paletteX = (uint16_t)(clut % kClutsPerRow * kClutWidth);
    palette.paletteY = (uint16_t)(kClutRowBase + clut / kClutsPerRow);
    palette.paletteWidth = kClutWidth;
    palette.paletteColours.assign(kClutWidth, 0);
    for (int i = 0; i < kShowroomSpriteCount; i++) {
        palette.paletteColours[(size_t)i + 1] = g_ShowroomSpriteColours[i];
    }
    for (int i = 0; i < kShowroomSpriteCount; i++) {
        const ShowroomSprite &sprite = g_ShowroomSprites[i];
        AssetImage image = palette;
        image.seed = seed;
        image.x = (uint16_t)(kShowroomSpritePageX + sprite.u / kTexelsPerHalfword);
        image.y = (uint16_t)(kShowroomSpritePageY + sprite.v);
        image.width = (uint16_t)(sprite.width / kTexelsPerHalfword);
        image.height = sprite.height;
        const uint16_t index = (uint16_t)(i + 1);
        image.pixels = {(uint16_t)(index * 0x1111)};
        images.push_back(image);
    }
}
