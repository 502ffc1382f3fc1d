/*
 * Keeps a panel's marker widget in step with the panel's data and builds it on demand through the
 * one installed host. SetSprite, which ApplySprite and RebuildMarker also go through, has
 * EnsureMarker find or build the widget before it names the sprites. ApplyCameraMode only changes
 * a widget that exists already, so a sprite has to be set first. Owner and Widget belong together:
 * a living Owner keeps a new widget from being built.
 */
#include "Game/FrontEnd/Views/MenuPanel.h"

#include <string>
#include <utility>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::FrontEnd
{
using ScriptRuntime::Ref;

namespace
{
// Shared by all panels and not owned: a host must be removed or replaced here before it is
// destroyed, or panels would call through a dangling pointer.
MarkerHost* s_MarkerHost = nullptr;

// False for null and also for an engine object that was destroyed while a reference to it is still
// held, which a plain null test would miss.
bool MarkerPartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// An empty name leaves the sprite showing what it showed before.
void ShowSprite(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, const std::string& name)
{
    if (MarkerPartExists(sprite.Get()) && !name.empty())
        sprite->Sprite().SetSprite(name);
}

void ShowPart(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, bool shown)
{
    if (MarkerPartExists(sprite.Get()))
        sprite->gameObject()->SetActive(shown);
}
} // namespace

MarkerHost* MarkerHost::Installed()
{
    return s_MarkerHost;
}

void MarkerHost::Install(MarkerHost* host)
{
    s_MarkerHost = host;
}

void MenuPanel::ctor()
{
    // Two entries, one for each of the indices kCloseViewGroup and kOverviewGroup.
    OptionGroups = ScriptRuntime::NewArray<Ref<MarkerOptionGroup>>(2);
    for (int32_t i = 0; i < 2; ++i)
        (*OptionGroups)[i] = ScriptRuntime::New<MarkerOptionGroup>();
}

void MenuPanel::SetText(Ref<System::String> text)
{
    Text = text.Get() != nullptr ? std::move(text) : System::String::Empty();
    // Runs after the text is stored, so an override of Refresh reads the new one.
    Refresh();
}

// Gives null for a missing array or an index out of range, so callers test the result.
Ref<MarkerOptionGroup> MenuPanel::Group(int32_t index) const
{
    return OptionGroups != nullptr && index >= 0 && index < OptionGroups->Length() ? (*OptionGroups)[index] : nullptr;
}

bool MenuPanel::EnsureMarker()
{
    // A living owner is never replaced. Its widget is looked up if the reference is lost, and an
    // owner without one gives false, so nothing is built over it.
    if (MarkerPartExists(Owner.Get()))
    {
        if (!MarkerPartExists(Widget.Get()))
            Widget = Owner->GetComponent<MarkerWidget>();
        return MarkerPartExists(Widget.Get());
    }
    MarkerHost* host = MarkerHost::Installed();
    Widget = host != nullptr ? host->BuildMarker(*this) : nullptr;
    if (!MarkerPartExists(Widget.Get()))
        return false;
    // Setting the owner sends later calls into the branch above, which is why the host is asked
    // only once.
    Owner = Widget->gameObject();
    return true;
}

void MenuPanel::SetSprite(Ref<System::String> name)
{
    if (!EnsureMarker())
        return;
    const std::string shown = System::String::Utf8Of(name);
    ShowSprite(Widget->Icon, shown);
    // "Shop" gives "Shop_label", but an empty name stays empty; with the suffix it would no longer
    // be skipped by ShowSprite.
    ShowSprite(Widget->SecondSprite, shown.empty() ? shown : shown + kSecondSpriteSuffix);
}

void MenuPanel::RebuildMarker()
{
    MarkerPending = false;
    if (MarkerPartExists(Widget.Get()) && MarkerPartExists(Widget->ParentObject.Get()))
        NuvroEngine::Object::Destroy(Widget->ParentObject.Get());
    // Destroy takes effect only later in the frame, so the old widget still counts as existing
    // here. Both references must be cleared before ApplySprite, or EnsureMarker would take the old
    // widget again.
    Widget = nullptr;
    Owner = nullptr;
    ApplySprite();
}

void MenuPanel::ApplyCameraMode()
{
    MarkerHost* host = MarkerHost::Installed();
    Ref<MarkerOptionGroup> group = Group(host != nullptr && host->ShowsOverview() ? kOverviewGroup : kCloseViewGroup);
    if (group == nullptr || !MarkerPartExists(Widget.Get()))
        return;
    Widget->FirstOption = group->FirstOption;
    Widget->SecondOption = group->SecondOption;
    ShowPart(Widget->Icon, group->FirstOption);
    ShowPart(Widget->SecondSprite, group->SecondOption);
    // Scales width and height alike and leaves depth at 1: a group scale of 0.4 gives (0.4, 0.4,
    // 1).
    Widget->transform()->set_localScale(NuvroEngine::Vector3{group->Scale, group->Scale, 1.0f});
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::MarkerOptionGroup, ScriptRuntime::Object, "Game.FrontEnd.dll", "Game.FrontEnd", "MarkerOptionGroup")
{
    using Game::FrontEnd::MarkerOptionGroup;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Method("ctor", &MarkerOptionGroup::ctor);
    c.Field("FirstOption", &MarkerOptionGroup::FirstOption);
    c.Field("SecondOption", &MarkerOptionGroup::SecondOption);
    c.Field("Scale", &MarkerOptionGroup::Scale);
}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::MarkerWidget, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "MarkerWidget")
{
    using Game::FrontEnd::MarkerWidget;
    c.Field("Icon", &MarkerWidget::Icon);
    c.Field("SecondSprite", &MarkerWidget::SecondSprite);
    c.Field("FirstOption", &MarkerWidget::FirstOption);
    c.Field("SecondOption", &MarkerWidget::SecondOption);
    c.Field("ParentObject", &MarkerWidget::ParentObject);
}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::MenuPanel, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "MenuPanel")
{
    using Game::FrontEnd::MenuPanel;
    c.Method("ctor", &MenuPanel::ctor);
    c.Field("AutoText", &MenuPanel::AutoText);
    c.Field("TextScale", &MenuPanel::TextScale);
    c.Field("Pulse", &MenuPanel::Pulse);
    c.Field("Owner", &MenuPanel::Owner);
    c.Field("DefaultText", &MenuPanel::DefaultText);
    c.Field("Text", &MenuPanel::Text);
    c.Field("SpriteName", &MenuPanel::SpriteName);
    c.Field("OptionGroups", &MenuPanel::OptionGroups);
    c.Field("MarkerPending", &MenuPanel::MarkerPending);
    c.Field("Widget", &MenuPanel::Widget);
    c.Method("get_Owner", &MenuPanel::get_Owner);
    c.Method("SetText", &MenuPanel::SetText).Virtual();
    c.Method("ResetText", &MenuPanel::ResetText).Virtual();
    c.Method("Refresh", &MenuPanel::Refresh).Virtual();
    c.Method("get_MarkerPending", &MenuPanel::get_MarkerPending);
    c.Method("SetSprite", &MenuPanel::SetSprite);
    c.Method("ResetSprite", &MenuPanel::ResetSprite);
    c.Method("ApplySprite", &MenuPanel::ApplySprite);
    c.Method("RebuildMarker", &MenuPanel::RebuildMarker);
    c.Method("ApplyCameraMode", &MenuPanel::ApplyCameraMode);
}
