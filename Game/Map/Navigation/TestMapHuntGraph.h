#pragma once
// Test support: a district graph with the ticket hunt's settings. The scene context is
// stored as the current one, the hub and the district's graph are made, and the map's
// tuning holds a hunt settings asset that each test fills with the speeds it needs; the
// avatar is left to the test, made with MakeAvatar.

#include <memory>

#include "Game/Map/Navigation/TestMapGraph.h"
#include "Game/Map/TicketHuntSettings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace Game::Map
{
class MapHuntGraphTest : public MapGraphTest
{
protected:
    void SetUp() override
    {
        MapGraphTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Context = Make("Scene Context")->AddComponent<TestGameContext>();
        GameContext::SetInstance(m_Context);
        m_Hub = MakeHub();
        MakeDistrict();
        m_Tuning = std::make_unique<TestMapTuning>();
        m_Settings = NuvroEngine::ScriptableObject::CreateInstance<TicketHuntSettings>();
        m_Tuning->huntSettings = m_Settings;
    }
    void TearDown() override
    {
        m_Context = nullptr;
        m_Hub = nullptr;
        m_Tuning.reset();
        NuvroEngine::Object::DestroyImmediate(m_Settings.Get());
        m_Settings = nullptr;
        MapGraphTest::TearDown();
    }

    std::unique_ptr<TestMapTuning> m_Tuning;
    ScriptRuntime::Ref<TicketHuntSettings> m_Settings;
    ScriptRuntime::Ref<TestGameContext> m_Context;
    ScriptRuntime::Ref<TestGameEvents> m_Hub;
};
} // namespace Game::Map
