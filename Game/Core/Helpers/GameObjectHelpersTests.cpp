// The helpers that live on game objects, on the real player loop: layers set through a
// hierarchy, identifiers, the delayed ready flag on scaled time, the random start of an
// animator and the wait for an object to be switched off.

#include <gtest/gtest.h>

#include <memory>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Helpers/DelayedReadyFlag.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Platform/ScriptRuntime/ScriptGuid.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using ScriptRuntime::Ref;

// Adds to the player loop fixture the step from a native game object to its script object, which
// helpers written against the script API take as their argument.
class GameObjectHelpersTest : public ScriptLoopTest
{
protected:
    // The cast is not checked at run time; it holds because the wrapper of a native game object is
    // a script GameObject.
    static Ref<NuvroEngine::GameObject> WrapperOf(GameObject* gameObject)
    {
        return Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(gameObject)));
    }
};

TEST_F(GameObjectHelpersTest, SetLayerRecursivelyReachesEveryObjectOfTheHierarchy)
{
    GameObject* root = MakeGameObject("root");
    GameObject* first = MakeGameObject("first", TransformOf(root));
    GameObject* second = MakeGameObject("second", TransformOf(root));
    GameObject* grandchild = MakeGameObject("grandchild", TransformOf(second));
    // Stands outside the hierarchy as the control: it has to keep layer 0, which shows that the
    // call stops at the descendants of the root.
    GameObject* outside = MakeGameObject("outside");
    Game::Core::GameUtils::SetLayerRecursively(WrapperOf(root), 9);
    for (GameObject* gameObject : {root, first, second, grandchild})
        EXPECT_EQ(9u, gameObject->GetLayer()) << gameObject->GetName();
    EXPECT_EQ(0u, outside->GetLayer());
}

TEST_F(GameObjectHelpersTest, UniqueIdKeepsASetIdAndGivesAnEmptyOneARandomVersionFourId)
{
    NovaBehaviour* first = AddScript<Game::Core::UniqueId>("first");
    NovaBehaviour* second = AddScript<Game::Core::UniqueId>("second");
    // Read without running a frame, so the ID has to be there as soon as the script is added or
    // asked for it.
    const std::string firstId = ScriptOf<Game::Core::UniqueId>(first).Id()->ToUtf8();
    const std::string secondId = ScriptOf<Game::Core::UniqueId>(second).Id()->ToUtf8();
    System::Guid parsed;
    ASSERT_TRUE(System::Guid::TryParse(firstId, &parsed)) << firstId;
    // The text form has 32 hexadecimal digits and 4 hyphens in groups of 8, 4, 4, 4 and 12. The
    // third group therefore starts at index 14, where the version stands, and the fourth at index
    // 19, where the variant stands.
    EXPECT_EQ(36u, firstId.size());
    EXPECT_EQ('4', firstId[14]) << "version 4";
    EXPECT_NE(std::string::npos, std::string("89ab").find(firstId[19])) << "the standard variant";
    EXPECT_NE(firstId, secondId);

    Game::Core::UniqueId& kept = ScriptOf<Game::Core::UniqueId>(first);
    // Deliberately not a GUID: EnsureId has to keep any text that is set and may replace only an
    // empty one.
    kept.set_Id(System::String::New("figure-7"));
    kept.EnsureId();
    EXPECT_EQ("figure-7", kept.Id()->ToUtf8());
}

TEST_F(GameObjectHelpersTest, TheReadyFlagRisesAfterTwoSecondsOfScaledTime)
{
    struct Case
    {
        float timeScale;
        int lastFrameNotReady;
    };
    // Frames of a tenth of a second; Start runs in the first.
    const Case cases[] = {{1.0f, 20}, {0.5f, 40}};
    // Both cases come to two scaled seconds: 20 frames of 0.1 at full speed, and 40 frames of 0.1
    // at half speed. A flag that counted unscaled time would rise halfway through the second case.
    for (const Case& c : cases)
    {
        m_Loop.Time().SetTimeScale(c.timeScale);
        NovaBehaviour* flag = AddScript<Game::Core::DelayedReadyFlag>("flag");
        for (int frame = 1; frame <= c.lastFrameNotReady; ++frame)
            m_Loop.Frame(0.1);
        EXPECT_FALSE(ScriptOf<Game::Core::DelayedReadyFlag>(flag).Ready) << c.timeScale;
        // Start runs in the first frame, so after 20 frames only 19 steps, or 1.9 seconds, have
        // passed since then. The next frame lands on 2.0, where rounding may fall to either side,
        // and the one after it reaches 2.1 for certain.
        m_Loop.Frame(0.1);
        m_Loop.Frame(0.1);
        EXPECT_TRUE(ScriptOf<Game::Core::DelayedReadyFlag>(flag).Ready) << c.timeScale;
        // Removes the flag of this case, so that the next one runs with its own flag alone.
        DestroyCreatedGameObjects();
    }
    m_Loop.Time().SetTimeScale(1.0f);
}

