// The two holders of status effects, a side's action manager and a figure, as the status
// effect manager registers on them: the add and remove events, the figure's refresh on an
// add, the cleansing of one polarity that spares what is not removable, the end of all,
// and the query for the camera's alternative framing.

#include <gtest/gtest.h>

#include <vector>

#include "Game/Abilities/Status/StatusTestSupport.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
using Game::Abilities::StatusEffect;
using Game::Abilities::TestStatusEffect;
using ScriptRuntime::Ref;

// Writes down the events of both kinds of holder. It is a script object because the handlers bind
// to one together with a member function. The lists keep bare pointers, which serve for comparison
// only, so a test holds its own references to the effects for as long as it compares them.
class HolderEventRecorder : public ScriptRuntime::Object
{
public:
    void OnAdded(Ref<StatusEffect> effect) { added.push_back(effect.Get()); }
    void OnRemoved(Ref<StatusEffect> effect) { removed.push_back(effect.Get()); }
    void OnChanged() { ++changes; }
    std::vector<StatusEffect*> added;
    std::vector<StatusEffect*> removed;
    int changes = 0;
};
} // namespace

NUVRO_SCRIPT_CLASS(HolderEventRecorder, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.AbilityEffects.Tests", "HolderEventRecorder") {}

namespace
{
class StatusHoldersTest : public StatusManagerTest
{
protected:
    // Stacking is switched on so that several effects of this one class can sit on the same
    // holder. The other arguments are what the cleansing and the framing query look at.
    Ref<TestStatusEffect> Effect(int32_t polarity, bool removable, bool altFraming = false)
    {
        Ref<TestStatusEffect> effect = ScriptRuntime::New<TestStatusEffect>();
        effect->m_CanStack = true;
        effect->m_Polarity = polarity;
        effect->m_Removable = removable;
        effect->m_AltFraming = altFraming;
        return effect;
    }
};

// Works through one side in three steps, each taking away more: the removable effects of a
// polarity, then the protected one of that polarity, then whatever is left.
TEST_F(StatusHoldersTest, ASidesCleansingEndsTheRemovableEffectsOfOnePolarityAndTheRestOnEndAll)
{
    Ref<NuvroEngine::GameObject> side = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("side"));
    Ref<Game::Battle::ActionManager> battler = side->AddComponent<Game::Battle::ActionManager>();
    Ref<HolderEventRecorder> recorder = ScriptRuntime::New<HolderEventRecorder>();
    battler->add_StatusEffectAdded(Game::Battle::ActionManager::StatusEffectHandler(recorder, &HolderEventRecorder::OnAdded));
    battler->add_StatusEffectRemoved(Game::Battle::ActionManager::StatusEffectHandler(recorder, &HolderEventRecorder::OnRemoved));

    Ref<TestStatusEffect> harmful = Effect(2, true);
    Ref<TestStatusEffect> protectedHarmful = Effect(2, false);
    // The only effect that asks for the alternative framing, so the query's answer follows this
    // one alone.
    Ref<TestStatusEffect> beneficial = Effect(1, true, true);
    for (const Ref<TestStatusEffect>& effect : {harmful, protectedHarmful, beneficial})
        m_Manager->ApplyToBattler(battler, effect);
    EXPECT_EQ(3u, recorder->added.size());
    EXPECT_TRUE(battler->AnyEffectNeedsAltFraming());

    // With true, effects that are not removable are spared: of the two with polarity 2 only one
    // ends.
    battler->EndEffectsOfPolarity(2, true);
    EXPECT_TRUE(harmful->IsEnded);
    EXPECT_FALSE(protectedHarmful->IsEnded);
    EXPECT_EQ(2, battler->StatusEffects()->Count());
    // The manager's own list has to shrink along with the side's, or it would go on holding an
    // effect that has ended.
    EXPECT_EQ(2, Listed());
    // With false the removable flag no longer protects, but the polarity still does, so the
    // beneficial effect survives.
    battler->EndEffectsOfPolarity(2, false);
    EXPECT_TRUE(protectedHarmful->IsEnded);
    EXPECT_FALSE(beneficial->IsEnded);

    battler->EndAllEffects();
    EXPECT_TRUE(beneficial->IsEnded);
    EXPECT_FALSE(battler->AnyEffectNeedsAltFraming());
    EXPECT_EQ(0, battler->StatusEffects()->Count());
    EXPECT_EQ(0, Listed());
    // Each effect is reported once, in the order in which it ended.
    EXPECT_EQ((std::vector<StatusEffect*>{harmful.Get(), protectedHarmful.Get(), beneficial.Get()}), recorder->removed);
    NuvroEngine::Object::DestroyImmediate(side.Get());
}

TEST_F(StatusHoldersTest, AFigureRefreshesOnAnAddAndLetsAnEndedEffectGo)
{
    Ref<Game::Figures::FigureInstance> figure = ScriptRuntime::New<Game::Figures::FigureInstance>(7);
    Ref<HolderEventRecorder> recorder = ScriptRuntime::New<HolderEventRecorder>();
    figure->add_Changed(Game::Figures::FigureInstance::ChangedHandler(recorder, &HolderEventRecorder::OnChanged));
    figure->add_StatusEffectRemoved(Game::Figures::FigureInstance::StatusEffectHandler(recorder, &HolderEventRecorder::OnRemoved));
    Ref<TestStatusEffect> effect = Effect(2, true);
    m_Manager->ApplyToStats(figure, effect);
    // One change for one add. It is checked right away, before any effect ends.
    EXPECT_EQ(1, recorder->changes);
    EXPECT_EQ(1, figure->StatusEffects()->Count());
    // The other polarity with protection off is the widest sweep that must still leave this effect
    // alone.
    figure->EndEffectsOfPolarity(1, false);
    EXPECT_FALSE(effect->IsEnded);
    figure->EndEffectsOfPolarity(2, true);
    EXPECT_TRUE(effect->IsEnded);
    EXPECT_EQ(0, figure->StatusEffects()->Count());
    // The first sweep ended nothing and so reported nothing; the single event belongs to the
    // second.
    EXPECT_EQ(1u, recorder->removed.size());
}
} // namespace
