/*
 * Shows the text and icon of one bound item, taking the icon from the object pool. A change of
 * item leads to Refresh, which either hands the icon back or spawns one if needed and gives it the
 * item. The press and release handlers follow the icon: they are attached after spawning or when
 * the panel is enabled, and removed before the icon is released or when the panel is disabled or
 * destroyed. The remembered button marks whether they are attached.
 */
#include "Game/Collection/EquippedItemPanel.h"

#include "Game/Collection/InfoPopup/AbilityInfoBuilder.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Collection
{
using Game::Items::ItemDefinition;
using Game::Items::ItemIcon;
using ScriptRuntime::Ref;

namespace
{
int32_t LayerNamed(const char* name)
{
    return NuvroEngine::LayerMask::NameToLayer(System::String::New(name));
}
} // namespace

void EquippedItemPanel::SetItem(Ref<ItemDefinition> item)
{
    // A null argument is compared through the Ref, so a destroyed bound item matches it; otherwise
    // the objects' identities are compared, not their contents.
    const bool same = item == nullptr ? m_Item == nullptr : item.Get() == m_Item.Get();
    if (same)
        return;
    m_Item = std::move(item);
    Refresh();
}

void EquippedItemPanel::HookIcon()
{
    Sprite2D::UIItem* button = m_Icon != nullptr ? m_Icon->Button() : nullptr;
    // A remembered button means the handlers are already attached; adding them again would log
    // each press twice.
    if (button == nullptr || m_HookedButton != nullptr)
        return;
    m_HookedButton = button;
    // The lambdas capture this, so they have to be removed before the panel goes away. The
    // returned ids are kept for that.
    m_PressHandler = button->OnPress.Add([this] { OnIconPressed(); });
    m_ReleaseHandler = button->OnRelease.Add([this] { OnIconReleased(); });
}

void EquippedItemPanel::UnhookIcon()
{
    if (m_HookedButton == nullptr)
        return;
    // Uses the remembered button rather than the icon's current one, so the ids go back to the
    // button that issued them.
    m_HookedButton->OnPress.Remove(m_PressHandler);
    m_HookedButton->OnRelease.Remove(m_ReleaseHandler);
    m_HookedButton = nullptr;
}

void EquippedItemPanel::Refresh()
{
    if (m_Item == nullptr)
    {
        m_Description->SetText(Game::Core::LocalizationService::GetText(kNoItemKey));
        if (m_Icon == nullptr)
            return;
        // Unhooked before the release, or the pooled icon would still report to this panel when
        // shown elsewhere.
        UnhookIcon();
        Game::Core::GameUtils::SetLayerRecursively(m_Icon->gameObject(), LayerNamed(kPoolLayer));
        Game::Core::ObjectPool::Release(m_Icon->gameObject());
        m_Icon = nullptr;
        return;
    }
    m_Description->SetText(Game::Abilities::AbilityInfoBuilder::BuildItemText(m_Item)->ToUtf8());
    if (m_Icon == nullptr)
    {
        m_Icon = Game::Core::ObjectPool::Spawn<ItemIcon>(System::String::New(kIconPath), NuvroEngine::Vector3{0, 0, 0});
        // Without an icon the description is still shown, and a later Refresh tries to spawn
        // again.
        if (m_Icon == nullptr)
            return;
        Game::Core::GameUtils::SetLayerRecursively(m_Icon->gameObject(), LayerNamed(kIconLayer));
        if (m_Icon->m_Input != nullptr)
            m_Icon->m_Input->set_enabled(false);
        Ref<NuvroEngine::Transform> icon = m_Icon->transform();
        // Position and scale are set after the parent, since they are relative to it.
        icon->SetParent(m_IconParent);
        icon->set_localPosition(NuvroEngine::Vector3{0, 0, 0});
        icon->set_localScale(NuvroEngine::Vector3{1, 1, 1});
        HookIcon();
    }
    // Reached by new and kept icons alike, so changing from one item to another redraws the same
    // icon.
    m_Icon->SetItem(m_Item);
}

void EquippedItemPanel::OnIconPressed()
{
    NuvroEngine::Debug::Log(System::String::New(kIconPressedText));
}

void EquippedItemPanel::OnIconReleased()
{
    NuvroEngine::Debug::Log(System::String::New(kIconReleasedText));
}

void EquippedItemPanel::OnEnable()
{
    // A panel enabled again listens to the icon it kept.
    HookIcon();
}

void EquippedItemPanel::OnDisable()
{
    UnhookIcon();
}

void EquippedItemPanel::OnDestroy()
{
    // If disabling has already unhooked the icon, this call finds no remembered button and
    // returns.
    UnhookIcon();
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::EquippedItemPanel, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "EquippedItemPanel")
{
    using Game::Collection::EquippedItemPanel;
    c.Field("iconParent", &EquippedItemPanel::m_IconParent);
    c.Field("icon", &EquippedItemPanel::m_Icon);
    c.Field("item", &EquippedItemPanel::m_Item);
    c.Method("SetItem", &EquippedItemPanel::SetItem);
    c.Method("get_Item", &EquippedItemPanel::Item);
    c.Method("set_Item", &EquippedItemPanel::SetItem);
    c.Method("Refresh", &EquippedItemPanel::Refresh);
    c.Method("OnIconPressed", &EquippedItemPanel::OnIconPressed);
    c.Method("OnIconReleased", &EquippedItemPanel::OnIconReleased);
    c.Method("OnEnable", &EquippedItemPanel::OnEnable);
    c.Method("OnDisable", &EquippedItemPanel::OnDisable);
    c.Method("OnDestroy", &EquippedItemPanel::OnDestroy);
}
