// The status effect manager: registration with the same-class rules (replace, refresh,
// stack, exact class), the holder's add that ends an effect, the lookup by id, the frame
// walk over a list that shrinks under it, the instance made again after its destruction,
// a second manager, and the peer's requests and answers of an online battle.

#include "Game/Abilities/Status/StatusEffectManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Abilities/Status/StatusTestSupport.h"
#include "Game/Online/TestOnlineSession.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::Abilities::DerivedTestStatusEffect;
using Game::Abilities::StatusEffect;
using Game::Abilities::StatusEffectManager;
using Game::Abilities::TestStatusEffect;
using Game::Abilities::TimedTestStatusEffect;
using ScriptRuntime::Ref;
using ManagerCalls = std::vector<std::string>;

// An effect whose tick ends it and another one.
class EndingTestStatusEffect : public TestStatusEffect
{
public:
    void OnTick() override
    {
        // The base's tick runs first, so "OnTick" is recorded ahead of the "OnDeactivate" and
        // "OnEnded" that the end adds.
        TestStatusEffect::OnTick();
        End();
        // Left null, the tick ends this effect alone. Set, two effects leave the manager's list
        // within one tick, which is what makes the list shrink by more than the place being
        // walked.
        if (AlsoEnd != nullptr)
            AlsoEnd->End();
    }
    Ref<StatusEffect> AlsoEnd;
};

// An effect whose tick ends it and then reads itself; it counts its destructions.
class SelfEndingTestStatusEffect : public TestStatusEffect
{
public:
    // The count is static because it is read after the object is gone.
    ~SelfEndingTestStatusEffect() override { ++s_Destroyed; }
    void OnTick() override
    {
        // This end makes the manager and the holder drop their references while the effect's own
        // method is still running.
        End();
        // The count is tested first, so IsEnded is read only while no destructor has run.
        s_AliveAfterEnd = s_Destroyed == 0 && IsEnded;
    }
    static inline int s_Destroyed = 0;
    static inline bool s_AliveAfterEnd = false;
};
} // namespace

NUVRO_SCRIPT_CLASS(EndingTestStatusEffect, Game::Abilities::TestStatusEffect, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "EndingTestStatusEffect")
{
    c.Field("AlsoEnd", &EndingTestStatusEffect::AlsoEnd);
}

NUVRO_SCRIPT_CLASS(SelfEndingTestStatusEffect, Game::Abilities::TestStatusEffect, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "SelfEndingTestStatusEffect") {}