TEST_F(GameObjectHelpersTest, WaitWhileActiveReadsTheObjectsOwnFlag)
{
    GameObject* parent = MakeGameObject("parent");
    GameObject* child = MakeGameObject("child", TransformOf(parent));
    child->Activate();
    parent->Activate();
    Ref<Game::Core::WaitWhileActive> wait = ScriptRuntime::New<Game::Core::WaitWhileActive>(WrapperOf(child));
    EXPECT_TRUE(wait->keepWaiting());
    // Makes the child inactive in the hierarchy while its own flag stays set, which is the one
    // situation that tells the two readings apart.
    parent->Deactivate(kDefaultDeactivate);
    EXPECT_TRUE(wait->keepWaiting()) << "the parent's flag does not end it";
    child->Deactivate(kDefaultDeactivate);
    EXPECT_FALSE(wait->keepWaiting());
}

TEST_F(GameObjectHelpersTest, RandomStartWithoutAnAnimatorRemovesItselfAndPlaysNothing)
{
    NuvroEngine::TestAnimatorCalls calls;
    NovaBehaviour* start = AddScript<Game::Core::AnimatorRandomStart>("no animator");
    // Fetched before the frames run, because the component is gone after them and can no longer be
    // asked.
    GameObject* gameObject = start->GetGameObject();
    // Resolves to null once the component is destroyed, whereas the plain pointer would dangle and
    // could not be checked.
    const PPtr<NovaBehaviour> startPointer(start);
    for (int frame = 0; frame < 3; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ(nullptr, static_cast<NovaBehaviour*>(startPointer)) << "the component is destroyed";
    EXPECT_TRUE(gameObject->IsActive()) << "its game object stays";
}

TEST_F(GameObjectHelpersTest, RandomStartPlaysItsStateFromASeededRandomPoint)
{
    RegisterRandomInternalCalls();
    NuvroEngine::TestAnimatorCalls calls;
    Ref<NuvroEngine::Animator> animator = ScriptRuntime::New<NuvroEngine::Animator>();
    GameObject* stand = MakeGameObject("animator stand");
    // The test animator stands on a live native object so that the engine's comparison sees it.
    animator->m_CachedPtr = stand;

    GameObject* gameObject = MakeGameObject("random start");
    // The object stays inactive while the component is attached, so that the animator and the
    // state name are in place before the script's start code runs.
    gameObject->Deactivate(kDefaultDeactivate);
    NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
    behaviour->GetManagedReference().SetScriptByClass(*behaviour, ScriptRuntime::ClassOf<Game::Core::AnimatorRandomStart>(), nullptr);
    gameObject->AppendComponent(behaviour);
    Game::Core::AnimatorRandomStart& start = ScriptOf<Game::Core::AnimatorRandomStart>(behaviour);
    start.animator = animator;
    start.stateName = System::String::New("Idle");
    // Seeds, draws the expected value and seeds again with the same number, so that the
    // component's first draw repeats it. Any other draw between the second seeding and the start
    // of the component would shift the sequence and break the comparison.
    NuvroEngine::Random::InitState(11);
    const float expected = NuvroEngine::Random::value();
    NuvroEngine::Random::InitState(11);
    gameObject->Activate();
    m_Loop.Frame(0.1);

    const std::vector<NuvroEngine::TestAnimatorCalls::PlayCall>& plays = calls.Of(animator.Get()).plays;
    // An assertion that ends the test, because the lines below read the first entry and would go
    // out of range on an empty list.
    ASSERT_EQ(1u, plays.size());
    EXPECT_EQ("Idle", plays[0].stateName);
    EXPECT_EQ(0, plays[0].layer);
    // Exact equality is right for these floats, as both come from the same draw of the same seed
    // without arithmetic in between.
    EXPECT_EQ(expected, plays[0].normalizedTime);
    // The pointer was only borrowed from the stand, so the link is cut before the two objects are
    // cleaned up separately.
    animator->m_CachedPtr = nullptr;
}
} // namespace
