// The coroutine host on the real player loop: one host made on first use, a new one once
// it was destroyed, and a coroutine started on it that outlives the object of its caller.
// Beside it the sound names of a sound source.

#include "Game/Story/Guide/CoroutineHost.h"

#include <gtest/gtest.h>

#include "Game/Story/Guide/SoundVariantSet.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Story::CoroutineHost;
using Game::Story::SoundVariantSet;
using ScriptRuntime::Ref;

// File-wide because the coroutine below is a free function without a fixture to count in; SetUp
// sets it back to zero for each test.
int s_HostedSteps = 0;

// Has no end of its own: it counts once when started and once more per frame, until it is stopped
// or its host is destroyed.
ScriptRuntime::IEnumerator CountFramesOnHost()
{
    for (;;)
    {
        ++s_HostedSteps;
        co_yield nullptr;
    }
}

class CoroutineHostTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterRandomInternalCalls();
        CoroutineHost::ResetStatics();
        s_HostedSteps = 0;
    }
    void TearDown() override
    {
        // Instance makes a host if the test left none or destroyed its own, so this may create one
        // just to destroy it. It has to run before the base TearDown, while the script loop still
        // exists.
        if (Ref<CoroutineHost> host = CoroutineHost::Instance(); host != nullptr)
            NuvroEngine::Object::DestroyImmediate(host->gameObject().Get());
        CoroutineHost::ResetStatics();
        ScriptLoopTest::TearDown();
    }
};

TEST_F(CoroutineHostTest, OneHostIsMadeAndADestroyedOneIsMadeAgain)
{
    Ref<CoroutineHost> first = CoroutineHost::Instance();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first.Get(), CoroutineHost::Instance().Get());
    EXPECT_EQ(CoroutineHost::kObjectName, first->gameObject()->name()->ToUtf8());
    EXPECT_EQ(1, NuvroEngine::Object::FindObjectsOfType<CoroutineHost>()->Length());

    NuvroEngine::Object::DestroyImmediate(first->gameObject().Get());
    Ref<CoroutineHost> second = CoroutineHost::Instance();
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first.Get(), second.Get()) << "a destroyed host counts as missing";
    EXPECT_TRUE(second->gameObject()->activeInHierarchy());
}

TEST_F(CoroutineHostTest, AHostedCoroutineOutlivesTheSceneOfItsCaller)
{
    RuntimeSceneManager scenes;
    SetRuntimeSceneManager(&scenes);
    RuntimeScene* battle = scenes.CreateAndActivateEmptyScene();
    GameObject* caller = MakeGameObject("battle figure");
    caller->Activate();
    // Reads as null once the object is gone, which a raw pointer could not show after the unload.
    const PPtr<GameObject> callerPointer(caller);
    Ref<CoroutineHost> host = CoroutineHost::Instance();
    host->StartCoroutine(CountFramesOnHost());
    EXPECT_EQ(1, s_HostedSteps) << "runs to its first wait at once";
    m_Loop.Frame(0.1);

    // The new scene is made active before the old one is unloaded, so a scene is loaded
    // throughout.
    scenes.CreateAndActivateEmptyScene();
    ASSERT_TRUE(scenes.UnloadScene(battle, false));
    EXPECT_EQ(nullptr, static_cast<GameObject*>(callerPointer)) << "the caller went with its scene";
    ASSERT_TRUE(NuvroEngine::Object::op_Implicit(host.Get()));
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    // One step at the start, one in the frame before the unload and two in the frames after it
    // make 4. A coroutine that died with the battle scene would have left the count at 2.
    EXPECT_EQ(4, s_HostedSteps);
    host->StopAllCoroutines();
    m_Loop.Frame(0.1);
    EXPECT_EQ(4, s_HostedSteps);
    NuvroEngine::Object::DestroyImmediate(host->gameObject().Get());
    scenes.UnloadAllScenes();
    SetRuntimeSceneManager(nullptr);
}

TEST_F(CoroutineHostTest, ASoundSetNamesThreeKindsAndPicksAtRandom)
{
    Ref<SoundVariantSet> set = ScriptRuntime::New<SoundVariantSet>();
    set->ctor();
    EXPECT_EQ(-1, set->variantId);
    set->soundForKind1 = System::String::New("hit");
    set->soundForKind2 = System::String::New("block");
    set->soundForKind3 = System::String::New("miss");
    // The kinds just outside 1 to 3 on both sides (0, 4 and -1) must give an empty string object
    // and not null, since the loop calls ToUtf8 on every result.
    const struct
    {
        int32_t kind;
        const char* sound;
    } kinds[] = {{0, ""}, {1, "hit"}, {2, "block"}, {3, "miss"}, {4, ""}, {-1, ""}};
    for (const auto& c : kinds)
        EXPECT_EQ(c.sound, set->GetSound(c.kind)->ToUtf8()) << c.kind;

    // The same seed is set twice. The first value drawn after it is remembered, then
    // GetRandomSound runs between the second seeding and the next draw. Had it used a number for
    // the empty list, that draw would give the sequence's second value and differ from the
    // expected one.
    NuvroEngine::Random::InitState(5);
    const float expected = NuvroEngine::Random::value();
    NuvroEngine::Random::InitState(5);
    EXPECT_EQ("", set->GetRandomSound()->ToUtf8());
    EXPECT_FLOAT_EQ(expected, NuvroEngine::Random::value()) << "an empty list draws nothing";

    // With a single entry every pick must be that entry, whatever the generator gives, so the five
    // rounds do not depend on the seed.
    set->randomSounds->Add(System::String::New("roar"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ("roar", set->GetRandomSound()->ToUtf8());
}
} // namespace
