/*
 * Shows one tower in the carousel and gives it a locked or unlocked look. SetTower fills in the
 * sprites, title and font material, while SetUnlocked changes only colours and the title's
 * visibility, so neither call undoes the other and a view reused for another tower keeps its lock
 * look.
 */
#include "Game/Tower/Widgets/TowerListItem.h"

#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Tower
{
using ScriptRuntime::Ref;

void TowerListItem::SetTower(const Ref<TowerDefinition>& tower)
{
    // Only a name is passed, so the sprite comes from the collection the component already has.
    ListIconSprite->Sprite().SetSprite(System::String::Utf8Of(tower->ListIcon));
    TitleText->set_text(System::String::New(Game::Core::LocalizationService::GetText(System::String::Utf8Of(tower->NameKey))));
    // A failed load leaves this null, so the next tower tries its own path.
    if (m_TitleFontMaterial == nullptr)
        m_TitleFontMaterial = NuvroEngine::Resources::Load<NuvroEngine::Material>(tower->TitleFontMaterial);
    if (m_TitleFontMaterial != nullptr)
        TitleText->set_fontSharedMaterial(m_TitleFontMaterial);
    ListBadgeSprite->Sprite().SetSprite(System::String::Utf8Of(tower->ListBadge));
}

void TowerListItem::SetUnlocked(bool on)
{
    const Sprite2D::Color color = on ? kUnlockedColor : kLockedColor;
    ListBadgeSprite->Sprite().SetColor(color);
    ListIconSprite->Sprite().SetColor(color);
    // Switches the title's whole object, so the title needs an object of its own, apart from the
    // icons.
    TitleText->gameObject()->SetActive(on);
}
} // namespace Game::Tower

NUVRO_SCRIPT_CLASS(Game::Tower::TowerListItem, NuvroEngine::NovaBehaviour, "Game.Tower.dll", "Game.Tower", "TowerListItem")
{
    using Game::Tower::TowerListItem;
    c.Field("ListIconSprite", &TowerListItem::ListIconSprite);
    c.Field("ListBadgeSprite", &TowerListItem::ListBadgeSprite);
    c.Field("TitleText", &TowerListItem::TitleText);
    c.Field("m_TitleFontMaterial", &TowerListItem::m_TitleFontMaterial, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
}

NUVRO_SCRIPT_CLASS(Game::Tower::TowerListEntry, ScriptRuntime::Object, "Game.Tower.dll", "Game.Tower", "TowerListEntry")
{
    using Game::Tower::TowerListEntry;
    c.Field("Tower", &TowerListEntry::Tower);
    c.Field("Anchor", &TowerListEntry::Anchor);
    c.Field("View", &TowerListEntry::View);
}
