#include "Game/FrontEnd/Views/MenuPanel.h"

#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::FrontEnd
{
void MenuPanel::SetText(ScriptRuntime::Ref<System::String> text)
{
    Text = text.Get() != nullptr ? std::move(text) : System::String::Empty();
    Refresh();
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::MenuPanel, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "MenuPanel")
{
    using Game::FrontEnd::MenuPanel;
    c.Field("AutoText", &MenuPanel::AutoText);
    c.Field("TextScale", &MenuPanel::TextScale);
    c.Field("Pulse", &MenuPanel::Pulse);
    c.Field("Owner", &MenuPanel::Owner);
    c.Field("DefaultText", &MenuPanel::DefaultText);
    c.Field("Text", &MenuPanel::Text);
    c.Method("get_Owner", &MenuPanel::get_Owner);
    c.Method("SetText", &MenuPanel::SetText).Virtual();
    c.Method("ResetText", &MenuPanel::ResetText).Virtual();
    c.Method("Refresh", &MenuPanel::Refresh).Virtual();
}
