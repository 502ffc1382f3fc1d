/*
 * Gives the recording test effects their random-drawing actions and registers the test classes
 * with the script runtime. A timed effect's expiry draws and then ends it; an interval action
 * draws and leaves the effect running. Both add to m_Draws, which a test can compare with the
 * values expected from a known seed.
 */
#include "Game/Abilities/Status/TestStatusEffect.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Abilities
{
void TimedTestStatusEffect::OnExpire()
{
    m_Calls.push_back("OnExpire");
    // One draw for each expiry: a second would add an entry and break tests that expect a single
    // seeded value.
    m_Draws.push_back(NuvroEngine::Random::value());
    End();
}

void IntervalTestStatusEffect::OnInterval()
{
    m_Calls.push_back("OnInterval");
    m_Draws.push_back(NuvroEngine::Random::value());
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::TestStatusEffect, Game::Abilities::StatusEffect, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "TestStatusEffect")
{
    // The cast picks the ctor without arguments, as the bare name fits both overloads.
    c.Method("ctor", static_cast<void (Game::Abilities::TestStatusEffect::*)()>(&Game::Abilities::TestStatusEffect::ctor));
}

NUVRO_SCRIPT_CLASS(Game::Abilities::DerivedTestStatusEffect, Game::Abilities::TestStatusEffect, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "DerivedTestStatusEffect") {}

NUVRO_SCRIPT_CLASS(Game::Abilities::TimedTestStatusEffect, Game::Abilities::TestStatusEffect, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "TimedTestStatusEffect")
{
    c.Field("Remaining", &Game::Abilities::TimedTestStatusEffect::Remaining);
    c.Field("ExpiryRoutine", &Game::Abilities::TimedTestStatusEffect::ExpiryRoutine);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::IntervalTestStatusEffect, Game::Abilities::TestStatusEffect, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "IntervalTestStatusEffect")
{
    c.Field("Interval", &Game::Abilities::IntervalTestStatusEffect::Interval);
    c.Field("Timer", &Game::Abilities::IntervalTestStatusEffect::Timer);
    c.Field("IntervalRoutine", &Game::Abilities::IntervalTestStatusEffect::IntervalRoutine);
}

namespace
{
void TraverseTestStatusHolder(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The handler refers back to its holder and is not registered as a field, so its references
    // reach the visitor here.
    static_cast<Game::Abilities::TestStatusHolder*>(object)->m_RemoveHandler.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Abilities::TestStatusHolder, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "TestStatusHolder")
{
    c.Traverse(&TraverseTestStatusHolder);
    c.Field("Effects", &Game::Abilities::TestStatusHolder::Effects);
}
