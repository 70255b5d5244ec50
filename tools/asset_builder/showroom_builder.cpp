/*
 * Builds the showroom's content in code: a two-box car body bank, a rival bank of seven coloured
 * bodies with wheels followed by plain filler models, car model assets whose header bytes are set
 * per variant, and the showroom sprites as flat pieces sharing one CLUT.
 * AssetBuildShowroomCarModel turns an archive entry into a variant and then, through
 * AssetShowroomVariantCar and AssetShowroomGearCount, into the car's availability, gear count and
 * tune-up bytes. BoxModel and AppendCorners share one corner numbering, so a box's faces are right
 * only when BoxModel gets the vertex index at which AppendCorners began that box.
 */
#include "tools/asset_builder/showroom_builder.h"

#include "data/car_model.h"
#include "game/car/car_identity.h"
#include "game/data/menu_sprites.h"

// CLUT k sits at x = (k % 20) * 16, y = 480 + k / 20, so CLUT 23 is at (48, 481); image x and
// widths count 16-bit words of four 4-bit texels.
enum {
    kManualOnlyCar = 6,
    kTexelsPerHalfword = 4,
    kClutRowBase = 480,
    kClutsPerRow = 20,
    kClutWidth = 16,
};

// Out-of-range variants give car 0 at stage 0; otherwise the stage is the variant's distance from
// the chosen car's base index.
int32_t AssetShowroomVariantCar(int32_t variant, int32_t *stage)
{
    *stage = 0;
    if (variant < 0 || variant >= kCarModelAssetCount) {
        return 0;
    }
    int32_t car = kCarIdentityCount - 1;
    // Scans down from the last car to the first whose base index does not exceed the variant; the
    // car > 0 test stops the scan at car 0, so the result is never negative.
    while (car > 0 && g_CarModelBaseIndex[car] > variant) {
        car--;
    }
    *stage = variant - g_CarModelBaseIndex[car];
    return car;
}

int32_t AssetShowroomGearCount(int32_t car)
{
    static const uint8_t kGears[kCarIdentityCount] = {5, 5, 6, 4, 5, 6, 6, 5, 6, 7, 7, 7, 7};
    // A car outside the table gets 0 gears.
    return car >= 0 && car < kCarIdentityCount ? kGears[car] : 0;
}

namespace {

struct Box {
    int16_t x0, x1, y0, y1, z0, z1; // world units, y down: y0 the top
};

constexpr int16_t kModelUnitsPerWorld = 4; // models are drawn in quarter units

const Box kLowerBody = {-36, 36, -36, 0, -100, 16};
const Box kUpperBody = {-28, 28, -60, -36, -70, -20};
// A rival's wheels: one wheel round its own origin, and the rear axle's pair
// under the body.
const Box kSingleWheel = {-6, 6, -16, 0, -8, 8};
// One box spans both rear wheels across x -40..40 rather than two separate boxes.
const Box kAxleWheels = {-40, 40, -16, 0, -90, -74};
constexpr uint8_t kWheelRgb[3] = {24, 24, 24};

// The six faces of a box over its corners 8k.. (corner c at x bit 0, y bit
// 1, z bit 2), each in the console's corner order as seen from outside:
// top left, top right, bottom left, bottom right.
AssetModel BoxModel(uint16_t first, const uint8_t rgb[3] = kAssetCarBodyRgb)
{
    static const uint8_t kFaces[6][4] = {
        {1, 5, 3, 7}, // +x, seen with z to the right and y down
        {4, 0, 6, 2}, // -x
        {5, 4, 7, 6}, // +z
        {0, 1, 2, 3}, // -z
        {4, 5, 0, 1}, // top (-y): x to the right, z up the picture
        {2, 3, 6, 7}, // bottom (+y)
    };
    std::vector<AssetBytes> faces;
    for (const uint8_t *corners : kFaces) {
        // Each face is 16 bytes: four 16-bit vertex indices at 0..7, the colour at 8..10, and the
        // rest left zero.
        AssetBytes face(16, 0);
        for (int k = 0; k < 4; k++) {
            AssetPut16(face, 2 * (size_t)k, (uint16_t)(first + corners[k]));
        }
        face[8] = rgb[0], face[9] = rgb[1], face[10] = rgb[2];
        faces.push_back(face);
    }
    AssetModel model;
    // All six faces go in one group of type 0, the flat kind.
    model.groups = {AssetFaceGroup(0, faces)};
    return model;
}

void AppendCorners(std::vector<AssetVertex> &vertices, const Box &box)
{
    // Corner c takes x1 when bit 0 is set, y1 for bit 1 and z1 for bit 2, scaled by 4; corner 5 of
    // the lower body is (144, -144, 64).
    for (int c = 0; c < 8; c++) {
        vertices.push_back({(int16_t)(kModelUnitsPerWorld * ((c & 1) != 0 ? box.x1 : box.x0)),
                            (int16_t)(kModelUnitsPerWorld * ((c & 2) != 0 ? box.y1 : box.y0)),
                            (int16_t)(kModelUnitsPerWorld * ((c & 4) != 0 ? box.z1 : box.z0))});
    }
}

} // namespace

