// A side's statuses by exact type: lookups skip derived kinds, the list of one kind is new
// and empty without a match, and ending a status tells the meter's listeners the bar's
// share of the maximum only when a status ended and a bar is there.

#include "Game/Battle/ActionManager.h"

#include <gtest/gtest.h>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Abilities::DerivedTestStatusEffect;
using Game::Abilities::TestStatusEffect;
using Game::Battle::ActionManager;
using ScriptRuntime::Ref;

// Keeps the share of each meter notice in order of arrival, so a test can check both that a notice
// came and what it carried.
class MeterListener : public ScriptRuntime::Object
{
public:
    void OnMeter(float share) { shares.push_back(share); }
    std::vector<float> shares;
};
} // namespace

NUVRO_SCRIPT_CLASS(MeterListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Battle.Tests", "MeterListener") {}

namespace
{
class ActionManagerStatusesTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up before any script object is made, and TearDown goes the other
        // way round: references dropped, side destroyed, base fixture last.
        ScriptLoopTest::SetUp();
        m_Side = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("side"));
        m_Manager = m_Side->AddComponent<ActionManager>();
        m_Listener = ScriptRuntime::New<MeterListener>();
        m_Manager->add_MeterChanged(ActionManager::MeterHandler(m_Listener, &MeterListener::OnMeter));
    }
    void TearDown() override
    {
        m_Listener = nullptr;
        m_Manager = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Side.Get());
        m_Side = nullptr;
        ScriptLoopTest::TearDown();
    }
    Ref<NuvroEngine::GameObject> m_Side;
    Ref<ActionManager> m_Manager;
    Ref<MeterListener> m_Listener;
};

TEST_F(ActionManagerStatusesTest, LookupsTakeTheExactTypeAndTheListOfAKindIsNeverNull)
{
    Ref<TestStatusEffect> base = ScriptRuntime::New<TestStatusEffect>();
    Ref<DerivedTestStatusEffect> derived = ScriptRuntime::New<DerivedTestStatusEffect>();
    // Only the derived status is in the list at first, so a lookup that also accepted derived
    // kinds would find it when asked for the base type.
    m_Manager->m_ActiveStatuses->Add(derived);
    EXPECT_FALSE(m_Manager->HasStatus<TestStatusEffect>());
    // Count() is called straight on the result, so this line also needs a list object and not null
    // when nothing matches.
    EXPECT_EQ(0, m_Manager->GetStatuses<TestStatusEffect>()->Count());
    m_Manager->m_ActiveStatuses->Add(base);
    // The derived status was added first, so the base lookup has to pass over it to reach the
    // second entry.
    EXPECT_EQ(base.Get(), m_Manager->GetStatus<TestStatusEffect>().Get());
    EXPECT_EQ(derived.Get(), m_Manager->GetStatus<DerivedTestStatusEffect>().Get());
    EXPECT_EQ(1, m_Manager->GetStatuses<DerivedTestStatusEffect>()->Count());
}

TEST_F(ActionManagerStatusesTest, EndingTellsTheMeterItsShareOnlyWithABarAndAStatusEnded)
{
    Ref<TestStatusEffect> first = ScriptRuntime::New<TestStatusEffect>();
    // The second status is there for the last call: the first has ended by then, and a notice
    // needs a status that ends.
    Ref<TestStatusEffect> second = ScriptRuntime::New<TestStatusEffect>();
    m_Manager->m_ActiveStatuses->Add(first);
    m_Manager->m_ActiveStatuses->Add(second);

    m_Manager->EndStatus<TestStatusEffect>();
    EXPECT_TRUE(first->IsEnded);
    EXPECT_TRUE(m_Listener->shares.empty()) << "no bar, no notice";

    m_Manager->m_MeterBar = m_Side->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
    // The value goes straight to the bar, as SetMeterFraction would raise a notice of its own and
    // spoil the count. 30 of 120 gives the 0.25 expected below.
    m_Manager->m_MeterBar->SetValue(30.0f);
    m_Manager->m_MaxMeter = 120.0f;
    // The bar is there now but no status of this kind is, which tests the second condition alone.
    m_Manager->EndStatus<DerivedTestStatusEffect>();
    EXPECT_TRUE(m_Listener->shares.empty()) << "nothing ended";
    m_Manager->EndStatus<TestStatusEffect>();
    ASSERT_EQ(1u, m_Listener->shares.size());
    EXPECT_EQ(0.25f, m_Listener->shares[0]);
}
} // namespace
