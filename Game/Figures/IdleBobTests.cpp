// The idle bob: a looping height tween of its own distance, started at a random point of
// its cycle, paused while the object is disabled.

#include "Game/Figures/IdleBob.h"

#include <gtest/gtest.h>

#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/Tween/Tween.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Figures::IdleBob;
using ScriptRuntime::Ref;

class IdleBobTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterRandomInternalCalls();
        // A fixed seed gives the same two start points on every run, so the check that they differ
        // cannot fail by chance now and then.
        NuvroEngine::Random::InitState(7);
    }
    void TearDown() override
    {
        // The tween host goes first, while the base fixture is still up.
        Tweening::TweenHost::Reset();
        ScriptLoopTest::TearDown();
    }
    Ref<IdleBob> Bob(const char* name)
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        // A height of 5 instead of 0 shows that the bob is measured from where its object stands.
        object->transform()->set_localPosition({0.0f, 5.0f, 0.0f});
        return object->AddComponent<IdleBob>();
    }
};

TEST_F(IdleBobTest, TwoBobsStartedInOneFrameFloatOutOfStepWithinTheirDistance)
{
    Ref<IdleBob> first = Bob("first");
    Ref<IdleBob> second = Bob("second");
    EXPECT_FLOAT_EQ(1.0f, first->bobDuration);
    EXPECT_FLOAT_EQ(10.0f, first->bobDistance);
    // Start is called by hand and no frame is stepped, so the heights read next come from the jump
    // inside Start alone.
    first->Start();
    second->Start();
    const float firstHeight = first->transform()->localPosition().y;
    const float secondHeight = second->transform()->localPosition().y;
    EXPECT_NE(firstHeight, secondHeight);
    for (float height : {firstHeight, secondHeight})
    {
        // The bounds are the start height of 5 and that height plus the default distance of 10.
        EXPECT_GE(height, 5.0f);
        EXPECT_LE(height, 15.0f);
    }
    ASSERT_NE(nullptr, first->bobTween);
    EXPECT_TRUE(first->bobTween->IsPlaying());

    // The test never calls OnDisable or OnEnable itself: switching the object off and on has to
    // reach them.
    first->gameObject()->SetActive(false);
    EXPECT_FALSE(first->bobTween->IsPlaying()) << "paused while disabled";
    first->gameObject()->SetActive(true);
    EXPECT_TRUE(first->bobTween->IsPlaying());
}
} // namespace
