// The animated item's pop on the real player loop: the intro or an immediate pop, the
// order of the pop's steps (the deferred release, the effect at its origin, the pop sound,
// the seeded turn), events that do not pop while other listeners still see them, and the
// appear sound's request.

#include "Game/Core/Helpers/AnimatedItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Core::AnimatedItem;
using Game::Core::AnimatorHelper;
using Game::Core::ObjectPool;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Another listener of the item's helper, as a variant's own handler is.
class PopEventListener : public ScriptRuntime::Object
{
public:
    // Copies the text out of the event as a plain string, so the list keeps the order of arrival
    // and holds on to no event object.
    void OnEvent(Ref<NuvroEngine::AnimationEvent> animationEvent) { m_Seen.push_back(System::String::Utf8Of(animationEvent->stringParameter())); }
    std::vector<std::string> m_Seen;
};

// Joins the player loop with a test animator, a recording sound player and a real object pool, so
// a pop can be watched from the animation event to the pooled effect. SetUp brings the script loop
// up before it creates any script object, and TearDown lets go of the pool and the animator calls
// before the loop goes down.
class AnimatedItemTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // The pop's random turn needs both sets of calls, and so do the tests when they work out
        // the turn they expect.
        RegisterRandomInternalCalls();
        RegisterQuaternionInternalCalls();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        // Cleared before Instance is asked for, so a pool left in the statics by an earlier test
        // cannot be picked up here.
        ObjectPool::ResetStatics();
        m_Pool = ObjectPool::Instance();
        // The pop effect's pool, found by the path's file name.
        std::string path = AnimatedItem::kPopEffectPath;
        // Keeps what follows the last slash: "Effects/ItemPop" has it at index 7, so the name
        // starts at index 8 and is "ItemPop".
        Ref<NuvroEngine::GameObject> effect = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(path.substr(path.rfind('/') + 1)));
        m_Pool->CreatePool(effect, 2);
    }
    void TearDown() override
    {
        // The pool can still be null here when SetUp stopped early, since TearDown runs even after
        // a fatal failure in SetUp.
        if (m_Pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Pool->gameObject().Get());
        m_Pool = nullptr;
        ObjectPool::ResetStatics();
        m_Animators.reset();
        ScriptLoopTest::TearDown();
    }
    Ref<AnimatedItem> MakeItem(Vector3 position)
    {
        Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("item"));
        // Inactive while it is put together: OnEnable subscribes to animatorHelper and ends with
        // the null-reference error if that field is still unset.
        holder->SetActive(false);
        holder->transform()->set_position(position);
        Ref<AnimatedItem> item = holder->AddComponent<AnimatedItem>();
        item->animatorHelper = holder->AddComponent<AnimatorHelper>();
        // This animator is not a component of the holder. The item reaches it only through its
        // field, and m_Animators supplies its states and records its plays.
        item->animator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        // Only now does OnEnable run, with the helper in place, so events forwarded from here on
        // reach the item.
        holder->SetActive(true);
        return item;
    }
    static Ref<NuvroEngine::AnimationEvent> Event(const char* text)
    {
        Ref<NuvroEngine::AnimationEvent> animationEvent = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        animationEvent->ctor();
        animationEvent->set_stringParameter(System::String::New(text));
        return animationEvent;
    }
    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    Game::Core::RecordingSoundPlayer m_Sounds;
    Ref<ObjectPool> m_Pool;
};

