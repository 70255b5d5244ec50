/*
 * Prize tables and the money arithmetic. Money is held to 0..kPrizeMoneyMax, lookups pay 0 for
 * places or indexes outside the table and for negative entries, and a prize is counted up in
 * per-frame steps.
 */
#include "game/race/prize_money.h"

const int32_t g_PrizeMoneyState[kPrizeCourseCount][kPrizeClassCount][kPrizePlaceCount] = {
    {{400, 160, 80}, {2400, 1000, 500}, {12000, 5000, 2500},
     {60000, 25000, 12500}, {375000, 125000, 62500}, {1250000, 625000, 312500}},
    {{550, 240, 120}, {3400, 1500, 750}, {18000, 7500, 3750},
     {85000, 37500, 18750}, {420000, 187500, 93750}, {1875000, 937500, 468750}},
    {{500, 220, 110}, {3200, 1400, 700}, {16000, 7000, 3500},
     {80000, 35000, 17500}, {400000, 175000, 87500}, {1750000, 875000, 437500}},
    {{0, 0, 0}, {0, 0, 0}, {22000, 6000, 3000},
     {90000, 30000, 15000}, {300000, 150000, 75000}, {1500000, 750000, 375000}},
};

const int32_t noPrizes[kPrizePlaceCount] = {0, 0, 0};

const int32_t g_PromotionBonusTable[kPromotionBonusCount] = {500, 4800, 20000, 100000, 500000};

int32_t ClampPrizeMoney(int32_t money)
{
    return money < 0 ? 0 : (money > kPrizeMoneyMax ? kPrizeMoneyMax : money);
}

int32_t CreditPrizeMoney(int32_t money, int32_t amount)
{
    money = ClampPrizeMoney(money);
    if (amount <= 0) {
        return money;
    }
    // Comparing against the room left avoids overflowing int32. For example, money 999,999,000
    // plus 2,000 compares 2,000 >= 999 and saturates at the maximum.
    return amount >= kPrizeMoneyMax - money ? kPrizeMoneyMax : money + amount;
}

static int32_t PaidAmount(int32_t entry)
{
    return entry < 0 ? 0 : entry;
}

int32_t PrizeForRacePosition(const int32_t *table, int32_t count, int32_t place)
{
    // A place must fit both the three prize places and the caller's count, so a two-entry table
    // pays nothing for third.
    if (table == nullptr || place < 1 || place > kPrizePlaceCount || place > count) {
        return 0;
    }
    return PaidAmount(table[place - 1]);
}

int32_t PromotionBonusForClass(const int32_t *table, int32_t count, int32_t index, int32_t promoted)
{
    if (table == nullptr || promoted == 0 || index < 0 || index >= count) {
        return 0;
    }
    return PaidAmount(table[index]);
}

int32_t PrizeCountStep(int32_t amount, int32_t divisor)
{
    // Division truncates, so 1,000 over 30 frames moves 33 a frame, while 10 over 30 would be 0
    // and is raised to 1. A negative amount also steps by 1.
    const int32_t step = divisor > 0 ? amount / divisor : 1;
    return step < 1 ? 1 : step;
}
