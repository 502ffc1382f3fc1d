#pragma once
// Test support: the map's scene controller awake with the hunt's settings on the tuning
// (20 s, 5 s a ticket, normal speed 2.5), the resources a test installs and the main
// camera answering none. A test adds the objects the hunt loads from the resources, then
// AddHunt() makes the hunt controller and gives the avatar its walking speed.

#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Map/TicketHuntController.h"
#include "Game/Map/TicketHuntSettings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace Game::Map
{
class TicketHuntControllerTestBase : public MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Fakes->Add<ScriptRuntime::Object*()>("NuvroEngine.Camera::get_main()", []() -> ScriptRuntime::Object* { return nullptr; }).Static();
        Game::Core::TestResourceTable::Install();
        Wake();
        m_Settings = NuvroEngine::ScriptableObject::CreateInstance<TicketHuntSettings>();
        m_Settings->duration = 20.0f;
        m_Settings->secondsPerTicket = 5.0f;
        m_Settings->normalSpeed = 2.5f;
        m_Tuning->huntSettings = m_Settings;
    }
    void TearDown() override
    {
        m_Hunt = nullptr;
        m_Tuning->huntSettings = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Settings.Get());
        m_Settings = nullptr;
        MapControllerTest::TearDown();
    }
    void AddHunt()
    {
        m_Hunt = Make("Hunt")->AddComponent<TicketHuntController>();
        m_Avatar->moveSpeed = 1.5f;
    }

    ScriptRuntime::Ref<TicketHuntSettings> m_Settings;
    ScriptRuntime::Ref<TicketHuntController> m_Hunt;
};
} // namespace Game::Map