namespace
{
// Adds nothing to the shared fixture but a suite name; each test starts with a fresh manager, an
// empty holder and ids from 0.
class StatusEffectManagerTest : public StatusManagerTest
{
};

TEST_F(StatusEffectManagerTest, ASameClassNewcomerEndsTheFirstBeforeItTakesTheNextId)
{
    Ref<TestStatusEffect> first = Register(ScriptRuntime::New<TestStatusEffect>());
    // Neither effect stacks, so the check against the holder's list finds the first and ends it.
    // The first had id 0 and left NextId at 1; the second takes 1 and leaves 2.
    Ref<TestStatusEffect> second = Register(ScriptRuntime::New<TestStatusEffect>());
    EXPECT_EQ((ManagerCalls{"OnApply", "OnDeactivate", "OnEnded"}), first->m_Calls);
    EXPECT_EQ((ManagerCalls{"OnApply"}), second->m_Calls);
    EXPECT_EQ(0, first->Id);
    EXPECT_EQ(1, second->Id);
    EXPECT_EQ(2, m_Manager->NextId);
    // Both lists must have let the first go: the manager's through its Ended handler, the holder's
    // through the removal it subscribed in its add.
    ASSERT_EQ(1, Listed());
    EXPECT_EQ(second.Get(), (*m_Manager->Effects)[0].Get());
    ASSERT_EQ(1, m_Holder->Effects->Count());
    EXPECT_EQ(second.Get(), (*m_Holder->Effects)[0].Get());
}

TEST_F(StatusEffectManagerTest, ARefreshingNewcomerReappliesTheExistingOneAndIsDropped)
{
    Ref<TestStatusEffect> first = Register(ScriptRuntime::New<TestStatusEffect>());
    Ref<TestStatusEffect> second = ScriptRuntime::New<TestStatusEffect>();
    // Set on the newcomer alone: its answer, not the existing effect's, decides between a refresh
    // and a replacement.
    second->m_Refreshes = true;
    Register(second);
    EXPECT_EQ((ManagerCalls{"OnApply", "OnReapply"}), first->m_Calls);
    EXPECT_TRUE(second->m_Calls.empty());
    // 0 is also the first effect's id, so this alone proves little; NextId still being 1 shows
    // that no number was handed out.
    EXPECT_EQ(0, second->Id) << "no id";
    EXPECT_FALSE(second->IsActive);
    EXPECT_EQ(1, m_Manager->NextId);
    EXPECT_EQ(1, Listed());
    // Admit returns false before the holder's add, so the holder has seen one add for two
    // registrations.
    EXPECT_EQ(1, m_Holder->m_Adds);
}

TEST_F(StatusEffectManagerTest, StackingEffectsCoexistAndADerivedClassNeverMatchesItsBase)
{
    std::vector<Ref<TestStatusEffect>> stacked;
    for (int i = 0; i < 4; ++i)
    {
        Ref<TestStatusEffect> effect = ScriptRuntime::New<TestStatusEffect>();
        // Set before registering, because the same-class check runs inside Register.
        effect->m_CanStack = true;
        stacked.push_back(Register(effect));
    }
    EXPECT_EQ(4, Listed());

    // This one does not stack, yet it leaves the four base-class effects alone: the match is on
    // the exact class, not on inheritance.
    Ref<DerivedTestStatusEffect> derived = Register(ScriptRuntime::New<DerivedTestStatusEffect>());
    EXPECT_EQ(5, Listed()) << "a derived class is not its base";
    // The newcomer's own refusal to stack is what counts; that stacked[0] may stack does not
    // protect it. One goes and one comes, 5 - 1 + 1, so the count below stays at 5.
    Ref<TestStatusEffect> base = Register(ScriptRuntime::New<TestStatusEffect>());
    EXPECT_FALSE(derived->IsEnded);
    EXPECT_TRUE(stacked[0]->IsEnded) << "the first of exactly its class is replaced";
    EXPECT_FALSE(stacked[1]->IsEnded);
    EXPECT_TRUE(base->IsActive);
    EXPECT_EQ(5, Listed());
    EXPECT_EQ(5, m_Holder->Effects->Count());
}

TEST_F(StatusEffectManagerTest, AnEffectTheHoldersAddEndsIsNeverApplied)
{
    // The holder ends the effect inside its add, after Admit has listed it with the manager and
    // before Activate. The end must therefore already reach the manager, and Activate must notice
    // it.
    m_Holder->m_EndInAdd = true;
    Ref<TestStatusEffect> effect = Register(ScriptRuntime::New<TestStatusEffect>());
    // No "OnDeactivate" either, since there was no apply to undo.
    EXPECT_EQ((ManagerCalls{"OnEnded"}), effect->m_Calls);
    EXPECT_FALSE(effect->IsActive);
    EXPECT_EQ(0, Listed());
    EXPECT_EQ(0, m_Holder->Effects->Count());
}

TEST_F(StatusEffectManagerTest, FindByIdGivesTheRegisteredEffectOrNull)
{
    Ref<TestStatusEffect> first = ScriptRuntime::New<TestStatusEffect>();
    // Without stacking the second registration would end the first.
    first->m_CanStack = true;
    Ref<TestStatusEffect> second = ScriptRuntime::New<TestStatusEffect>();
    second->m_CanStack = true;
    Register(first);
    Register(second);
    EXPECT_EQ(second.Get(), m_Manager->FindById(1).Get());
    // Ids 0 and 1 were handed out, so 7 names nothing.
    EXPECT_EQ(nullptr, m_Manager->FindById(7));
    second->End();
    EXPECT_EQ(nullptr, m_Manager->FindById(1)) << "an ended effect is forgotten";
}

TEST_F(StatusEffectManagerTest, TheFrameWalkGoesFromLastToFirstAndSkipsPlacesPastAShrunkenEnd)
{
    std::vector<Ref<TestStatusEffect>> effects;
    for (int i = 0; i < 3; ++i)
    {
        // Only the last registered effect is the ending one; the walk starts at the end, so it
        // ticks while all three are still listed.
        Ref<TestStatusEffect> effect = i == 2 ? Ref<TestStatusEffect>(ScriptRuntime::New<EndingTestStatusEffect>()) : ScriptRuntime::New<TestStatusEffect>();
        effect->m_CanStack = true;
        effects.push_back(Register(effect));
    }
    // The last one ends itself and the middle one: the walk goes on at the first.
    static_cast<EndingTestStatusEffect*>(effects[2].Get())->AlsoEnd = effects[1];
    // Index 2 ticks and the list drops from three to one; index 1 is now past the end and is
    // skipped; index 0 is still valid and ticks.
    m_Loop.Frame(0.1);
    EXPECT_EQ((ManagerCalls{"OnApply", "OnTick", "OnDeactivate", "OnEnded"}), effects[2]->m_Calls);
    // No "OnTick": it was ended before the walk came to its place.
    EXPECT_EQ((ManagerCalls{"OnApply", "OnDeactivate", "OnEnded"}), effects[1]->m_Calls);
    EXPECT_EQ((ManagerCalls{"OnApply", "OnTick"}), effects[0]->m_Calls);
    EXPECT_EQ(1, Listed());
}

TEST_F(StatusEffectManagerTest, AnEffectThatEndsItselfInItsTickLivesUntilTheTickReturns)
{
    // Statics outlive a test, so both are reset before the effect exists.
    SelfEndingTestStatusEffect::s_Destroyed = 0;
    SelfEndingTestStatusEffect::s_AliveAfterEnd = false;
    // The returned reference is dropped at once. Kept in a local, it would hold the effect alive
    // and the test would prove nothing about the walk.
    Register(ScriptRuntime::New<SelfEndingTestStatusEffect>());
    // The manager and the holder are its only holders; both let it go in its End.
    m_Loop.Frame(0.1);
    // What keeps it alive here is the place the walk's TickScope owns for an effect that ends in
    // its own tick.
    EXPECT_TRUE(SelfEndingTestStatusEffect::s_AliveAfterEnd);
    EXPECT_EQ(1, SelfEndingTestStatusEffect::s_Destroyed) << "freed once its tick returned";
    EXPECT_EQ(0, Listed());
}

TEST_F(StatusEffectManagerTest, AfterItsDestructionTheInstanceIsANewManagerWhoseIdsStartAtZero)
{
    Register(ScriptRuntime::New<TestStatusEffect>());
    EXPECT_EQ(1, m_Manager->NextId);
    NuvroEngine::Object::DestroyImmediate(m_Manager->gameObject().Get());
    // The fixture's reference still names the destroyed manager, and Register goes through it, so
    // it has to be replaced.
    m_Manager = StatusEffectManager::Instance();
    ASSERT_NE(nullptr, m_Manager);
    EXPECT_EQ(0, Listed());
    Ref<TestStatusEffect> effect = ScriptRuntime::New<TestStatusEffect>();
    // The holder is the one used before the destruction; stacking keeps whatever it still lists
    // out of this registration.
    effect->m_CanStack = true;
    Register(effect);
    EXPECT_EQ(0, effect->Id);
}

TEST_F(StatusEffectManagerTest, ASecondManagerDestroysItsOwnObjectAndTheFirstStays)
{
    Ref<NuvroEngine::GameObject> other = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("second"));
    other->AddComponent<StatusEffectManager>();
    m_Loop.Frame(0.1);
    // The reference still holds the script object, so a null check would not do; the engine's own
    // conversion tells whether the object is alive.
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(other.Get()));
    EXPECT_EQ(m_Manager.Get(), StatusEffectManager::Instance().Get());
}

