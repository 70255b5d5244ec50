#include "game/race/prize_money.h"

int32_t ClampPrizeMoney(int32_t money)
{
    return money < 0 ? 0 : (money > kPrizeMoneyMax ? kPrizeMoneyMax : money);
}