AssetBytes AssetBuildCarBodyBank(void)
{
    std::vector<AssetVertex> vertices;
    // The lower body takes vertices 0..7 and the upper 8..15, matching BoxModel(0) and
    // BoxModel(8).
    AppendCorners(vertices, kLowerBody);
    AppendCorners(vertices, kUpperBody);
    return AssetBuildModelBank({BoxModel(0), BoxModel(8)}, vertices);
}

void AssetRivalBodyRgb(int32_t body, uint8_t rgb[3])
{
    rgb[0] = rgb[1] = 248;
    // Blue steps by 32 per body, so bodies 0..6 get blue 0..192.
    rgb[2] = (uint8_t)(32 * body);
}

AssetBytes AssetBuildRivalCarBank(uint32_t models)
{
    std::vector<AssetVertex> vertices;
    std::vector<AssetModel> bank;
    // Each body appends 32 vertices (four boxes), so body b's boxes start at 32b, and pushes five
    // models, giving models 5b..5b+4.
    for (int32_t body = 0; body < kAssetRivalBodies; body++) {
        uint8_t rgb[3];
        AssetRivalBodyRgb(body, rgb);
        const uint16_t first = (uint16_t)vertices.size();
        for (const Box *box : {&kLowerBody, &kUpperBody, &kSingleWheel, &kAxleWheels}) {
            AppendCorners(vertices, *box);
        }
        bank.push_back(BoxModel(first, rgb));
        bank.push_back(BoxModel((uint16_t)(first + 8), rgb));
        bank.push_back(BoxModel((uint16_t)(first + 16), kWheelRgb));
        bank.push_back(BoxModel((uint16_t)(first + 24), kWheelRgb));
        // The middle model reuses the two body boxes' vertices, with the upper box's face group
        // added as a second group.
        AssetModel middle = BoxModel(first, rgb);
        middle.groups.push_back(BoxModel((uint16_t)(first + 8), rgb).groups[0]);
        bank.push_back(middle);
    }
    // The models past the bodies keep the shape of any bank's: one flat face
    // in (100 + model, 0, 0) over the builder's fixed four-vertex pattern.
    const uint16_t pattern = (uint16_t)vertices.size();
    // The pattern sits right after the 224 body vertices; vertex i is (100 (i & 1), 100 ((i >> 1)
    // & 1), -100 i), so vertex 3 is (100, 100, -300).
    for (int16_t i = 0; i < 4; i++) {
        vertices.push_back({(int16_t)(100 * (i & 1)), (int16_t)(100 * ((i >> 1) & 1)), (int16_t)(-100 * i)});
    }
    // Filler starts at model 35; when models is 35 or less, none are added.
    for (uint32_t m = (uint32_t)bank.size(); m < models; m++) {
        AssetBytes face(16, 0);
        for (uint16_t k = 0; k < 4; k++) {
            AssetPut16(face, 2 * (size_t)k, (uint16_t)(pattern + k));
        }
        // Red is 100 + m truncated to a byte, so model 35 is 135.
        face[8] = (uint8_t)(100 + m);
        AssetModel model;
        model.groups = {AssetFaceGroup(0, {face})};
        bank.push_back(model);
    }
    return AssetBuildModelBank(bank, vertices);
}