TEST_F(StatusEffectManagerTest, ThePeerRunsOnlyTheMastersRequestsForRegisteredEffects)
{
    // The first registration, so its id is the 0 that the cases name.
    Ref<TimedTestStatusEffect> effect = Register(ScriptRuntime::New<TimedTestStatusEffect>(5.0f));
    LogCapture log;
    // Each row fails for one reason: not from the master, id 9 unregistered, then kinds 11 and 0,
    // which are neither interval (3) nor expiry (4).
    struct Case
    {
        int32_t kind;
        int32_t id;
        bool fromMaster;
    } dropped[] = {{4, 0, false}, {4, 9, true}, {11, 0, true}, {0, 0, true}};
    for (const Case& c : dropped)
        EXPECT_FALSE(StatusEffectManager::HandlePeerRequest(c.kind, c.id, 5, c.fromMaster)) << c.kind << " " << c.id;
    EXPECT_EQ(4, log.Count("Dropped a status request"));
    EXPECT_FALSE(effect->IsEnded);

    // The first dropped row again, now from the master, so the sender alone made the difference.
    EXPECT_TRUE(StatusEffectManager::HandlePeerRequest(4, 0, 5, true));
    EXPECT_TRUE(effect->IsEnded) << "the expiry ran";
}

TEST_F(StatusEffectManagerTest, AnAnswerResolvesOnlyAPendingRequestOfItsKindAndEffect)
{
    Game::Online::TestOnlineConnectionManager connection;
    // The 3 is the effect's id, and an expiry is kind 4. No effect is registered under that id: an
    // answer is matched against the pending request only.
    Ref<Game::Online::EffectSyncRequest> request = connection.RequestSyncedExpiry(3, -1);
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(0, request->Seed) << "a seed of -1 is sent as 0";
    LogCapture log;
    EXPECT_FALSE(StatusEffectManager::HandlePeerAnswer(3, 3, true)) << "no interval request is pending";
    EXPECT_FALSE(StatusEffectManager::HandlePeerAnswer(4, 2, true)) << "no request for that effect";
    // A mismatched answer must leave the request waiting for the right one.
    EXPECT_TRUE(request->Pending);
    EXPECT_TRUE(StatusEffectManager::HandlePeerAnswer(4, 3, true));
    EXPECT_FALSE(request->Pending);
    EXPECT_TRUE(request->Confirmed);
    EXPECT_FALSE(StatusEffectManager::HandlePeerAnswer(4, 3, true)) << "answered once";
    // Wrong kind, wrong effect and the repeated answer make three.
    EXPECT_EQ(3, log.Count("Dropped an answer"));
}
} // namespace
