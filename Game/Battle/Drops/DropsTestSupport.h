#pragma once
// Test support: the code-built battle with what the drops need: both sides' figures on
// their action managers and the fight running, drop settings a test fills in (installed as
// the settings' source), recording drop effects and mission services, and pools of the
// capsule, the token, the battery pickup and the cleanse effects.

#include <memory>
#include <string>
#include <vector>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Battle/BatteryPickup.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/Drops/DropCapsule.h"
#include "Game/Battle/Drops/DropReward.h"
#include "Game/Battle/Drops/DropSettings.h"
#include "Game/Battle/Drops/DropToken.h"
#include "Game/Battle/Drops/TestDropEffects.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Missions/TestMissionServices.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Logging/LogCapture.h"

namespace Game::Battle::DropsTesting
{
// The settings the installed source hands out.
inline ScriptRuntime::Ref<DropSettings>& CurrentTestSettings()
{
    static ScriptRuntime::Ref<DropSettings> settings;
    return settings;
}
inline ScriptRuntime::Ref<DropSettings> ReadTestSettings()
{
    return CurrentTestSettings();
}
} // namespace Game::Battle::DropsTesting

class DropsTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        Game::Abilities::StatusEffectManager::ResetStatics();
        Game::Battle::DropCapsule::ResetStatics();
        m_PreviousSource = Game::Battle::DropSettings::InstalledSource();
        Game::Battle::DropSettings::InstallSource(&Game::Battle::DropsTesting::ReadTestSettings);
        m_Settings = ScriptRuntime::New<Game::Battle::DropSettings>();
        m_Settings->ctor();
        Game::Battle::DropsTesting::CurrentTestSettings() = m_Settings;
        // The pointer is up unless a test puts it down; the capsule's ray is cast only
        // below a pointer that went down.
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t) { return m_PointerDown; });
        BuildVisualBattle(2, 2);
        m_FirstActions->SetFigure(m_Battle->m_FirstFigure);
        m_SecondActions->SetFigure(m_Battle->m_SecondFigure);
        m_Battle->m_IsStarted = true;
    }
    void TearDown() override
    {
        // What the pool handed out and still runs its routines goes with the test.
        for (const auto& pickup : Live<Game::Battle::BattlePickup>())
            m_Made.push_back(pickup->gameObject());
        for (const auto& token : Live<Game::Battle::DropToken>())
            m_Made.push_back(token->gameObject());
        for (const auto& capsule : Live<Game::Battle::DropCapsule>())
            m_Made.push_back(capsule->gameObject());
        if (Game::Abilities::StatusEffectManager* manager = Game::Abilities::StatusEffectManager::Existing())
            m_Made.push_back(manager->gameObject());
        Game::Abilities::StatusEffectManager::ResetStatics();
        Game::Battle::DropCapsule::ResetStatics();
        Game::Battle::DropsTesting::CurrentTestSettings() = nullptr;
        Game::Battle::DropSettings::InstallSource(m_PreviousSource);
        m_Settings = nullptr;
        BattleVisualsTest::TearDown();
        m_Fakes.reset();
    }

    void AddWeight(int32_t type, int32_t weight)
    {
        Ref<Game::Battle::DropWeight> entry = ScriptRuntime::New<Game::Battle::DropWeight>();
        entry->ctor(type, weight);
        m_Settings->weights->Add(entry);
    }
    // An inactive template of the name with the component, set up as the test says before
    // its pool of copies is made.
    template<typename T, typename Prepare>
    Ref<T> AddPooled(const char* name, int32_t count, Prepare prepare)
    {
        GameObjectRef made = Made(name);
        made->SetActive(false);
        Ref<T> component = made->AddComponent<T>();
        prepare(component);
        Game::Core::ObjectPool::Instance()->CreatePool(made, count);
        return component;
    }
    template<typename T>
    Ref<T> AddPooled(const char* name, int32_t count = 1)
    {
        return AddPooled<T>(name, count, [](const Ref<T>&) {});
    }
    void AddPooledObject(const char* name, int32_t count = 1)
    {
        GameObjectRef made = Made(name);
        made->SetActive(false);
        Game::Core::ObjectPool::Instance()->CreatePool(made, count);
    }
    // The live objects of the component's type, in the scene's order.
    template<typename T>
    std::vector<Ref<T>> Live()
    {
        std::vector<Ref<T>> live;
        Ref<ScriptRuntime::Array<Ref<T>>> found = NuvroEngine::Object::FindObjectsOfType<T>();
        for (const Ref<T>& each : *found.Get())
            live.push_back(each);
        return live;
    }
    void SetAccessory(bool firstSideHasOne) { m_FirstGauge->set_IsSetUp(firstSideHasOne); }

    Ref<Game::Battle::DropSettings> m_Settings;
    Game::Battle::TestDropEffects m_Effects;
    Game::Missions::TestMissionServices m_Missions;
    Game::Battle::DropSettings::Source m_PreviousSource = nullptr;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    bool m_PointerDown = false;
};