AssetBytes AssetBuildShowroomCarModel(int32_t number, uint16_t seed)
{
    AssetBytes bytes = AssetBuildCarModelAsset(AssetBuildCarBodyBank(), seed);
    // These header words are overwritten after AssetBuildCarModelAsset has built the asset.
    AssetPut16(bytes, 0, kAssetCarWheelX);
    AssetPut16(bytes, 2, kAssetCarWheelY);
    AssetPut16(bytes, 4, kAssetCarWheelZ);
    AssetPut16(bytes, 6, kAssetCarRideHeight);
    // Entries come in pairs from 10, so entries 10 and 11 are variant 0 and entry 14 is variant 2.
    const int32_t variant = (number - kAssetShowroomCarModelFirst) / 2;
    int32_t stage = 0;
    const int32_t car = AssetShowroomVariantCar(variant, &stage);
    // Car 6 gets 0; every other car gets 1.
    bytes[kCarModelHeaderAvailability] = car == kManualOnlyCar ? 0 : 1;
    bytes[kCarModelHeaderGearCount] = (uint8_t)AssetShowroomGearCount(car);
    // Stage 0 of a car with three variants gives 1, while its stage 2 gives 0.
    bytes[kCarModelHeaderTuneUpOffered] = stage + 1 < CarModelVariantCount(car) ? 1 : 0;
    bytes[11] = kAssetShowroomSpecA;
    bytes[12] = kAssetShowroomSpecB;
    bytes[13] = kAssetShowroomSpecC;
    // Negative figures pass through int16_t, so their two's-complement word is stored: -1250
    // becomes 0xFB1E.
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
    // The sprite CLUT's position follows the row layout in the enum above.
    palette.paletteX = (uint16_t)(clut % kClutsPerRow * kClutWidth);
    palette.paletteY = (uint16_t)(kClutRowBase + clut / kClutsPerRow);
    palette.paletteWidth = kClutWidth;
    // Entry 0 stays 0 and sprite i takes entry i + 1, so the sprite count must stay below 16 to
    // fit the CLUT.
    palette.paletteColours.assign(kClutWidth, 0);
    for (int i = 0; i < kShowroomSpriteCount; i++) {
        palette.paletteColours[(size_t)i + 1] = g_ShowroomSpriteColours[i];
    }
    for (int i = 0; i < kShowroomSpriteCount; i++) {
        const ShowroomSprite &sprite = g_ShowroomSprites[i];
        // Each image starts as a copy of the palette image, so every piece carries the CLUT fields
        // with it.
        AssetImage image = palette;
        image.seed = seed;
        // Sprite u and width are in texels and become word columns, so u 64 lands 16 words into
        // the page.
        image.x = (uint16_t)(kShowroomSpritePageX + sprite.u / kTexelsPerHalfword);
        image.y = (uint16_t)(kShowroomSpritePageY + sprite.v);
        image.width = (uint16_t)(sprite.width / kTexelsPerHalfword);
        image.height = sprite.height;
        const uint16_t index = (uint16_t)(i + 1);
        // One pixel word holds the entry in all four nibbles, e.g. 0x3333 for sprite 2.
        image.pixels = {(uint16_t)(index * 0x1111)};
        images.push_back(image);
    }
}
