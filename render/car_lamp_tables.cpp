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

// ---- Player's own cars, by asset number (30 and 32 share a body, as do
// 56 and 58; 38, 40, 42 and 44 have six lamps) ----

static const CarLamp s_Car10Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car12Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car14Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car16Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car18Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car20Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car22Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car24Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car26Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car28Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car30And32Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car34Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car36Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car38Lamps[6] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {-54.0f, 47.0f, -48.0f}, kCarLampTail, 0},
    {0, 0, 0, 0, 0, {54.0f, 47.0f, -48.0f}, kCarLampTail, 0},
};
static const CarLamp s_Car40Lamps[6] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {-54.0f, 47.0f, -48.0f}, kCarLampTail, 0},
    {0, 0, 0, 0, 0, {54.0f, 47.0f, -48.0f}, kCarLampTail, 0},
};
static const CarLamp s_Car42Lamps[6] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {-54.0f, 47.0f, -48.0f}, kCarLampTail, 0},
    {0, 0, 0, 0, 0, {54.0f, 47.0f, -48.0f}, kCarLampTail, 0},
};
static const CarLamp s_Car44Lamps[6] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {-54.0f, 47.0f, -48.0f}, kCarLampTail, 0},
    {0, 0, 0, 0, 0, {54.0f, 47.0f, -48.0f}, kCarLampTail, 0},
};
static const CarLamp s_Car46Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car48Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car50Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car52Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car54Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car56And58Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car60Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car62Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car64Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car66Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car68Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car70Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_Car72Lamps[4] = {
    {3, 204, 46, 212, 57, {-64.9f, 41.6f, 342.7f}, kCarLampHeadlight, 1},
    {3, 204, 118, 212, 129, {64.4f, 41.6f, 342.9f}, kCarLampHeadlight, 1},
    {0, 0, 0, 0, 0, {-74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {74.0f, 47.0f, -48.0f}, kCarLampTailOrBrake, 0},
};

const CarLampTable g_CarLampPlayerTables[kCarLampPlayerRows] = {
    {10, 4, s_Car10Lamps},
    {12, 4, s_Car12Lamps},
    {14, 4, s_Car14Lamps},
    {16, 4, s_Car16Lamps},
    {18, 4, s_Car18Lamps},
    {20, 4, s_Car20Lamps},
    {22, 4, s_Car22Lamps},
    {24, 4, s_Car24Lamps},
    {26, 4, s_Car26Lamps},
    {28, 4, s_Car28Lamps},
    {30, 4, s_Car30And32Lamps},
    {32, 4, s_Car30And32Lamps},
    {34, 4, s_Car34Lamps},
    {36, 4, s_Car36Lamps},
    {38, 6, s_Car38Lamps},
    {40, 6, s_Car40Lamps},
    {42, 6, s_Car42Lamps},
    {44, 6, s_Car44Lamps},
    {46, 4, s_Car46Lamps},
    {48, 4, s_Car48Lamps},
    {50, 4, s_Car50Lamps},
    {52, 4, s_Car52Lamps},
    {54, 4, s_Car54Lamps},
    {56, 4, s_Car56And58Lamps},
    {58, 4, s_Car56And58Lamps},
    {60, 4, s_Car60Lamps},
    {62, 4, s_Car62Lamps},
    {64, 4, s_Car64Lamps},
    {66, 4, s_Car66Lamps},
    {68, 4, s_Car68Lamps},
    {70, 4, s_Car70Lamps},
    {72, 4, s_Car72Lamps},
};

// ---- Track-bank cars: class tables L0..L4, a row per model base ----

const CarLamp g_CarLampClassTables[kCarLampClassTables][kCarLampClassRows][kCarLampClassRowLamps] = {
    { // L0
        { // model base 0
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 5
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 10
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 15
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 20
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 25
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 30
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
    },
    { // L1
        { // model base 0
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 5
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 10
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 15
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 20
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 25
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 30
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
    },
    { // L2
        { // model base 0
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 5
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 10
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 15
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 20
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 25
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 30
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
    },
    { // L3
        { // model base 0
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 5
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 10
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 15
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 20
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 25
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 30
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
    },
    { // L4
        { // model base 0
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 5
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 10
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 15
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 20
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 25
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
        { // model base 30
            {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
            {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
            {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
        },
    },
};

// ---- The last class's cars, by model base (15 has six lamps) ----

static const CarLamp s_RivalType0Lamps[4] = {
    {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
    {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
    {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_RivalType4Lamps[4] = {
    {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
    {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
    {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_RivalType5Lamps[4] = {
    {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
    {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
    {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_RivalType10Lamps[4] = {
    {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
    {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
    {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
};
static const CarLamp s_RivalType15Lamps[6] = {
    {0, 0, 0, 0, 0, {-88.7f, 29.0f, 478.3f}, kCarLampHeadlight, 0},
    {0, 0, 0, 0, 0, {85.8f, 28.9f, 478.8f}, kCarLampHeadlight, 0},
    {0, 0, 0, 0, 0, {93.0f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {-99.4f, 40.0f, -127.4f}, kCarLampTailOrBrake, 0},
    {0, 0, 0, 0, 0, {73.0f, 40.0f, -127.4f}, kCarLampTail, 0},
    {0, 0, 0, 0, 0, {-79.4f, 40.0f, -127.4f}, kCarLampTail, 0},
};

const CarLampTable g_CarLampRivalTypeTables[kCarLampRivalTypes] = {
    {0, 4, s_RivalType0Lamps},
    {4, 4, s_RivalType4Lamps},
    {5, 4, s_RivalType5Lamps},
    {10, 4, s_RivalType10Lamps},
    {15, 6, s_RivalType15Lamps},
};
