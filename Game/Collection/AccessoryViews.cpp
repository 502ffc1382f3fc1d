/*
 * Draws accessories on screen and turns taps on them into events. A change in the player data
 * calls the bar's Refresh, which looks up equipped ids and hands the results to the icons. Taps go
 * the other way, from a touch item through OnIconClicked to the listeners of m_IconTapped. The bar
 * needs its icons before Init, because Init hooks only the icons in the list at that moment. The
 * info text and the preview stand apart and show whatever item they are handed.
 */
#include "Game/Collection/AccessoryViews.h"

#include <string>

#include "Game/Collection/AccessoryLookup.h"
#include "Game/Collection/SpriteTint.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Collection
{
using Game::Core::AccessoryItem;
using ScriptRuntime::Ref;

namespace
{
// Halves the three colour channels but keeps alpha at 1, so a dimmed sprite darkens without
// turning transparent.
constexpr NuvroEngine::Color kDimmedColour{0.5f, 0.5f, 0.5f, 1.0f};
} // namespace

void EquippedAccessoryIcon::SetItem(Ref<AccessoryItem> accessory)
{
    // Stored before the sprite check, so an icon whose sprite is missing still knows its accessory
    // and can raise it when tapped.
    m_Item = accessory;
    if (m_Icon == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(kMissingIconText + System::String::Utf8Of(gameObject()->name())));
        return;
    }
    if (accessory == nullptr)
    {
        m_Icon->gameObject()->SetActive(false);
        return;
    }
    m_Icon->gameObject()->SetActive(true);
    m_Icon->Sprite().SetSprite(System::String::Utf8Of(accessory->IconSpriteName()));
}

void EquippedAccessoryIcon::SetDimmed(bool dimmed)
{
    m_TouchItem->Item().SetEnabled(!dimmed);
    const NuvroEngine::Color colour = dimmed ? kDimmedColour : NuvroEngine::Color::white();
    TintSprite(m_Icon, colour);
    TintSprite(m_Frame, colour);
}

void EquippedAccessoryBar::ctor()
{
    m_Icons = ScriptRuntime::New<IconList>();
}

void EquippedAccessoryBar::Init(Ref<Game::Figures::PlayerData> playerData)
{
    m_PlayerData = playerData;
    // Removed first so that a second Init never adds the handler twice.
    m_PlayerData->remove_EquippedItemsChanged(Game::Figures::PlayerData::EquippedItemsChangedHandler(this, &EquippedAccessoryBar::Refresh));
    m_PlayerData->add_EquippedItemsChanged(Game::Figures::PlayerData::EquippedItemsChangedHandler(this, &EquippedAccessoryBar::Refresh));
    // Drops the click handlers of an earlier Init; otherwise a second call would raise one tap
    // twice.
    ReleaseIcons();
    for (const Ref<EquippedAccessoryIcon>& icon : *m_Icons.Get())
        if (icon != nullptr && icon->m_TouchItem != nullptr)
        {
            Sprite2D::UIItem* item = &icon->m_TouchItem->Item();
            // The id returned by Add is kept beside the item, because removing the handler later
            // needs both. The lambda holds a bare this, which is why OnDestroy must release it.
            m_IconClicks.push_back({item, item->OnClickWithItem.Add([this](Sprite2D::UIItem& clicked) { OnIconClicked(clicked); })});
        }
    Refresh();
}

// Walks the icons and the equipped ids side by side. Icons beyond the last id get null and hide
// themselves, and ids beyond the last icon aren't shown.
void EquippedAccessoryBar::Refresh()
{
    const Ref<Game::Figures::PlayerData::IntList>& equipped = m_PlayerData->get_EquippedItemIds();
    int32_t next = 0;
    for (const Ref<EquippedAccessoryIcon>& icon : *m_Icons.Get())
    {
        // A null entry in the list is passed over without using up an id, so the next real icon
        // takes it.
        if (icon == nullptr)
            continue;
        Ref<AccessoryItem> accessory;
        // Each id uses up one icon even when it names no accessory: ids {2, x, 5}, with x some
        // other item, show 2, an empty icon, then 5.
        if (next < equipped->Count())
            accessory = FindAccessory((*equipped)[next++]);
        icon->SetItem(accessory);
    }
}

