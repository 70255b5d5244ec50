// The player's money and the prizes that add to it.
#pragma once

#include <stdint.h>

enum { kPrizeMoneyMax = 999999999 };

// Money limited to 0..999,999,999.
int32_t ClampPrizeMoney(int32_t money);
