// The showroom panels queued into a frame context: when the sliding panels
// first draw and where their rows sit, the money digits' right alignment,
// the counter's clamps and the transmission badge's gear rule. Places are
// worked by hand from the panel rules: row y = base - 35 x min(s - 11, 10).
#include "data/car_model.h"
#include "game/car/car_tables.h"
#include "game/data/menu_sprites.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/shop_screens.h"
#include "game/race/race_state.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/game/frontend/frame_record.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using zvtest::DecodedPrim;
using zvtest::PrimKind;

enum { kDigitV = 24, kDigitWidth = 8 };

class ShowroomPanelsTest : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        memset(MenuWidgetState(), 0, sizeof(*MenuWidgetState()));
        DrawCarShopPricePanel(0, 0, 0);
        DrawEngineerShopPricePanel(0, 0, 0);
    }
    void TearDown() override
    {
        g_CarTable = nullptr;
        g_CarModelAsset = nullptr;
        FrameContextTest::TearDown();
    }
    static std::vector<DecodedPrim> Sprites(void)
    {
        std::vector<DecodedPrim> out;
        for (const DecodedPrim &p :
             zvtest::RecordFrame(g_DrawBuffer->ot0, g_DrawBuffer->ot1, kOrderingTableEntries)) {
            if (p.kind == PrimKind::Sprite) {
                out.push_back(p);
            }
        }
        return out;
    }
    // The showroom sprite id drawn at its sheet place, or none.
    static const DecodedPrim *Find(const std::vector<DecodedPrim> &sprites, int32_t id)
    {
        const ShowroomSprite &s = g_ShowroomSprites[id];
        for (const DecodedPrim &p : sprites) {
            if (p.u == s.u && p.v == s.v && p.w == s.width && p.h == s.height) {
                return &p;
            }
        }
        return nullptr;
    }
    // The digits drawn on row y between x0 and x1, left to right (a glyph
    // queued earlier is drawn later), as text, and the first one's x.
    static std::string Digits(const std::vector<DecodedPrim> &sprites, int32_t y, int32_t *firstX, int32_t x0 = 0,
                              int32_t x1 = 320)
    {
        std::vector<std::pair<int32_t, char>> digits;
        for (const DecodedPrim &p : sprites) {
            if (p.v == kDigitV && p.y == y && p.w == kDigitWidth && p.x >= x0 && p.x < x1) {
                digits.push_back({p.x, (char)('0' + p.u / kDigitWidth)});
            }
        }
        std::sort(digits.begin(), digits.end());
        std::string text;
        *firstX = digits.empty() ? -1 : digits[0].first;
        for (size_t i = 0; i < digits.size(); i++) {
            text += digits[i].second;
            if (i > 0) {
                EXPECT_EQ(digits[i].first, digits[i - 1].first + kDigitWidth) << "digits side by side";
            }
        }
        return text;
    }
};

TEST_F(ShowroomPanelsTest, PricePanelRisesFromSlide11AndSettlesAt21)
{
    struct Case {
        const char *what;
        void (*draw)(int32_t, int32_t, int32_t);
        int32_t priceLabel;
    };
    const Case cases[] = {{"car shop", DrawCarShopPricePanel, kShowroomPriceLabel},
                          {"engineer shop", DrawEngineerShopPricePanel, kShowroomTuneUpLabel}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.draw(0, 0, 0);
        for (int32_t s = 0; s < 11; s++) {
            UseContext(1);
            c.draw(1, 1234567, 70500);
            EXPECT_TRUE(Sprites().empty()) << "slide " << s;
        }
        UseContext(1);
        c.draw(1, 1234567, 70500);
        const std::vector<DecodedPrim> first = Sprites();
        const DecodedPrim *money = Find(first, kShowroomMoneyLabel);
        ASSERT_NE(money, nullptr);
        EXPECT_EQ(money->y, 502) << "slide 11 draws at its place below";
        for (int32_t s = 12; s < 21; s++) {
            UseContext(1);
            c.draw(1, 1234567, 70500);
        }
        UseContext(1);
        c.draw(1, 1234567, 70500);
        const std::vector<DecodedPrim> sprites = Sprites();
        money = Find(sprites, kShowroomMoneyLabel);
        const DecodedPrim *price = Find(sprites, c.priceLabel);
        ASSERT_NE(money, nullptr);
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(money->y, 152);
        EXPECT_EQ(money->x, 23);
        EXPECT_EQ(price->y, 192);
        EXPECT_EQ(price->x, 24);
        int32_t x = 0;
        EXPECT_EQ(Digits(sprites, 152, &x), "1234567");
        EXPECT_EQ(x, 57) << "seven digits start at x 57";
        EXPECT_EQ(Digits(sprites, 192, &x), "70500");
        EXPECT_EQ(x, 73);
        // Slid out again: one step back from 25 still draws at the top.
        UseContext(1);
        c.draw(-1, 0, 0);
        EXPECT_NE(Find(Sprites(), kShowroomMoneyLabel), nullptr);
    }
}

