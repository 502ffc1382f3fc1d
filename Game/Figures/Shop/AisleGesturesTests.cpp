// The aisle's gesture rules: taps and swipes of browse and hold mode on screens of two
// densities, the flips and snaps of a held box, the drag's bounds, the columns swipes aim
// at, a toss's velocity and the toss's voice line.

#include "Game/Figures/Shop/ShopSceneTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Game::Figures::Shop;
using NuvroEngine::Vector2;
using ScriptRuntime::Ref;

// Kept at namespace scope because the engine call is replaced by a plain function, which can
// capture nothing from a test. A test changes the density by writing here.
float s_GestureScreenDpi = 129.0f;
float GestureScreenDpi()
{
    return s_GestureScreenDpi;
}

class AisleGesturesTest : public ShopSceneTest
{
protected:
    void SetUp() override
    {
        ShopSceneTest::SetUp();
        ScriptRuntime::AddInternalCall("NuvroEngine.Screen::get_dpi()", &GestureScreenDpi);
        // The density test leaves 258 behind in this static, so it is set back before each test.
        s_GestureScreenDpi = 129.0f;
        // No counter is built in this fixture, so the layout is assigned here; DraggedRigX reads
        // its column spacing.
        m_Shelves->layout = m_Shelves->defaultLayout->layout;
    }
};

TEST_F(AisleGesturesTest, TapsAndSwipesScaleWithTheScreensDensity)
{
    // At 129 dpi a unit is one pixel and at 258 it is two, so the 8-unit tap limit is 8 pixels on
    // the first screen and 16 on the second. The same table must hold on both.
    for (float dpi : {129.0f, 258.0f})
    {
        s_GestureScreenDpi = dpi;
        const float unit = dpi / 129.0f;
        // Two rules make a tap: a finger that stays still has up to 0.8 seconds, one that moves
        // less than 8 units has up to 0.13. Each limit itself is already outside.
        const struct
        {
            Vector2 delta;
            float seconds;
            bool tap;
        } taps[] = {
            {{0.0f, 0.0f}, 0.79f, true},        {{0.0f, 0.0f}, 0.8f, false},       {{7.9f * unit, 0.0f}, 0.12f, true},
            {{7.9f * unit, 0.0f}, 0.13f, false}, {{8.0f * unit, 0.0f}, 0.1f, false},
        };
        for (const auto& c : taps)
            EXPECT_EQ(c.tap, m_Shelves->IsBrowseTap(c.delta, c.seconds)) << dpi << " " << c.delta.x << " " << c.seconds;

        // A browse swipe must be longer than 50 units and shorter than 0.3 seconds. Up can come
        // together with a side, as (10, 101) shows. (0, 99) is long enough for a swipe but short
        // of the 100 for up and has no sideways part, so no direction is set.
        const struct
        {
            Vector2 delta;
            float seconds;
            bool right, left, up;
        } browse[] = {
            {{51.0f * unit, 0.0f}, 0.29f, true, false, false},
            {{-51.0f * unit, 0.0f}, 0.29f, false, true, false},
            {{51.0f * unit, 0.0f}, 0.3f, false, false, false},
            {{50.0f * unit, 0.0f}, 0.1f, false, false, false},
            {{10.0f * unit, 101.0f * unit}, 0.2f, true, false, true},
            {{0.0f, 99.0f * unit}, 0.2f, false, false, false},
        };
        for (const auto& c : browse)
        {
            const BlindBoxShelves::Swipe swipe = m_Shelves->BrowseSwipe(c.delta, c.seconds);
            EXPECT_EQ(c.right, swipe.right) << dpi << " " << c.delta.x << "," << c.delta.y;
            EXPECT_EQ(c.left, swipe.left) << dpi << " " << c.delta.x << "," << c.delta.y;
            EXPECT_EQ(c.up, swipe.up) << dpi << " " << c.delta.x << "," << c.delta.y;
        }

        // In hold mode up and down rule out the sides: (20, 91) is up only. (-40, -69) is about 80
        // units long but misses the -70 for down, so it counts as left.
        const struct
        {
            Vector2 delta;
            float seconds;
            bool right, left, up, down;
        } hold[] = {
            {{31.0f * unit, 0.0f}, 0.39f, true, false, false, false},
            {{31.0f * unit, 0.0f}, 0.4f, false, false, false, false},
            {{20.0f * unit, 91.0f * unit}, 0.2f, false, false, true, false},
            {{-20.0f * unit, -71.0f * unit}, 0.2f, false, false, false, true},
            {{-40.0f * unit, -69.0f * unit}, 0.2f, false, true, false, false},
        };
        for (const auto& c : hold)
        {
            const BlindBoxShelves::Swipe swipe = m_Shelves->HoldSwipe(c.delta, c.seconds);
            EXPECT_EQ(c.right, swipe.right) << dpi << " " << c.delta.x << "," << c.delta.y;
            EXPECT_EQ(c.left, swipe.left) << dpi << " " << c.delta.x << "," << c.delta.y;
            EXPECT_EQ(c.up, swipe.up) << dpi << " " << c.delta.x << "," << c.delta.y;
            EXPECT_EQ(c.down, swipe.down) << dpi << " " << c.delta.x << "," << c.delta.y;
        }
        // Hold mode has only the short rule: a still finger resting for half a second is a tap in
        // browse mode but not here.
        EXPECT_TRUE(m_Shelves->IsHoldTapOnBox({7.0f * unit, 0.0f}, 0.12f));
        EXPECT_FALSE(m_Shelves->IsHoldTapOnBox({7.0f * unit, 0.0f}, 0.14f));
        // Outside the box: under 10 units, above a band of 129 x 150 / dpi pixels.
        const float band = 129.0f * 150.0f / dpi;
        // The outside tap takes no duration at all. From the first density to the second its
        // distance limit grows from 10 to 20 pixels, while the band at the bottom shrinks from 150
        // to 75.
        EXPECT_TRUE(m_Shelves->IsHoldTapOutside({9.0f * unit, 0.0f}, band + 1.0f));
        EXPECT_FALSE(m_Shelves->IsHoldTapOutside({9.0f * unit, 0.0f}, band - 1.0f));
        EXPECT_FALSE(m_Shelves->IsHoldTapOutside({11.0f * unit, 0.0f}, band + 1.0f));
    }
}