// The event hands over only the touch item, so its icon is found by comparing addresses. A tap on
// an icon without an accessory ends the search and raises nothing.
void EquippedAccessoryBar::OnIconClicked(Sprite2D::UIItem& item)
{
    for (const Ref<EquippedAccessoryIcon>& icon : *m_Icons.Get())
        if (icon != nullptr && icon->m_TouchItem != nullptr && &icon->m_TouchItem->Item() == &item)
        {
            if (icon->Item() != nullptr)
                m_IconTapped.Invoke(icon->Item());
            return;
        }
}

void EquippedAccessoryBar::SetDimmed(bool dimmed)
{
    TintSprite(m_Background, dimmed ? kDimmedColour : NuvroEngine::Color::white());
    for (const Ref<EquippedAccessoryIcon>& icon : *m_Icons.Get())
        if (icon != nullptr)
            icon->SetDimmed(dimmed);
}

void EquippedAccessoryBar::ReleaseIcons()
{
    for (const IconClick& click : m_IconClicks)
        click.item->OnClickWithItem.Remove(click.id);
    m_IconClicks.clear();
}

void EquippedAccessoryBar::OnDestroy()
{
    // m_PlayerData can still be null when Init never ran. A handler left on would let a later
    // change call Refresh on a destroyed bar.
    if (m_PlayerData != nullptr)
        m_PlayerData->remove_EquippedItemsChanged(Game::Figures::PlayerData::EquippedItemsChangedHandler(this, &EquippedAccessoryBar::Refresh));
    ReleaseIcons();
}

void ItemInfoText::SetItem(Ref<Game::Items::ItemDefinition> item)
{
    if (item == nullptr)
    {
        m_NameText->set_text(System::String::Empty());
        m_DescriptionText->set_text(System::String::Empty());
        return;
    }
    m_NameText->set_text(AccessoryName(item));
    m_DescriptionText->set_text(AccessoryDescription(item));
}

void AccessoryPreview::SetItem(Ref<AccessoryItem> accessory)
{
    // Compares the objects, not their ids. After SetItemOnly has stored an accessory, SetItem with
    // the same one draws nothing, so Refresh must be called instead.
    if (accessory.Get() == m_Item.Get())
        return;
    m_Item = accessory;
    Refresh();
}

void AccessoryPreview::DestroyModel()
{
    if (m_Model != nullptr)
        NuvroEngine::Object::Destroy(m_Model.Get());
    // Cleared so that a load that fails afterwards leaves m_Model null, which is what Refresh
    // tests, instead of pointing at the model just destroyed.
    m_Model = nullptr;
}

