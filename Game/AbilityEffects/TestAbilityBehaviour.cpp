/*
 * Turns what behaviours, figures and sides do into text entries and kept values that a test can
 * compare. TestAbilityBehaviour logs its own run and finish, RecordingRecords subscribes to
 * figures and sides and logs what they report, and TestCreatedStatus stands in as the creator of a
 * status kind. Log and Created are static and keep their entries across tests until they are
 * cleared.
 */
#include "Game/AbilityEffects/TestAbilityBehaviour.h"

#include "Game/AbilityEffects/HealInfo.h"
#include "Game/Battle/HitResult.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::AbilityEffects
{
std::vector<std::string>& TestAbilityBehaviour::Log()
{
    static std::vector<std::string> log;
    return log;
}

ScriptRuntime::IEnumerator TestAbilityBehaviour::Run()
{
    Log().push_back("run " + ScriptRuntime::GetObjectClass(this)->name);
    co_yield nullptr;
}

void TestAbilityBehaviour::Finish()
{
    // The base class finishes first, so whatever it causes to be logged stands before this entry.
    AbilityBehaviour::Finish();
    Log().push_back("finish " + ScriptRuntime::GetObjectClass(this)->name);
}

void TestAbilityBehaviour::Log(const char* part, const EventRef& animationEvent)
{
    const ScriptRuntime::Ref<System::String> word = animationEvent != nullptr ? animationEvent->stringParameter() : nullptr;
    m_Heard.push_back(std::string(part) + " " + (System::String::Utf8Of(word)));
}

void RecordingRecords::OnDamage(ScriptRuntime::Ref<Game::Battle::DamageInfo> record)
{
    m_Log.push_back(std::string(record->dodged ? "evaded " : "damage ") + std::to_string(record->Total()) + AfterDraws());
}

void RecordingRecords::OnHeal(ScriptRuntime::Ref<HealInfo> record)
{
    m_Log.push_back("heal " + std::to_string(record->Amount) + AfterDraws());
}

void RecordingRecords::Listen(const ScriptRuntime::Ref<Game::Figures::FigureStats>& stats)
{
    stats->add_DamageTaken(Game::Figures::FigureInstance::DamageHandler(this, &RecordingRecords::OnDamage));
    stats->add_Healed(Game::Figures::FigureInstance::HealHandler(this, &RecordingRecords::OnHeal));
}

// Finds the count by replaying: it keeps the current state, seeds the generator again and draws
// until the states match. If three numbers were drawn since the seed, the match comes at count 3.
int32_t RecordingRecords::DrawsSince(int32_t seed)
{
    const NuvroEngine::Random::State current = NuvroEngine::Random::state();
    NuvroEngine::Random::InitState(seed);
    int32_t draws = -1;
    // Compares before it draws, so an untouched seed gives 0, and 200 is the last count that can
    // be found.
    for (int32_t count = 0; count <= 200; ++count)
    {
        const NuvroEngine::Random::State at = NuvroEngine::Random::state();
        if (at.s0 == current.s0 && at.s1 == current.s1 && at.s2 == current.s2 && at.s3 == current.s3)
        {
            draws = count;
            break;
        }
        (void)NuvroEngine::Random::value();
    }
    // Puts the generator back where it was, so that counting doesn't change the numbers the tested
    // code draws next.
    NuvroEngine::Random::set_state(current);
    return draws;
}

// Only a negative seed turns counting off; 0 is a seed like others.
std::string RecordingRecords::AfterDraws() const
{
    return m_DrawSeed < 0 ? std::string() : " after " + std::to_string(DrawsSince(m_DrawSeed)) + " draws";
}

void RecordingRecords::OnStatusAdded(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect)
{
    m_Added.push_back(effect);
    // Statuses enter the log only while draws are counted, so other tests see just damage and
    // heals there; m_Added gets the effect either way.
    if (m_DrawSeed >= 0)
        m_Log.push_back(std::string("status ") + ScriptRuntime::GetObjectClass(effect.Get())->name + AfterDraws());
}

void RecordingRecords::ListenForStatuses(const ScriptRuntime::Ref<Game::Battle::ActionManager>& side)
{
    side->add_StatusEffectAdded(Game::Battle::ActionManager::StatusEffectHandler(this, &RecordingRecords::OnStatusAdded));
}

std::vector<StatusEffectValues>& TestCreatedStatus::Created()
{
    static std::vector<StatusEffectValues> created;
    return created;
}

void TestCreatedStatus::CreateFor(int32_t kind)
{
    StatusCreation::Register(kind, &TestCreatedStatus::Create);
}

ScriptRuntime::Ref<Game::Abilities::StatusEffect> TestCreatedStatus::Create(const StatusEffectValues& values)
{
    // Recorded before the effect exists, one entry for each creation, in order.
    Created().push_back(values);
    ScriptRuntime::Ref<TestCreatedStatus> effect = ScriptRuntime::New<TestCreatedStatus>();
    // Calls the base class's ctor by name, as this class declares none; the effect has no owner.
    effect->StatusEffect::ctor(nullptr);
    return effect;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::TestAbilityBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects.Tests",
                   "TestAbilityBehaviour")
{
    using Game::AbilityEffects::TestAbilityBehaviour;
    c.Method("OnAnimationEvent", &TestAbilityBehaviour::OnAnimationEvent).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::RecordingRecords, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects.Tests", "RecordingRecords")
{
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::TestCreatedStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects.Tests",
                   "TestCreatedStatus")
{
}
