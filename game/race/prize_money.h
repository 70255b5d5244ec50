// The player's money and the prizes that add to it.
#pragma once

#include <stdint.h>

enum {
    kPrizeMoneyMax = 999999999,
    kPrizeCourseCount = 4,
    kPrizeClassCount = 6,
    kPrizePlaceCount = 3,
    kPromotionBonusCount = 5,
};

// Race prizes by course (custom courses use course 0), prize row (column 13
// of the class rule) and place 1..3.
extern const int32_t g_PrizeMoneyState[kPrizeCourseCount][kPrizeClassCount][kPrizePlaceCount];
// The row used without a progress record or a class outside 0..5.
extern const int32_t noPrizes[kPrizePlaceCount];
// The promotion bonus by column 14 of the class rule (class 5 has none).
extern const int32_t g_PromotionBonusTable[kPromotionBonusCount];

// Money limited to 0..999,999,999.
int32_t ClampPrizeMoney(int32_t money);