// Uses two items in turn. The first has an animator with no known state, and the second has the
// intro registered.
TEST_F(AnimatedItemTest, WithoutAnIntroStateTheItemPopsAtOnceAndWithOneItPlaysIt)
{
    Ref<AnimatedItem> plain = MakeItem({1, 2, 3});
    plain->PlayIntro();
    ASSERT_EQ(1u, m_Sounds.m_Requests.size()) << "popped: the pop sound";
    EXPECT_EQ(AnimatedItem::kPopSound, m_Sounds.m_Requests[0].name);
    // The pop came from the missing state alone, as nothing was ever played on this animator.
    EXPECT_TRUE(m_Animators->Of(plain->animator.Get()).plays.empty());

    Ref<AnimatedItem> animated = MakeItem({0, 0, 0});
    // Registered as "Base Layer.Intro", because AnimatorHelper::HasState puts that prefix before
    // the name when it builds the path to look up.
    m_Animators->AddKnownState(animated->animator.Get(), 0, std::string(AnimatorHelper::kLayerPathPrefix) + AnimatedItem::kIntroState);
    animated->PlayIntro();
    ASSERT_EQ(1u, m_Animators->Of(animated->animator.Get()).plays.size());
    EXPECT_EQ(AnimatedItem::kIntroState, m_Animators->Of(animated->animator.Get()).plays[0].stateName);
    // The state is looked up on layer 0, but the play request itself carries layer -1.
    EXPECT_EQ(-1, m_Animators->Of(animated->animator.Get()).plays[0].layer);
    // The one request is still that of the first item, as the list was not cleared in between.
    EXPECT_EQ(1u, m_Sounds.m_Requests.size()) << "no pop yet";
}

TEST_F(AnimatedItemTest, ThePopReleasesLaterPlacesTheEffectAndTurnsItByThreeSeededDraws)
{
    struct Case
    {
        const char* what;
        bool withOrigin;
        bool originDestroyed;
        bool spin;
        Vector3 expected;
    };
    // Only the second case turns the effect. The third sets an origin and destroys it, so the
    // effect must fall back to the item's own place.
    const Case cases[] = {
        {"at the item's place", false, false, false, {1, 2, 3}},
        {"at the effect origin", true, false, true, {-4, 5, 6}},
        {"a destroyed origin counts as unset", true, true, false, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The player outlives the single case, so the list is emptied to let each case expect
        // exactly one request.
        m_Sounds.m_Requests.clear();
        Ref<AnimatedItem> item = MakeItem({1, 2, 3});
        item->spin = c.spin;
        if (c.withOrigin)
        {
            Ref<NuvroEngine::GameObject> origin = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("origin"));
            origin->transform()->set_position({-4, 5, 6});
            // The item keeps this reference after the origin is destroyed, so the third case tests
            // a reference that is set but whose object is gone.
            item->effectOrigin = origin->transform();
            if (c.originDestroyed)
                NuvroEngine::Object::DestroyImmediate(origin.Get());
        }
        // Draws the three angles in advance and then seeds again with the same number, so the pop
        // meets the same sequence. Any other draw made by the pop before its turn would shift the
        // angles and fail the comparison.
        NuvroEngine::Random::InitState(77);
        // Each angle is a whole number from -180 to 179, as the upper bound is excluded. Separate
        // statements fix the order x, y, z, which C++ would not do for draws written as arguments
        // of one call.
        const int32_t x = NuvroEngine::Random::Range(-180, 180);
        const int32_t y = NuvroEngine::Random::Range(-180, 180);
        const int32_t z = NuvroEngine::Random::Range(-180, 180);
        NuvroEngine::Random::InitState(77);

        const std::string effectName = std::string(AnimatedItem::kPopEffectPath).substr(std::string(AnimatedItem::kPopEffectPath).rfind('/') + 1);
        // Taken before the pop, because afterwards the effect in use can no longer be looked for
        // among the free ones.
        const std::vector<Ref<NuvroEngine::GameObject>> freeBefore = m_Pool->FreeObjects(effectName);
        ASSERT_FALSE(freeBefore.empty());
        // Sent through the helper instead of calling Finish directly, so the subscription made in
        // OnEnable and the check of the event's text are tested as well.
        item->animatorHelper->ForwardEvent(Event(AnimatedItem::kFinishEvent));

        EXPECT_TRUE(item->gameObject()->activeSelf()) << "released in the pool's next pass";
        // Does not rely on which end of the free list the pool takes from: if the last object is
        // still inactive, the first one must be the effect.
        Ref<NuvroEngine::GameObject> effect = freeBefore.back();
        if (!effect->activeSelf())
            effect = freeBefore.front();
        ASSERT_TRUE(effect->activeSelf());
        const Vector3 at = effect->transform()->position();
        EXPECT_NEAR(c.expected.x, at.x, 1e-4f);
        EXPECT_NEAR(c.expected.y, at.y, 1e-4f);
        EXPECT_NEAR(c.expected.z, at.z, 1e-4f);
        ASSERT_EQ(1u, m_Sounds.m_Requests.size());
        const Game::Core::SoundPlayRequest& sound = m_Sounds.m_Requests[0];
        EXPECT_EQ(AnimatedItem::kPopSound, sound.name);
        EXPECT_EQ(Game::Core::SoundGroup::EffectsGroup, sound.group);
        EXPECT_EQ("", sound.id);
        EXPECT_FALSE(sound.loop);
        EXPECT_FALSE(sound.ignoreInterval);
        EXPECT_TRUE(sound.cache);
        EXPECT_FLOAT_EQ(1.0f, sound.volume);
        EXPECT_FLOAT_EQ(0.0f, sound.delay);
        // Without spin the turn must be the identity. This matters in the third case, where a
        // pooled effect may still carry the turn it got in the second.
        const NuvroEngine::Quaternion expectedTurn =
            c.spin ? NuvroEngine::Quaternion::Euler(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) : NuvroEngine::Quaternion::identity();
        EXPECT_TRUE(NuvroEngine::Quaternion::op_Equality(expectedTurn, effect->transform()->localRotation()));

        // One frame lets the pool make its pass, which is when the item really becomes inactive.
        m_Loop.Frame(0.1);
        EXPECT_FALSE(item->gameObject()->activeSelf());
        // Back to the pool's free list for the next case.
        ObjectPool::Release(effect, true);
    }
}

