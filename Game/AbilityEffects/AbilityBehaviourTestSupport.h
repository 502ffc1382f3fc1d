#pragma once
// Test support: the code-built battle with its cameras, tweens, sounds and settings, the
// status effect manager, teams whose records have figure definitions of an element and a
// marker, full health of 60 of 60 and no stats unless a test gives them, figures with an
// effect anchor bound to the records without their own hit reactions, abilities made in
// code, and a test
// behaviour set up on the first figure against the second.

#include <string>
#include <vector>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/AbilityEffects/AbilityBehaviourRegistry.h"
#include "Game/AbilityEffects/TestAbilityBehaviour.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/RecordingBattleEvents.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "Game/Battle/Penalty/RepeatUseTracker.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

class AbilityBehaviourTest : public BattleVisualsTest
{
protected:
    using AbilityDefinition = Game::Abilities::AbilityDefinition;
    using Stats = Game::Figures::FigureStats;
    static constexpr int32_t kMaxHealth = 60;

    void SetUp() override
    {
        m_MoreImages.push_back("Game.Abilities.dll");
        m_MoreImages.push_back("Game.AbilityEffects.dll");
        BattleVisualsTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        Game::Core::TestResourceTable::Install();
        Game::Abilities::StatusEffectManager::ResetStatics();
        Game::Abilities::RepeatUseTracker::ResetStatics();
        Game::Battle::DropSpawner::ResetStatics();
        Game::AbilityEffects::TestCreatedStatus::Created().clear();
        m_Records = ScriptRuntime::New<Game::AbilityEffects::RecordingRecords>();
    }
    void TearDown() override
    {
        Game::AbilityEffects::StatusCreation::ResetStatics();
        Game::AbilityEffects::TestCreatedStatus::Created().clear();
        for (const Ref<AbilityDefinition>& ability : m_Abilities)
            NuvroEngine::Object::DestroyImmediate(ability.Get(), true);
        m_Abilities.clear();
        for (const Ref<Game::Figures::FigureDefinition>& definition : m_Definitions)
            NuvroEngine::Object::DestroyImmediate(definition.Get(), true);
        m_Definitions.clear();
        if (Ref<Game::Battle::DropSpawner> spawner = Game::Battle::DropSpawner::Existing())
        {
            for (const GameObjectRef& pickup : *spawner->Pickups.Get())
                m_Made.push_back(pickup);
            m_Made.push_back(spawner->gameObject());
        }
        if (Game::Abilities::StatusEffectManager* live = Game::Abilities::StatusEffectManager::Existing())
            m_Made.push_back(live->gameObject());
        m_Behaviour = nullptr;
        m_Records = nullptr;
        Game::Battle::DropSpawner::ResetStatics();
        Game::Abilities::RepeatUseTracker::ResetStatics();
        Game::Abilities::StatusEffectManager::ResetStatics();
        BattleVisualsTest::TearDown();
        Game::Core::TestResourceTable::Clear();
    }

    // The battle with teams of the sizes; every record of a definition of element 6 (none)
    // and a marker of its own, at 60 of 60.
    void BuildAbilityBattle(int32_t firstTeamSize = 1, int32_t secondTeamSize = 1)
    {
        BuildVisualBattle(firstTeamSize, secondTeamSize);
        int32_t number = 0;
        for (const auto& team : {m_Battle->m_FirstTeam, m_Battle->m_SecondTeam})
            for (const Ref<Stats>& record : *team.Get())
            {
                record->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
                m_Definitions.push_back(record->Definition);
                record->Definition->Element = Game::AbilityEffects::AbilityBehaviour::kNoElement;
                record->Definition->Name = System::String::New("figure" + std::to_string(++number));
                (*record->Stats.Get())[0] = kMaxHealth;
                record->CurrentHealth = kMaxHealth;
                m_Records->Listen(record);
            }
        for (const Ref<Game::Battle::BattleFigure>& figure : {m_Battle->m_FirstFigure, m_Battle->m_SecondFigure})
        {
            Ref<Stats> record = figure->Stats();
            figure->SetStats(nullptr);
            figure->m_Stats = record;
            figure->m_EffectAnchor = Made("effectAnchor", figure->gameObject())->transform();
        }
        m_FirstActions->SetFigure(m_Battle->m_FirstFigure);
        m_SecondActions->SetFigure(m_Battle->m_SecondFigure);
    }
    Ref<Stats> First(int32_t index = 0) const { return (*m_Battle->m_FirstTeam.Get())[index]; }
    Ref<Stats> Second(int32_t index = 0) const { return (*m_Battle->m_SecondTeam.Get())[index]; }

