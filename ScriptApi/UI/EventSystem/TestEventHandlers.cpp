/*
 * Gives the test components one shared, ordered event log and registers them with the script
 * runtime. Handlers append "label: Kind" lines, so the order of events across several objects can
 * be checked as one list. The scripted input answers by name from what the test has set and also
 * notes each name asked for.
 */
#include "ScriptApi/UI/EventSystem/TestEventHandlers.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/EventSystem/EventHandlerRegistration.h"

namespace NuvroEngine::UI
{
// A function-local static, created on first use and shared by the whole process, so lines left by
// one test remain until something clears them.
std::vector<std::string>& TestEventLog()
{
    static std::vector<std::string> log;
    return log;
}

void TestEventHandler::Record(const std::string& kind)
{
    TestEventLog().push_back(label + ": " + kind);
    // An empty function would throw when called, so it is tested first. The line is already
    // logged, and stays so even if the reaction raises.
    if (reaction)
        reaction(kind);
}

void TestPointerHandler::Record(const std::string& kind, BaseEventData* data)
{
    TestEventLog().push_back(label + ": " + kind);
    // A kind listed in useKinds marks the data used, which senders read as their answer; null data
    // is left alone.
    if (useKinds.count(kind) != 0 && data != nullptr)
        data->Use();
}

void TestPointerHandler::OnPointerClick(Ref<PointerEventData> data)
{
    // Kept aside because the log line carries only the kind and not the count.
    lastClickCount = data->clickCount();
    Record("PointerClick", data.Get());
}

void TestPointerHandler::OnMove(Ref<AxisEventData> data)
{
    Record("Move", data.Get());
}

float TestScriptedInput::GetAxisRaw(Ref<System::String> axisName)
{
    const std::string name = axisName->ToUtf8();
    queried.push_back(name);
    // Looked up without inserting: an axis the test never set reads 0 and is not added to the map.
    auto found = axes.find(name);
    return found != axes.end() ? found->second : 0.0f;
}

bool TestScriptedInput::GetButtonDown(Ref<System::String> buttonName)
{
    const std::string name = buttonName->ToUtf8();
    queried.push_back(name);
    return buttonsDown.count(name) != 0;
}

NuvroEngine::Touch TestScriptedInput::MakeTouch(int32_t fingerId, NuvroEngine::Vector2 position, NuvroEngine::TouchPhase phase, NuvroEngine::TouchType type)
{
    // Value-initialised, so the touch fields not set below start at zero.
    NuvroEngine::Touch touch{};
    touch.m_FingerId = fingerId;
    touch.m_Position = position;
    touch.m_Phase = phase;
    touch.m_Type = type;
    return touch;
}
} // namespace NuvroEngine::UI

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::TestEventHandler, NuvroEngine::UI::UIBehaviour, "Tests.dll", "Tests", "UITestEventHandler")
{
    NuvroEngine::UI::RegisterEventHandlers<NuvroEngine::UI::TestEventHandler, NuvroEngine::UI::UIBehaviour>(c);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::TestPlainClickHandler, NuvroEngine::Component, "Tests.dll", "Tests", "UITestPlainClickHandler")
{
    NuvroEngine::UI::RegisterEventHandlers<NuvroEngine::UI::TestPlainClickHandler, NuvroEngine::Component>(c);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::TestRaycaster, NuvroEngine::UI::BaseRaycaster, "Tests.dll", "Tests", "UITestRaycaster")
{
    c.Field("camera", &NuvroEngine::UI::TestRaycaster::camera);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::TestInputModule, NuvroEngine::UI::BaseInputModule, "Tests.dll", "Tests", "UITestInputModule")
{
}
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::TestDerivedInput, NuvroEngine::UI::BaseInput, "Tests.dll", "Tests", "UITestDerivedInput")
{
}
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::TestPointerHandler, NuvroEngine::UI::UIBehaviour, "Tests.dll", "Tests", "UITestPointerHandler")
{
    NuvroEngine::UI::RegisterEventHandlers<NuvroEngine::UI::TestPointerHandler, NuvroEngine::UI::UIBehaviour>(c);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::TestScriptedInput, NuvroEngine::UI::BaseInput, "Tests.dll", "Tests", "UITestScriptedInput")
{
}
