// The destination marker on the district graph: it stands while the avatar walks to it,
// vanishes at once when a new destination takes its node off the route, waits near its
// spot while the avatar is still bound for another node, and on its vanish animation's
// end leaves the occluder fader's targets and goes back to the pool.

#include "Game/Map/Navigation/DestinationMarker.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Map/Navigation/TestMapGraph.h"
#include "Game/Map/Navigation/ViewObstructionFader.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/Calls/AnimationModule/AnimatorCalls.h"

namespace
{
using Game::Map::DestinationMarker;
using Game::Map::MapPathfinder;
using ScriptRuntime::Ref;

class DestinationMarkerTest : public Game::Map::MapGraphTest
{
protected:
    void SetUp() override
    {
        MapGraphTest::SetUp();
        m_Animators->Fakes().Add<AnimatorCalls::CrossFade::Signature>(
            AnimatorCalls::CrossFade::kScriptName,
            [this](ScriptRuntime::Object* animator, int32_t state, float duration, int32_t, float, float) {
                m_CrossFades.push_back({animator, state, duration});
            });
        Ref<Game::Map::GameContext> context = MakeContext();
        // Never started: it only keeps its targets here.
        Ref<NuvroEngine::GameObject> camera = Make("Map camera");
        camera->SetActive(false);
        m_Fader = camera->AddComponent<Game::Map::ViewObstructionFader>();
        context->Fader = m_Fader;

        // Two markers wait in the pool, each with an animator of its own (a copy of a
        // template would not keep the test's animators).
        for (int i = 0; i < 2; ++i)
            Game::Core::ObjectPool::Release(MakeMarker()->gameObject(), true);
        m_Loop.Frame(0.0);
        MakeDistrict();
        MakeAvatar(0, 0);
    }
    void TearDown() override
    {
        m_Fader = nullptr;
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        MapGraphTest::TearDown();
    }
    Ref<DestinationMarker> MakeMarker()
    {
        Ref<DestinationMarker> marker = Make("TargetMarker")->AddComponent<DestinationMarker>();
        marker->animator = AnimatorIn("Appear");
        marker->animationEvents = marker->gameObject()->AddComponent<Game::Core::AnimatorHelper>();
        return marker;
    }
    // The markers standing on the map (set up and active).
    std::vector<Ref<DestinationMarker>> StandingMarkers()
    {
        std::vector<Ref<DestinationMarker>> standing;
        Ref<ScriptRuntime::Array<Ref<DestinationMarker>>> found = NuvroEngine::Object::FindObjectsOfType<DestinationMarker>();
        for (int32_t i = 0; i < found->Length(); ++i)
            if ((*found)[i]->walker != nullptr)
                standing.push_back((*found)[i]);
        return standing;
    }
    bool IsTarget(const Ref<DestinationMarker>& marker) { return m_Fader->targets->Contains(marker->transform()); }
    static void EndVanish(const Ref<DestinationMarker>& marker, const char* text)
    {
        Ref<NuvroEngine::AnimationEvent> end = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        end->set_stringParameter(System::String::New(text));
        marker->animationEvents->ForwardEvent(end);
    }

    struct CrossFade
    {
        const ScriptRuntime::Object* animator;
        int32_t state;
        float duration;
    };
    std::vector<CrossFade> m_CrossFades;
    Ref<Game::Map::ViewObstructionFader> m_Fader;
};

TEST_F(DestinationMarkerTest, ANewDestinationBeforeArrivalMakesTheOldMarkerVanishAtOnce)
{
    ASSERT_TRUE(m_Avatar->NearestPointOnPaths({0.3f, 0, -3.0f}));
    m_Loop.Frame(0.1);
    std::vector<Ref<DestinationMarker>> first = StandingMarkers();
    ASSERT_EQ(1u, first.size());
    const Ref<DestinationMarker> old = first[0];
    EXPECT_TRUE(MapPathfinder::IsSamePoint({0, 0, -3}, old->transform()->position())) << "on its node";
    EXPECT_TRUE(IsTarget(old));
    EXPECT_FALSE(old->vanishing) << "stands while the avatar walks to it";

    ASSERT_TRUE(m_Avatar->NearestPointOnPaths({2.0f, 0, 0.3f}));
    m_Loop.Frame(0.0);
    EXPECT_TRUE(old->vanishing) << "the first frame after the new tap";
    ASSERT_EQ(1u, m_CrossFades.size());
    EXPECT_EQ(old->animator.Get(), m_CrossFades[0].animator);
    EXPECT_EQ(NuvroEngine::TestAnimatorCalls::Hash(DestinationMarker::kVanishState), m_CrossFades[0].state);
    EXPECT_FLOAT_EQ(DestinationMarker::kVanishFade, m_CrossFades[0].duration);
    m_Loop.Frame(0.1);
    EXPECT_EQ(1u, m_CrossFades.size()) << "vanishes once";
    ASSERT_EQ(2u, StandingMarkers().size());

    EndVanish(old, "OtherCue");
    EXPECT_TRUE(IsTarget(old)) << "another cue does nothing";
    EndVanish(old, DestinationMarker::kVanishEndText);
    m_Loop.Frame(0.1);
    EXPECT_FALSE(IsTarget(old));
    EXPECT_FALSE(old->gameObject()->activeSelf()) << "back in the pool";
    std::vector<Ref<DestinationMarker>> left = StandingMarkers();
    ASSERT_EQ(1u, left.size());
    EXPECT_TRUE(IsTarget(left[0]));
    EXPECT_FALSE(left[0]->vanishing);
}

TEST_F(DestinationMarkerTest, CloseToTheMarkerIsNotEnoughWhileTheAvatarIsBoundForAnotherNode)
{
    ASSERT_TRUE(m_Avatar->WalkTo(Node(kHarbour), MapPathfinder::ArrivalAction()));
    m_Loop.Frame(0.1);
    ASSERT_EQ(Node(kEast).Get(), m_Avatar->get_CurrentNode().Get()) << "bound for the bend first";
    Ref<DestinationMarker> marker = MakeMarker();
    marker->Setup(m_Avatar, Node(kHarbour));
    // A marker right beside the avatar, while the avatar still heads for the bend.
    marker->transform()->set_position(AvatarAt());
    m_Loop.Frame(0.0);
    EXPECT_FALSE(marker->vanishing);
    marker->transform()->set_position(Node(kHarbour)->Position());
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_TRUE(marker->vanishing) << "on its node and at its spot";
}
} // namespace