    // A damage ability of a fixed amount aimed at the other side's figure.
    Ref<AbilityDefinition> Ability(int32_t kind = 0, int32_t amount = 10, int32_t targetScope = 1, int32_t targetSide = 1)
    {
        Ref<AbilityDefinition> ability = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
        ability->m_Kind = kind;
        ability->m_AmountRange = Game::Abilities::IntRange(amount, amount);
        ability->m_TargetScope = targetScope;
        ability->m_TargetSide = targetSide;
        m_Abilities.push_back(ability);
        return ability;
    }

    // The test behaviour of the first figure against the second, set up with both teams.
    Ref<Game::AbilityEffects::TestAbilityBehaviour> Use(const Ref<AbilityDefinition>& ability, float power = 0.0f)
    {
        m_Behaviour = ScriptRuntime::New<Game::AbilityEffects::TestAbilityBehaviour>();
        m_Behaviour->Setup(ability, m_Battle->m_FirstFigure, m_Battle->m_SecondFigure, m_Battle->m_FirstTeam, m_Battle->m_SecondTeam, power);
        return m_Behaviour;
    }

    // The figure's evasion rating: 99 makes it evade all but the highest roll.
    static void SetDodge(const Ref<Stats>& stats, int32_t rating) { (*stats->Stats.Get())[4] = rating; }
    // A behaviour of the registered class, set up for the first figure against the second.
    template<typename T>
    Ref<T> Played(const char* className, const Ref<AbilityDefinition>& ability, float power = 0.0f)
    {
        Ref<Game::AbilityEffects::AbilityBehaviour> made = Game::AbilityEffects::AbilityBehaviourRegistry::Create(className);
        EXPECT_EQ(className, ScriptRuntime::GetObjectClass(made.Get())->name);
        made->Setup(ability, m_Battle->m_FirstFigure, m_Battle->m_SecondFigure, m_Battle->m_FirstTeam, m_Battle->m_SecondTeam, power);
        return Ref<T>(static_cast<T*>(made.Get()));
    }
    // An animator on the figure's object that knows the states, as its main animator.
    Ref<NuvroEngine::Animator> GiveAnimator(const Ref<Game::Battle::BattleFigure>& figure, const std::vector<std::string>& states)
    {
        Ref<NuvroEngine::Animator> animator = figure->gameObject()->AddComponent<NuvroEngine::Animator>();
        for (const std::string& state : states)
            m_Animators->AddKnownState(animator.Get(), 0, std::string(Game::Core::AnimatorHelper::kLayerPathPrefix) + state);
        figure->m_Animator = animator;
        return animator;
    }
    // The states the animator was told to play, in order.
    std::vector<std::string> PlayedStates(const Ref<NuvroEngine::Animator>& animator)
    {
        std::vector<std::string> names;
        for (const NuvroEngine::TestAnimatorCalls::PlayCall& play : m_Animators->Of(animator.Get()).plays)
            names.push_back(play.stateName);
        return names;
    }
    // An animation event with the string parameter and the numbers.
    static Ref<NuvroEngine::AnimationEvent> Event(const std::string& word, float floatParameter = 0.0f, int32_t intParameter = 0)
    {
        Ref<NuvroEngine::AnimationEvent> animationEvent = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        animationEvent->set_stringParameter(System::String::New(word));
        animationEvent->set_floatParameter(floatParameter);
        animationEvent->set_intParameter(intParameter);
        return animationEvent;
    }

    // The generator's state after the number of draws from the seed. The generator is
    // left as it was, so a check that compares this with the current state means the same
    // whichever of the two arguments a compiler evaluates first.
    static NuvroEngine::Random::State StateAfterDraws(int32_t seed, int32_t draws)
    {
        const NuvroEngine::Random::State current = NuvroEngine::Random::state();
        NuvroEngine::Random::InitState(seed);
        for (int32_t i = 0; i < draws; ++i)
            (void)NuvroEngine::Random::value();
        const NuvroEngine::Random::State after = NuvroEngine::Random::state();
        NuvroEngine::Random::set_state(current);
        return after;
    }
    static bool SameState(const NuvroEngine::Random::State& a, const NuvroEngine::Random::State& b)
    {
        return a.s0 == b.s0 && a.s1 == b.s1 && a.s2 == b.s2 && a.s3 == b.s3;
    }

    std::vector<Ref<AbilityDefinition>> m_Abilities;
    std::vector<Ref<Game::Figures::FigureDefinition>> m_Definitions;
    Ref<Game::AbilityEffects::TestAbilityBehaviour> m_Behaviour;
    Ref<Game::AbilityEffects::RecordingRecords> m_Records;
};
