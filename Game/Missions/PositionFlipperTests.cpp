// The position flipper's rhythm in scaled time.

#include "Game/Missions/PositionFlipper.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Missions::PositionFlipper;
using ScriptRuntime::Ref;

class PositionFlipperTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The image that PositionFlipper is registered under is added before the base set-up runs.
        m_MoreImages.push_back("Game.Missions.dll");
        ScriptLoopTest::SetUp();
    }
    Ref<PositionFlipper> MakeFlipper(float interval)
    {
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("marker"));
        // The height of 7 is neither of the flipper's heights, and x and z differ, so the tests
        // can tell what the flipper wrote.
        host->transform()->set_localPosition(NuvroEngine::Vector3{2.0f, 7.0f, 3.0f});
        Ref<PositionFlipper> flipper = host->AddComponent<PositionFlipper>();
        // Set before the first frame, in which Start reads them; the interval replaces the
        // constructor's 0.5.
        flipper->heightA = 1.0f;
        flipper->heightB = 4.0f;
        flipper->interval = interval;
        return flipper;
    }
    // The local height after each of the frames of 0.1 s.
    std::vector<float> Heights(const Ref<PositionFlipper>& flipper, int frames)
    {
        std::vector<float> heights;
        for (int i = 0; i < frames; ++i)
        {
            m_Loop.Frame(0.1);
            heights.push_back(flipper->transform()->localPosition().y);
        }
        return heights;
    }
};

TEST_F(PositionFlipperTest, TheDefaultIntervalFlipsEveryHalfSecondWithoutDrift)
{
    Ref<PositionFlipper> flipper = MakeFlipper(0.5f);
    // 21 frames make 2.1 s, enough for the three changes needed below.
    const std::vector<float> heights = Heights(flipper, 21);
    EXPECT_EQ(1.0f, heights[0]) << "the start puts the object at the first height";
    EXPECT_EQ(2.0f, flipper->transform()->localPosition().x) << "only the height changes";
    EXPECT_EQ(3.0f, flipper->transform()->localPosition().z);
    // Find the frames at which the height changed: one change every five frames.
    std::vector<int> changes;
    // Each entry is the index of the first frame at the new height.
    for (size_t i = 1; i < heights.size(); ++i)
        if (heights[i] != heights[i - 1])
            changes.push_back(static_cast<int>(i));
    // An assertion, because the lines below index the first three changes.
    ASSERT_GE(changes.size(), 3u);
    // Only the spacing is compared, so the test does not depend on the frame of the first flip.
    EXPECT_EQ(5, changes[1] - changes[0]);
    EXPECT_EQ(5, changes[2] - changes[1]);
    EXPECT_EQ(4.0f, heights[static_cast<size_t>(changes[0])]) << "the first flip goes to the second height";
    EXPECT_EQ(1.0f, heights[static_cast<size_t>(changes[1])]);
}

TEST_F(PositionFlipperTest, AnIntervalOfZeroOrLessStaysAtTheFirstHeight)
{
    // Twelve frames make 1.2 s, in which the default interval would have flipped the object.
    for (float interval : {0.0f, -1.0f})
    {
        Ref<PositionFlipper> flipper = MakeFlipper(interval);
        for (float height : Heights(flipper, 12))
            EXPECT_EQ(1.0f, height) << "interval " << interval;
        // Removed so that the next interval runs with its own flipper alone.
        NuvroEngine::Object::DestroyImmediate(flipper->gameObject().Get());
    }
}

} // namespace