// The texts are an empty one, an unrelated one, one in another letter case and one with a trailing
// space, so only an exact match may pop the item.
TEST_F(AnimatedItemTest, OtherEventsDoNotPopButOtherListenersStillSeeThem)
{
    Ref<AnimatedItem> item = MakeItem({0, 0, 0});
    Ref<PopEventListener> listener = ScriptRuntime::New<PopEventListener>();
    item->animatorHelper->add_SoundEvent(AnimatorHelper::SoundEventHandler(listener.Get(), &PopEventListener::OnEvent));
    for (const char* other : {"", "Sparkle", "itemfinished", "ItemFinished "})
        item->animatorHelper->ForwardEvent(Event(other));
    EXPECT_TRUE(m_Sounds.m_Requests.empty()) << "no pop";
    EXPECT_EQ((std::vector<std::string>{"", "Sparkle", "itemfinished", "ItemFinished "}), listener->m_Seen);
    // The release is deferred, so the item would still be active at this point even after a pop.
    // Only after a frame does its active flag prove anything.
    m_Loop.Frame(0.1);
    EXPECT_TRUE(item->gameObject()->activeSelf());
    item->animatorHelper->remove_SoundEvent(AnimatorHelper::SoundEventHandler(listener.Get(), &PopEventListener::OnEvent));
}

TEST_F(AnimatedItemTest, TheAppearSoundPlaysOnlyWithANameAndAnEmptyOneLogsNothing)
{
    Ref<AnimatedItem> item = MakeItem({0, 0, 0});
    // The empty name comes from the item's ctor, so this also shows that the constructor has run.
    EXPECT_EQ("", item->appearSound->ToUtf8());
    LogCapture log;
    item->Appear();
    // An unset name must behave like the empty one: no request, no log record and no
    // null-reference error.
    item->appearSound = nullptr;
    item->Appear();
    EXPECT_TRUE(m_Sounds.m_Requests.empty());
    EXPECT_TRUE(log.Records().empty());
    item->appearSound = System::String::New("Sounds/Chime");
    item->Appear();
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ("Sounds/Chime", m_Sounds.m_Requests[0].name);
    EXPECT_EQ(Game::Core::SoundGroup::EffectsGroup, m_Sounds.m_Requests[0].group);
}
} // namespace

// Stands outside the unnamed namespace but can still name the listener without a qualifier, since
// that namespace's members are visible in the rest of the file.
NUVRO_SCRIPT_CLASS(PopEventListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Core.Tests", "PopEventListener")
{
    c.Method("OnEvent", &PopEventListener::OnEvent);
}
