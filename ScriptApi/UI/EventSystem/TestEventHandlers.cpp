#include "ScriptApi/UI/EventSystem/TestEventHandlers.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/EventSystem/EventHandlerRegistration.h"

namespace NuvroEngine::UI
{
std::vector<std::string>& TestEventLog()
{
    static std::vector<std::string> log;
    return log;
}

void TestEventHandler::Record(const std::string& kind)
{
    TestEventLog().push_back(label + ": " + kind);
    if (reaction)
        reaction(kind);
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