// Money of eight digits or more grows to the left, never cut.
TEST_F(ShowroomPanelsTest, LargeMoneyExtendsLeft)
{
    for (int32_t s = 0; s < 22; s++) {
        UseContext(1);
        DrawCarShopPricePanel(1, 999999999, 0);
    }
    int32_t x = 0;
    EXPECT_EQ(Digits(Sprites(), 152, &x), "999999999");
    EXPECT_EQ(x, 41);
}

TEST_F(ShowroomPanelsTest, CounterRowAndItsClamps)
{
    struct Case {
        const char *what;
        bool owned;
        int32_t a, b;
        const char *count, *total;
    };
    const Case cases[] = {
        {"owned 5", true, 5, 0, "5", "13"},     {"owned 20", true, 20, 0, "13", "13"},
        {"owned -4", true, -4, 0, "0", "13"},   {"custom 3 of 24", false, 3, 24, "3", "24"},
        {"custom 30 of 24", false, 30, 24, "24", "24"}, {"custom 150 of 120", false, 150, 120, "99", "99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        struct MenuWidgetState *widgets = MenuWidgetState();
        widgets->counterSlide = 0;
        for (int32_t s = 0; s < 22; s++) {
            UseContext(1);
            if (c.owned) {
                DrawOwnedCarCounter(widgets, 1, c.a);
            } else {
                DrawCarCounter(widgets, 1, c.a, c.b);
            }
        }
        const std::vector<DecodedPrim> sprites = Sprites();
        const DecodedPrim *label = Find(sprites, kShowroomCounterLabel);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->y, 189);
        const DecodedPrim *separator = Find(sprites, kShowroomCounterSeparator);
        ASSERT_NE(separator, nullptr);
        EXPECT_EQ(separator->x, 124);
        // Count and total are right-aligned ten-digit fields from x 44 and
        // 68: their last digits end at 124 and 148, either side of the
        // separator.
        int32_t x = 0;
        const std::string count = Digits(sprites, 189, &x, 0, 124);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(x + 8 * (int32_t)count.size(), 124);
        const std::string total = Digits(sprites, 189, &x, 124, 320);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(x + 8 * (int32_t)total.size(), 148);
    }
}

// Through screen 4's transition: the badge shows for 4, 5 and 6 gears,
// with the manual label 16 wide at x 173 and its digit at 165, the
// automatic label 12 wide at 174 and its digit at 166, at brightness
// level / 4.
TEST_F(ShowroomPanelsTest, TransmissionBadgeOnlyFor4To6Gears)
{
    CarSlotTable table{};
    CarModelAsset asset{};
    g_CarTable = &table;
    g_CarModelAsset = &asset;
    g_PlayerCarIndex = 2;
    for (int32_t gears = 2; gears <= 8; gears++) {
        for (int32_t transmission = 0; transmission <= 1; transmission++) {
            SCOPED_TRACE(std::to_string(gears) + " gears, transmission " + std::to_string(transmission));
            asset.header[kCarModelHeaderGearCount] = (uint8_t)gears;
            table.cars[2].transmission = (uint8_t)transmission;
            UseContext(1);
            int32_t level = 100;
            EXPECT_EQ(DrawCarSelectScreen(&level, 20), 120);
            const std::vector<DecodedPrim> sprites = Sprites();
            const bool shown = gears >= 4 && gears <= 6;
            const DecodedPrim *label =
                Find(sprites, transmission == 1 ? kShowroomManualLabel : kShowroomAutomaticLabel);
            const DecodedPrim *digit = shown ? Find(sprites, kShowroomGearDigit4 + gears - 4) : nullptr;
            EXPECT_EQ(label != nullptr, shown);
            EXPECT_EQ(sprites.size(), shown ? 2u : 0u);
            if (label != nullptr && digit != nullptr) {
                EXPECT_EQ(label->x, transmission == 1 ? 173 : 174);
                EXPECT_EQ(label->y, 389);
                EXPECT_EQ(digit->x, transmission == 1 ? 165 : 166);
                EXPECT_EQ(label->colour & 0xFF, 30u) << "level 120 / 4";
            }
        }
    }
    // Step 0 zeroes the level and draws nothing.
    UseContext(1);
    int32_t level = 300;
    EXPECT_EQ(DrawCarSelectScreen(&level, 0), 0);
    EXPECT_EQ(level, 0);
    EXPECT_TRUE(Sprites().empty());
}

TEST_F(ShowroomPanelsTest, PromptButtonsBoxFollowsTheChoice)
{
    for (int32_t choice = 0; choice <= 1; choice++) {
        UseContext(1);
        DrawShopPromptButtons(g_DrawBuffer, choice, 0);
        const std::vector<DecodedPrim> sprites = Sprites();
        const DecodedPrim *yes = Find(sprites, kShowroomYesIcon);
        const DecodedPrim *no = Find(sprites, kShowroomNoIcon);
        ASSERT_NE(yes, nullptr);
        ASSERT_NE(no, nullptr);
        EXPECT_EQ(yes->x, 192);
        EXPECT_EQ(yes->y, 76);
        EXPECT_EQ(no->x, 227);
        EXPECT_EQ(no->y, 76);
    }
    UseContext(1);
    DrawShopPromptButtons(nullptr, 1, 0);
    EXPECT_TRUE(Sprites().empty());
}

} // namespace
