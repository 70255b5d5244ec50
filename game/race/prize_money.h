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
// The money limited, plus a positive amount, saturating at 999,999,999.
int32_t CreditPrizeMoney(int32_t money, int32_t amount);
// table[place - 1] for place 1..3 of a table of count entries (negative
// entries pay 0); 0 for any other place.
int32_t PrizeForRacePosition(const int32_t *table, int32_t count, int32_t place);
// table[index] when promoted and the index is inside the table (negative
// entries pay 0); else 0.
int32_t PromotionBonusForClass(const int32_t *table, int32_t count, int32_t index, int32_t promoted);
// What one counting frame moves: amount / divisor, at least 1 (1 also for a
// divisor of 0 or less).
int32_t PrizeCountStep(int32_t amount, int32_t divisor);