TEST_F(AisleGesturesTest, FlipsTurnToTheOtherSideAndReleasesSnapToTheNearer)
{
    // Yaws up to 90 and above 270 count as the front, so 90 is front and 270 is back. Flip and
    // snap use the same split with opposite results, so both must change together. They expect a
    // yaw from 0 to 360: -100 would count as front.
    const struct
    {
        float yaw;
        float flipped;
        float snapped;
    } cases[] = {{0.0f, 180.0f, 0.0f}, {90.0f, 180.0f, 0.0f}, {91.0f, 0.0f, 180.0f}, {180.0f, 0.0f, 180.0f}, {270.0f, 0.0f, 180.0f}, {271.0f, 180.0f, 0.0f}};
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(c.flipped, BlindBoxShelves::FlipYaw(c.yaw)) << c.yaw;
        EXPECT_FLOAT_EQ(c.snapped, BlindBoxShelves::SnapYaw(c.yaw)) << c.yaw;
    }
}

TEST_F(AisleGesturesTest, DragsAndSwipesStopAtTheEndsOfTheShelves)
{
    // With four columns of 4.8 the rig may go from -2.4 to 16.8, half a spacing beyond the first
    // and last column, and to 21.8 under shop code 3. From 4.8, a pointer moving from 0 to -2
    // gives 6.8, while one moving to 30 would give -25.2 and stops at -2.4.
    m_Shelves->columnCount = 4;
    m_Shelves->rigXAtPress = 4.8f;
    const struct
    {
        int32_t code;
        float press, current, x;
    } drags[] = {
        {0, 0.0f, -2.0f, 6.8f}, {0, 0.0f, 30.0f, -2.4f}, {0, 0.0f, -30.0f, 4.8f * 4 - 2.4f}, {3, 0.0f, -30.0f, 4.8f * 4 - 2.4f + 5.0f}, {3, 0.0f, 1.0f, 3.8f},
    };
    for (const auto& c : drags)
    {
        BlindBoxShelves::Context()->ShopCode = c.code;
        EXPECT_NEAR(c.x, m_Shelves->DraggedRigX(c.press, c.current), kNear) << c.code << " " << c.current;
    }
    // A swipe to the right leads to the lower column, as the shelves follow the finger.
    // SwipedColumn only reads targetColumn and does not advance it, so the test sets it for each
    // step.
    m_Shelves->targetColumn = 0;
    EXPECT_EQ(0, m_Shelves->SwipedColumn(true)) << "not before the first column";
    m_Shelves->targetColumn = 3;
    EXPECT_EQ(3, m_Shelves->SwipedColumn(false)) << "not past the last";
    EXPECT_EQ(2, m_Shelves->SwipedColumn(true));
    m_Shelves->targetColumn = 1;
    EXPECT_EQ(2, m_Shelves->SwipedColumn(false));
}

