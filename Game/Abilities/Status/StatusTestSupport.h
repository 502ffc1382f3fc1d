#pragma once
// Test support: the status effect manager on the real player loop, made through its
// Instance as the game makes it, with the engine's random generator and a recording holder.
// The manager object is destroyed at the end, so the next test starts with a new one.

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Abilities/Status/TestStatusEffect.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

class StatusManagerTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterRandomInternalCalls();
        Game::Abilities::StatusEffectManager::ResetStatics();
        m_Manager = Game::Abilities::StatusEffectManager::Instance();
        ASSERT_NE(nullptr, m_Manager);
        m_Holder = ScriptRuntime::New<Game::Abilities::TestStatusHolder>();
        m_Loop.Frame(0.1);
    }
    void TearDown() override
    {
        if (Game::Abilities::StatusEffectManager* live = Game::Abilities::StatusEffectManager::Existing())
            NuvroEngine::Object::DestroyImmediate(live->gameObject().Get());
        m_Manager = nullptr;
        m_Holder = nullptr;
        Game::Abilities::StatusEffectManager::ResetStatics();
        ScriptLoopTest::TearDown();
    }

    template<typename Effect>
    ScriptRuntime::Ref<Effect> Register(ScriptRuntime::Ref<Effect> effect)
    {
        m_Manager->ApplyToStats(m_Holder, effect);
        return effect;
    }
    int32_t Listed() const { return m_Manager->Effects->Count(); }

    ScriptRuntime::Ref<Game::Abilities::StatusEffectManager> m_Manager;
    ScriptRuntime::Ref<Game::Abilities::TestStatusHolder> m_Holder;
};
