/*
 * Keeps a static pointer to the panel that woke last, paired with the runtime generation it was
 * stored under. Awake writes both, Instance checks the generation before handing the pointer out,
 * and IsOpen goes through Instance so that it gets the same check.
 */
#include "Game/FrontEnd/Popups/OverlayPanel.h"

#include <cstdint>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::FrontEnd
{
namespace
{
// Not held: the panel clears it when it goes, and a restart of the script runtime
// forgets it with the runtime's objects.
OverlayPanel* s_OverlayPanel = nullptr;
uint64_t s_OverlayGeneration = 0;
} // namespace

ScriptRuntime::Ref<OverlayPanel> OverlayPanel::Instance()
{
    // A pointer stored under another generation refers to an object of a runtime that has ended,
    // so it is dropped before a Ref is made from it.
    if (s_OverlayGeneration != ScriptRuntime::RuntimeGeneration())
        s_OverlayPanel = nullptr;
    return ScriptRuntime::Ref<OverlayPanel>(s_OverlayPanel);
}

bool OverlayPanel::IsOpen()
{
    ScriptRuntime::Ref<OverlayPanel> panel = Instance();
    return panel != nullptr && panel->Open;
}

void OverlayPanel::ResetStatics()
{
    s_OverlayPanel = nullptr;
}

void OverlayPanel::Awake()
{
    s_OverlayPanel = this;
    s_OverlayGeneration = ScriptRuntime::RuntimeGeneration();
}

void OverlayPanel::OnDestroy()
{
    // If another panel woke before this one was destroyed, the pointer is already that panel's and
    // has to stay.
    if (s_OverlayPanel == this)
        s_OverlayPanel = nullptr;
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::OverlayPanel, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "OverlayPanel")
{
    using Game::FrontEnd::OverlayPanel;
    c.Field("Open", &OverlayPanel::Open);
    c.Method("get_Instance", &OverlayPanel::Instance);
    c.Method("get_IsOpen", &OverlayPanel::IsOpen);
    c.Method("Awake", &OverlayPanel::Awake);
    c.Method("OnDestroy", &OverlayPanel::OnDestroy);
    c.Method("get_Open", &OverlayPanel::get_Open);
    c.Method("set_Open", &OverlayPanel::set_Open);
}