TEST_F(AisleGesturesTest, ATossFliesTheSwipesWayAndIntoTheShelves)
{
    // Only the direction of the swipe counts, not its length: (30, 40) and (60, -80) both reduce
    // to 0.6 and 0.8, which times 15 gives 9 and 12. The sideways sign comes from the left flag,
    // and the depth speed is a constant -10.
    const struct
    {
        Vector2 delta;
        bool left;
        NuvroEngine::Vector3 velocity;
    } cases[] = {
        {{30.0f, 40.0f}, false, {9.0f, 12.0f, -10.0f}},
        {{-30.0f, 40.0f}, true, {-9.0f, 12.0f, -10.0f}},
        {{60.0f, -80.0f}, false, {9.0f, -12.0f, -10.0f}},
    };
    for (const auto& c : cases)
        ExpectAt(c.velocity, BlindBoxShelves::TossVelocity(c.delta, c.left), "toss");
}

TEST_F(AisleGesturesTest, TossLinesPlayOnHalfTheTossesAndTheTutorialsEveryFourth)
{
    m_Shelves->tossLineCounts = {{"Whoops", 0}, {"Careful", 0}, {"Hey", 0}};
    m_Shelves->tutorialTossLineCounts = {{"Again", 0}, {"Stop", 0}};
    // A fixed seed makes the coin tosses repeatable, so the bounds below cannot fail by chance
    // from one run to the next.
    NuvroEngine::Random::InitState(11);
    int32_t played = 0;
    constexpr int32_t kTosses = 400;
    for (int32_t i = 0; i < kTosses; ++i)
        played += m_Shelves->TossVoiceLine(false).empty() ? 0 : 1;
    EXPECT_GT(played, kTosses / 2 - 40);
    EXPECT_LT(played, kTosses / 2 + 40);
    int32_t total = 0;
    // Picking the least played line keeps the three counts within one of each other, whichever way
    // ties fall: 200 plays would split into 66, 67 and 67.
    for (const auto& [line, count] : m_Shelves->tossLineCounts)
    {
        total += count;
        EXPECT_LE(count, played / 3 + 1) << line << ": the least played line comes next";
        EXPECT_GE(count, played / 3) << line;
    }
    EXPECT_EQ(played, total);

    // In the tutorial's toss steps every toss plays, and every fourth a tutorial line.
    std::vector<std::string> lines;
    // The tutorial flag overrides the coin toss. The counter is still 0 here because the calls
    // with false never raise it; it then goes 1, 2, 3, and the fourth toss exceeds the limit,
    // resets it and takes a tutorial line.
    for (int32_t i = 0; i < 8; ++i)
        lines.push_back(m_Shelves->TossVoiceLine(true));
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_FALSE(lines[i].empty()) << i;
    // Tutorial ties stay with the first line, so "Again" comes first; its count is then 1 and
    // "Stop", still at 0, is next.
    EXPECT_EQ("Again", lines[3]);
    EXPECT_EQ("Stop", lines[7]);
    EXPECT_EQ(0, m_Shelves->tossCounter);
}
} // namespace