void AccessoryPreview::Refresh()
{
    if (m_Item == nullptr)
    {
        m_NameText->set_text(System::String::New(kPlaceholderText));
        m_DescriptionText->set_text(System::String::New(kPlaceholderText));
        DestroyModel();
        return;
    }
    // The texts are set before the model is loaded, so they show even when no model is found.
    m_NameText->set_text(AccessoryName(m_Item));
    m_DescriptionText->set_text(AccessoryDescription(m_Item));
    DestroyModel();
    if (const Ref<NuvroEngine::Object> prefab = NuvroEngine::Resources::Load(m_Item->ModelPath); prefab != nullptr)
        m_Model = AsInstanceOf<NuvroEngine::GameObject>(NuvroEngine::Object::Instantiate(prefab.Get()).Get());
    if (m_Model == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(kMissingModelText + System::String::Utf8Of(gameObject()->name())));
        return;
    }
    Game::Core::GameUtils::SetLayerRecursively(m_Model, NuvroEngine::LayerMask::NameToLayer(System::String::New(kLayerName)));
    const Ref<NuvroEngine::Transform> model = m_Model->transform();
    // Parented first: the position, angles and scale that follow are local, so they count from
    // m_ModelParent.
    model->SetParent(m_ModelParent);
    model->set_localPosition(m_Item->PreviewPosition);
    model->set_localEulerAngles(m_Item->PreviewEuler);
    model->set_localScale(m_Item->PreviewScale);
    if (const Ref<NuvroEngine::Animator> animator = m_Model->GetComponentInChildren<NuvroEngine::Animator>(); animator != nullptr)
    {
        // Starts the preview state at time 0 on layer 0, applies that pose at once with a
        // zero-length update, then sets the speed to 0 so that the pose holds.
        animator->Play(m_Item->PreviewState, 0, 0.0f);
        animator->Update(0.0f);
        animator->set_speed(0.0f);
    }
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::EquippedAccessoryIcon, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "EquippedAccessoryIcon")
{
    using Game::Collection::EquippedAccessoryIcon;
    c.Field("Icon", &EquippedAccessoryIcon::m_Icon);
    c.Field("Frame", &EquippedAccessoryIcon::m_Frame);
    c.Field("TouchItem", &EquippedAccessoryIcon::m_TouchItem);
    c.Field("Item", &EquippedAccessoryIcon::m_Item);
    c.Method("SetItem", &EquippedAccessoryIcon::SetItem);
    c.Method("get_Item", &EquippedAccessoryIcon::Item);
    c.Method("SetDimmed", &EquippedAccessoryIcon::SetDimmed);
}

namespace
{
// m_IconTapped isn't registered as a field, so this hands the references held by its handlers to
// the runtime's visitor.
void TraverseEquippedAccessoryBar(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Collection::EquippedAccessoryBar*>(object)->m_IconTapped.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Collection::EquippedAccessoryBar, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "EquippedAccessoryBar")
{
    using Game::Collection::EquippedAccessoryBar;
    c.Traverse(&TraverseEquippedAccessoryBar);
    c.Field("Icons", &EquippedAccessoryBar::m_Icons);
    c.Field("Background", &EquippedAccessoryBar::m_Background);
    c.Field("PlayerData", &EquippedAccessoryBar::m_PlayerData);
    c.Method("ctor", &EquippedAccessoryBar::ctor);
    c.Method("Init", &EquippedAccessoryBar::Init);
    c.Method("Refresh", &EquippedAccessoryBar::Refresh);
    c.Method("SetDimmed", &EquippedAccessoryBar::SetDimmed);
    c.Method("OnDestroy", &EquippedAccessoryBar::OnDestroy);
}

NUVRO_SCRIPT_CLASS(Game::Collection::ItemInfoText, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "ItemInfoText")
{
    using Game::Collection::ItemInfoText;
    c.Field("NameText", &ItemInfoText::m_NameText);
    c.Field("DescriptionText", &ItemInfoText::m_DescriptionText);
    c.Method("SetItem", &ItemInfoText::SetItem);
}

NUVRO_SCRIPT_CLASS(Game::Collection::AccessoryPreview, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "AccessoryPreview")
{
    using Game::Collection::AccessoryPreview;
    c.Field("m_Unused", &AccessoryPreview::m_Unused);
    c.Field("NameText", &AccessoryPreview::m_NameText);
    c.Field("DescriptionText", &AccessoryPreview::m_DescriptionText);
    c.Field("ModelParent", &AccessoryPreview::m_ModelParent);
    c.Field("Model", &AccessoryPreview::m_Model);
    c.Field("Item", &AccessoryPreview::m_Item);
    c.Method("SetItem", &AccessoryPreview::SetItem);
    c.Method("Refresh", &AccessoryPreview::Refresh);
    c.Method("get_Item", &AccessoryPreview::Item);
    // set_Item maps to SetItemOnly, which stores the accessory without redrawing; SetItem is the
    // one that redraws.
    c.Method("set_Item", &AccessoryPreview::SetItemOnly);
}
