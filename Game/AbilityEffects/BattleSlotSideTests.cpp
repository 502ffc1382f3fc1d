// An ability slot on a side of the ability behaviours' test battle: it finds the side's
// action manager among its parents, turns ready with the side's meter, shows a pip per use
// as the side counts them and on a change of its owner's record, takes the one colour of an
// opponent's side, and leaves the side's events when disabled.

#include <gtest/gtest.h>

#include "Game/Abilities/AbilityBar.h"
#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/BattleSlotSide.h"

namespace
{
using Game::Abilities::AbilityBar;
using ScriptRuntime::Ref;

class BattleSlotSideTest : public AbilityBehaviourTest
{
protected:
    // A slot under the side's manager, built inactive and woken as a loaded prefab is.
    Ref<AbilityBar> SlotOn(const Ref<Game::Battle::ActionManager>& side)
    {
        GameObjectRef object = Made("slot", side->gameObject());
        object->SetActive(false);
        Ref<AbilityBar> slot = object->AddComponent<AbilityBar>();
        slot->m_PipRoot = Made("pips", object)->transform();
        slot->m_Frame = Made("frame", object)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        slot->m_Badge = Made("badge", object)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        object->SetActive(true);
        return slot;
    }
    std::vector<bool> PipsShown(const Ref<AbilityBar>& slot)
    {
        std::vector<bool> shown;
        for (int32_t i = 0; i < slot->m_Pips->Count(); ++i)
            shown.push_back((*slot->m_Pips.Get())[i]->activeSelf());
        return shown;
    }
};

TEST_F(BattleSlotSideTest, ASlotFollowsItsSidesMeterAndUseCountsWhileEnabled)
{
    BuildAbilityBattle();
    Ref<Game::Battle::ActionManager> side = m_FirstActions;
    side->m_MeterBar = Made("meterBar")->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
    side->m_MaxMeter = Game::Battle::ActionManager::kFixedMeterWidth;
    GameObjectRef pip = Made("AbilityPip");
    pip->SetActive(false);
    Game::Core::ObjectPool::Instance()->CreatePool(pip, 4);

    const size_t meterHandlers = side->m_MeterChanged.Count();
    const size_t countHandlers = side->m_UseCountChanged.Count();
    Ref<AbilityBar> slot = SlotOn(side);
    EXPECT_EQ(static_cast<ScriptRuntime::Object*>(side.Get()), slot->Manager().Get()) << "found among the parents";
    slot->set_Position(50.0f);
    side->SetMeterFraction(0.6f);
    EXPECT_TRUE(slot->IsReady());
    side->SetMeterFraction(0.2f);
    EXPECT_FALSE(slot->IsReady());

    Ref<AbilityDefinition> charged = Ability();
    charged->m_UseLimit = 3;
    Ref<Stats> owner = First();
    slot->SetAbility(owner, charged);
    EXPECT_EQ((std::vector<bool>{false, false, false}), PipsShown(slot));
    side->CountUse(owner, charged);
    EXPECT_EQ((std::vector<bool>{true, false, false}), PipsShown(slot)) << "the side's count refreshes the slot";
    side->m_UseCounts[0].count = 2;
    owner->NotifyChanged();
    EXPECT_EQ((std::vector<bool>{true, true, false}), PipsShown(slot)) << "so does a change of the owner's record";

    slot->gameObject()->SetActive(false);
    EXPECT_EQ(meterHandlers, side->m_MeterChanged.Count()) << "a disabled slot leaves the side's events";
    EXPECT_EQ(countHandlers, side->m_UseCountChanged.Count());
    slot->gameObject()->SetActive(true);
    EXPECT_EQ(meterHandlers + 1, side->m_MeterChanged.Count()) << "and hears them again once enabled";
    slot->SetAbility(nullptr, nullptr);
}

TEST_F(BattleSlotSideTest, AnOpponentsSlotsKeepTheSidesOneColour)
{
    BuildAbilityBattle();
    const NuvroEngine::Color colour{0.2f, 0.5f, 0.8f, 1.0f};
    m_SecondActions->m_SideColour = colour;
    m_SecondActions->m_IsOpponentSide = true;
    Ref<AbilityBar> opponent = SlotOn(m_SecondActions);
    Ref<AbilityBar> own = SlotOn(m_FirstActions);
    for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : {opponent->m_Frame, opponent->m_Badge})
    {
        EXPECT_FLOAT_EQ(colour.g, sprite->Sprite().GetColor().g);
        EXPECT_FLOAT_EQ(colour.b, sprite->Sprite().GetColor().b);
    }
    EXPECT_FLOAT_EQ(1.0f, own->m_Frame->Sprite().GetColor().b) << "the own side's frame in the ready colour";
    EXPECT_NEAR(0.5137255f, own->m_Badge->Sprite().GetColor().b, 1e-6f) << "its badge idle";
}
} // namespace
