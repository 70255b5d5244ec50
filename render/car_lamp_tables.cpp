// Lamp tables of the car bodies: the modern presentation's own data,
// authored by us. Data only.
//
// Given: the player's headlights at (-64.9, 41.6, 342.7) and (64.4, 41.6,
// 342.9) on material 3 with their round-lens rectangles, and the player's
// tail-or-brake lamps at (+-74, 47, -48) on material 0; the track-bank cars'
// headlights at (-88.7, 29.0, 478.3) and (85.8, 28.9, 478.8) and tail lamps
// at (93.0, 40, -127.4) and (-99.4, 40, -127.4).
//
// Ours: every player table repeats the player row and every class and rival
// type row repeats the track-bank row until each model is measured; the
// track-bank tail lamps show tail or brake; the two extra tail lamps of the
// six-lamp bodies sit 20 units inboard of the outer ones; every lamp without
// a given material uses material 0, square lenses and an empty rectangle (no
// texture patch).
#include "render/car_lamp_tables.h"

namespace {

// The two given rows, each with the two inner tail lamps of the six-lamp
// bodies after them; a four-lamp body uses the first four.
constexpr CarLampBody kPlayerBody = {{
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {-54.0f, 47.0f, -48.0f}, kCarLampTail, 0},
    {0, 0, 0, 0, 0, {54.0f, 47.0f, -48.0f}, kCarLampTail, 0},
}};
constexpr CarLampBody kTrackBankBody = {{
    {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
    {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
    {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {73.0f, 40.0f, -127.4f}, kCarLampTail, 0},
    {0, 0, 0, 0, 0, {-79.4f, 40.0f, -127.4f}, kCarLampTail, 0},
}};
constexpr CarLampRow kTrackBankRow = {{kTrackBankBody.lamps[0], kTrackBankBody.lamps[1], kTrackBankBody.lamps[2],
                                       kTrackBankBody.lamps[3]}};

// Each body keeps a table of its own, to be measured on its own: 30 bodies
// for the 32 own-car asset numbers (30 and 32 share one, as do 56 and 58).
const CarLampBody s_PlayerBodies[30] = {
    kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody,
    kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody,
    kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody,
    kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody, kPlayerBody,
};

const CarLampBody s_RivalTypeBodies[kCarLampRivalTypes] = {
    kTrackBankBody, kTrackBankBody, kTrackBankBody, kTrackBankBody, kTrackBankBody,
};

} // namespace

// ---- Player's own cars, by asset number (38, 40, 42 and 44 have six lamps) ----

const CarLampTable g_CarLampPlayerTables[kCarLampPlayerRows] = {
    {10, 4, s_PlayerBodies[0].lamps},   {12, 4, s_PlayerBodies[1].lamps},   {14, 4, s_PlayerBodies[2].lamps},
    {16, 4, s_PlayerBodies[3].lamps},   {18, 4, s_PlayerBodies[4].lamps},   {20, 4, s_PlayerBodies[5].lamps},
    {22, 4, s_PlayerBodies[6].lamps},   {24, 4, s_PlayerBodies[7].lamps},   {26, 4, s_PlayerBodies[8].lamps},
    {28, 4, s_PlayerBodies[9].lamps},   {30, 4, s_PlayerBodies[10].lamps},  {32, 4, s_PlayerBodies[10].lamps},
    {34, 4, s_PlayerBodies[11].lamps},  {36, 4, s_PlayerBodies[12].lamps},  {38, 6, s_PlayerBodies[13].lamps},
    {40, 6, s_PlayerBodies[14].lamps},  {42, 6, s_PlayerBodies[15].lamps},  {44, 6, s_PlayerBodies[16].lamps},
    {46, 4, s_PlayerBodies[17].lamps},  {48, 4, s_PlayerBodies[18].lamps},  {50, 4, s_PlayerBodies[19].lamps},
    {52, 4, s_PlayerBodies[20].lamps},  {54, 4, s_PlayerBodies[21].lamps},  {56, 4, s_PlayerBodies[22].lamps},
    {58, 4, s_PlayerBodies[22].lamps},  {60, 4, s_PlayerBodies[23].lamps},  {62, 4, s_PlayerBodies[24].lamps},
    {64, 4, s_PlayerBodies[25].lamps},  {66, 4, s_PlayerBodies[26].lamps},  {68, 4, s_PlayerBodies[27].lamps},
    {70, 4, s_PlayerBodies[28].lamps},  {72, 4, s_PlayerBodies[29].lamps},
};

// ---- Track-bank cars: class tables L0..L4, a row per model base 0, 5, ..., 30 ----

const CarLampRow g_CarLampClassTables[kCarLampClassTables][kCarLampClassRows] = {
    {kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow},
    {kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow},
    {kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow},
    {kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow},
    {kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow, kTrackBankRow},
};

// ---- The last class's cars, by model base (15 has six lamps) ----

const CarLampTable g_CarLampRivalTypeTables[kCarLampRivalTypes] = {
    {0, 4, s_RivalTypeBodies[0].lamps},  {4, 4, s_RivalTypeBodies[1].lamps}, {5, 4, s_RivalTypeBodies[2].lamps},
    {10, 4, s_RivalTypeBodies[3].lamps}, {15, 6, s_RivalTypeBodies[4].lamps},
};
