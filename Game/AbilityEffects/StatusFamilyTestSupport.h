#pragma once
// Test support: the code-built battle scene with the status effect manager, the first
// side's meter (a bar of capacity 100, full, cap 1) and two figures of its team, the first on
// the side, hits from abilities as the battle reports them, frames of 0.25 s (each ending
// with a step of the tweens), the 2D physics of the meter's chunks, resources without the
// effects' visual prefabs, empty text tables with the battle's texts off, and a slotted
// effect that records its hooks with two places.

#include <memory>
#include <string>
#include <vector>

#include "Game/AbilityEffects/SlottedStatusEffect.h"
#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Battle/BattleSceneTestSupport.h"
#include "Game/Battle/Tuning/TestBattleTuning.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Battle/HitResult.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace Game::AbilityEffects
{
// Records "placed N" and "removed N" (N its test number) into a shared log.
class TestSlottedStatus : public SlottedStatusEffect
{
public:
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, float duration, int32_t number, std::vector<std::string>* log)
    {
        SlottedStatusEffect::ctor(std::move(battler), nullptr, duration);
        Number = number;
        m_Log = log;
    }
    std::vector<NuvroEngine::Vector3> SlotPositions() override { return {{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}}; }
    void OnPlaced() override { m_Log->push_back("placed " + std::to_string(Number)); }
    void OnSlotTick() override { ++SlotTicks; }
    void OnRemoved() override { m_Log->push_back("removed " + std::to_string(Number) + (EndedByHit ? " by a hit" : "")); }

    int32_t Number;
    int32_t SlotTicks = 0;
    std::vector<std::string>* m_Log = nullptr;
};
} // namespace Game::AbilityEffects

class StatusFamilyTest : public BattleSceneTest
{
protected:
    static constexpr float kCapacity = 100.0f;

    void RegisterMoreTestClasses() override
    {
        BattleSceneTest::RegisterMoreTestClasses();
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        m_MoreImages.push_back("Game.Abilities.dll");
        m_MoreImages.push_back("Game.AbilityEffects.dll");
        BattleSceneTest::SetUp();
        m_Texts.AddTable("EN", "Common", "<texts/>");
        m_Texts.AddTable("EN", "Battle", "<texts/>");
        m_Texts.Install();
        m_Tuning = std::make_unique<Game::Battle::TestBattleTuning>();
        m_Tuning->m_ShowBattleTexts = false;
        RegisterRandomInternalCalls();
        RegisterScriptableObjectInternalCalls();
        RegisterPhysics2DInternalCalls();
        // No prefabs: the effects' pooled visuals are left out.
        Game::Core::TestResourceTable::Install();
        Game::Core::ObjectPool::ResetStatics();
        Game::Abilities::StatusEffectManager::ResetStatics();
        BuildBattleScene(2, 1);
        m_Statuses = Game::Abilities::StatusEffectManager::Instance();
        m_Side = m_FirstActions;
        m_MeterObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("meter"));
        m_MeterObject->transform()->SetParent(m_Side->transform());
        m_MeterObject->transform()->set_localPosition(NuvroEngine::Vector3{10.0f, 4.0f, 0.0f});
        m_Side->m_MeterBar = m_MeterObject->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        m_Side->m_MaxMeter = kCapacity;
        m_Side->m_MeterBar->SetValue(kCapacity);
        // Figures whose records are set without their own hit handlers, so that the tests'
        // hits reach only the effects.
        m_FigureA = AddSceneScript<Game::Battle::BattleFigure>("figureA");
        m_FigureA->m_Stats = (*m_Battle->m_FirstTeam.Get())[1];
        m_FigureB = AddSceneScript<Game::Battle::BattleFigure>("figureB");
        m_FigureB->m_Stats = (*MakeTeam(1, 201).Get())[0];
        m_Side->SetFigure(m_FigureA);
        m_Side->m_MaxMeter = kCapacity;
        m_Side->m_MeterBar->SetValue(kCapacity);
        // The side's own fill would refill the meter between the statuses' steps; these
        // tests watch what the statuses do to it alone.
        m_Side->set_enabled(false);
        m_Loop.Frame(0.25);
    }
    void TearDown() override
    {
        // The tweens the effects started hold their objects; none outlives the test.
        Tweening::TweenHost::Reset();
        for (const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability : m_Abilities)
            NuvroEngine::Object::DestroyImmediate(ability.Get(), true);
        m_Abilities.clear();
        if (Game::Abilities::StatusEffectManager* live = Game::Abilities::StatusEffectManager::Existing())
            NuvroEngine::Object::DestroyImmediate(live->gameObject().Get());
        m_Statuses = nullptr;
        m_Side = nullptr;
        m_FigureA = m_FigureB = nullptr;
        if (NuvroEngine::Object::op_Implicit(m_MeterObject.Get()))
            NuvroEngine::Object::DestroyImmediate(m_MeterObject.Get());
        m_MeterObject = nullptr;
        Game::Abilities::StatusEffectManager::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        m_Tuning.reset();
        BattleSceneTest::TearDown();
        Game::Core::ObjectPool::ResetStatics();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Loop.Frame(0.25);
            Tweening::TweenHost::Step();
        }
    }
    template<typename Effect>
    ScriptRuntime::Ref<Effect> OnSide(ScriptRuntime::Ref<Effect> effect)
    {
        m_Statuses->ApplyToBattler(m_Side, effect);
        return effect;
    }
    float Meter() const { return m_Side->MeterFraction(); }
    // A hit of the base damage and source kind, from an ability of that kind (none for -1).
    ScriptRuntime::Ref<Game::Battle::HitResult> Hit(int32_t damage, int32_t sourceKind, int32_t abilityKind = 0)
    {
        ScriptRuntime::Ref<Game::Battle::HitResult> hit = ScriptRuntime::New<Game::Battle::HitResult>(damage, sourceKind, true);
        if (abilityKind >= 0)
        {
            m_Abilities.push_back(NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>());
            m_Abilities.back()->m_Kind = abilityKind;
            hit->source = m_Abilities.back();
        }
        return hit;
    }
    // The battle's report of a hit the figure took.
    static void TakeHit(const ScriptRuntime::Ref<Game::Figures::FigureInstance>& figure, const ScriptRuntime::Ref<Game::Battle::HitResult>& hit)
    {
        figure->m_DamageTaken.Invoke(hit);
    }

    // Empty text tables, and the battle's texts switched off: the scene has no popups to
    // show them with.
    Game::Core::TestLocalizationHost m_Texts;
    std::unique_ptr<Game::Battle::TestBattleTuning> m_Tuning;
    ScriptRuntime::Ref<Game::Abilities::StatusEffectManager> m_Statuses;
    ScriptRuntime::Ref<Game::Battle::ActionManager> m_Side;
    std::vector<ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>> m_Abilities;
    // The side's figure at the start, and another of its team.
    ScriptRuntime::Ref<Game::Battle::BattleFigure> m_FigureA;
    ScriptRuntime::Ref<Game::Battle::BattleFigure> m_FigureB;
    // The side's meter bar, on its own object under the side.
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_MeterObject;
};
