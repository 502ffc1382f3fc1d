// The collection screens' prefabs. The figure card: the card behaviour on the root; its
// parts as children in the card's order: "Picture", "TeamMark", "XpBarBackground",
// "XpBar" (the bar the experience fills), "LevelText", "Overlay" (the unavailable text),
// "FavouriteStar", "EquippedIcon" with "EquippedIconFrame" behind it, "NewBadge", and
// "CountBadge" holding "CountText". The toolkit parts are components the card takes
// when it wakes.
//
// The figure info pop-up: the pop-up behaviour on the root; "TapBlocker" (a button, off);
// "Body", which the pop-up shifts to keep its frame on screen, holding "Frame", the four
// "StatLabel" texts, "TypeIcon", "InfoButton" (opens the type panel), "Slots" with one
// "Slot" per ability slot (an ability slot with its button, "SlotFrame", "Icon", off
// until the slot shows an ability, and the "Empty" marker), "ItemLabel" and "ItemIcon" (where the equipped item's icon goes);
// "AbilityPopup" and "TypePanel", the two sub-pop-ups, off. The toolkit camera and the
// transform the pop-up follows are the showing screen's to give.
//
// The ability pop-up the slot list shows over a tapped slot, at the path the list spawns
// it from: the ability pop-up behaviour on the root.
//
// Manifest lines: collection.card-prefab (path), collection.card-bar-length (the bar's
// length when full, in pixels); collection.info-popup-prefab (path),
// collection.info-popup-slots (how many ability slots).

#include <cmath>
#include <cstdlib>
#include <string>

#include "Game/Collection/InfoPopup/AbilityInfoPopup.h"
#include "Game/Collection/AbilitySlots.h"
#include "Game/Collection/FigureCard.h"
#include "Game/Collection/FigureInfoPopup.h"
#include "Game/Map/TypeMatchup/TypeMatchupPanel.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;
using Sprite2DToolkit::BarComponent;
using Sprite2DToolkit::SlicedSpriteComponent;
using Sprite2DToolkit::UIItemComponent;
using Sprite2DToolkit::SpriteComponent;
using Sprite2DToolkit::TextMeshComponent;

// A child carrying a component of the kind; the component is null when it could not be
// added.
template<typename T>
Ref<T> NewPart(const Ref<GameObject>& parent, const std::string& name, Ref<GameObject>& child)
{
    child = GameContentWriter::NewChild(parent, name);
    return child->AddComponent<T>();
}

void WriteFigureCardPrefab(GameContentWriter& writer)
{
    using Game::Collection::FigureCard;
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("collection.card-prefab");
    const std::string barLength = manifest.Text("collection.card-bar-length");
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<FigureCard> card = root->AddComponent<FigureCard>();
    if (card == nullptr)
    {
        writer.Fail("the prefab " + path + " lacks its card behaviour");
        return;
    }
    Ref<GameObject> picture;
    card->m_PictureComponent = NewPart<SpriteComponent>(root, "Picture", picture);
    bool complete = card->m_PictureComponent != nullptr;
    complete = NewPart<SpriteComponent>(root, "TeamMark", card->m_TeamMark) != nullptr && complete;
    complete = NewPart<SpriteComponent>(root, "XpBarBackground", card->m_XpBarBackground) != nullptr && complete;
    card->m_XpBarComponent = NewPart<BarComponent>(root, "XpBar", card->m_XpBarObject);
    card->m_LevelTextComponent = NewPart<TextMeshComponent>(root, "LevelText", card->m_LevelTextObject);
    complete = NewPart<TextMeshComponent>(root, "Overlay", card->m_Overlay) != nullptr && complete;
    complete = NewPart<SpriteComponent>(root, "FavouriteStar", card->m_FavouriteStar) != nullptr && complete;
    card->m_EquippedIconComponent = NewPart<SpriteComponent>(root, "EquippedIcon", card->m_EquippedIconObject);
    complete = NewPart<SpriteComponent>(root, "EquippedIconFrame", card->m_EquippedIconFrame) != nullptr && complete;
    complete = NewPart<SpriteComponent>(root, "NewBadge", card->m_NewBadge) != nullptr && complete;
    complete = NewPart<SpriteComponent>(root, "CountBadge", card->m_CountBadge) != nullptr && complete;
    Ref<GameObject> countText;
    card->m_CountTextComponent = NewPart<TextMeshComponent>(card->m_CountBadge, "CountText", countText);
    complete = complete && card->m_XpBarComponent != nullptr && card->m_LevelTextComponent != nullptr && card->m_EquippedIconComponent != nullptr &&
               card->m_CountTextComponent != nullptr;
    if (!complete)
        writer.Fail("the prefab " + path + " lacks a component");
    char* end = nullptr;
    const float length = std::strtof(barLength.c_str(), &end);
    if (barLength.empty() || end != barLength.c_str() + barLength.size() || !std::isfinite(length) || !(length > 0.0f))
        writer.Fail("the manifest's collection.card-bar-length \"" + barLength + "\" is no positive length");
    card->m_BarLength = length;
}
// One ability slot under the parent; false when a part could not be added.
bool NewAbilitySlot(const Ref<GameObject>& parent, const std::string& name, Ref<Game::Collection::AbilitySlotItem>& slot)
{
    Ref<GameObject> object = GameContentWriter::NewChild(parent, name);
    slot = object->AddComponent<Game::Collection::AbilitySlotItem>();
    if (slot == nullptr)
        return false;
    slot->m_ButtonComponent = object->AddComponent<UIItemComponent>();
    Ref<GameObject> frame;
    slot->m_FrameComponent = NewPart<SpriteComponent>(object, "SlotFrame", frame);
    slot->m_IconComponent = NewPart<SpriteComponent>(object, "Icon", slot->m_IconObject);
    const bool marker = NewPart<SpriteComponent>(object, "Empty", slot->m_EmptyMarker) != nullptr;
    // A slot starts empty: a slot set to no ability keeps the look it has.
    if (slot->m_IconObject != nullptr)
        slot->m_IconObject->SetActive(false);
    return slot->m_ButtonComponent != nullptr && slot->m_FrameComponent != nullptr && slot->m_IconComponent != nullptr && marker;
}

void WriteFigureInfoPopupPrefab(GameContentWriter& writer)
{
    using Game::Collection::FigureInfoPopup;
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("collection.info-popup-prefab");
    const std::string slotText = manifest.Text("collection.info-popup-slots");
    char* end = nullptr;
    const long slotCount = std::strtol(slotText.c_str(), &end, 10);
    if (slotText.empty() || end != slotText.c_str() + slotText.size() || slotCount < 1 || slotCount > 16)
    {
        writer.Fail("the manifest's collection.info-popup-slots \"" + slotText + "\" is no count of 1 to 16");
        return;
    }
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<FigureInfoPopup> popup = root->AddComponent<FigureInfoPopup>();
    if (popup == nullptr)
    {
        writer.Fail("the prefab " + path + " lacks its pop-up behaviour");
        return;
    }
    popup->m_TapBlockerComponent = NewPart<UIItemComponent>(root, "TapBlocker", popup->m_TapBlockerObject);
    Ref<GameObject> body = GameContentWriter::NewChild(root, "Body");
    popup->m_Body = body->transform();
    Ref<GameObject> frame;
    popup->m_FrameComponent = NewPart<SlicedSpriteComponent>(body, "Frame", frame);
    bool complete = popup->m_TapBlockerComponent != nullptr && popup->m_FrameComponent != nullptr;
    popup->m_FrameTransform = frame->transform();
    popup->m_StatLabelComponents = ScriptRuntime::NewArray<Ref<TextMeshComponent>>(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<GameObject> label;
        (*popup->m_StatLabelComponents.Get())[i] = NewPart<TextMeshComponent>(body, "StatLabel" + std::to_string(i), label);
        complete = complete && (*popup->m_StatLabelComponents.Get())[i] != nullptr;
    }
    Ref<GameObject> part;
    popup->m_TypeIconComponent = NewPart<SpriteComponent>(body, "TypeIcon", part);
    popup->m_InfoButtonComponent = NewPart<UIItemComponent>(body, "InfoButton", part);
    Ref<GameObject> slots = GameContentWriter::NewChild(body, "Slots");
    popup->m_Slots = ScriptRuntime::NewArray<Ref<Game::Collection::AbilitySlotItem>>(int32_t(slotCount));
    for (int32_t i = 0; i < int32_t(slotCount); ++i)
        complete = NewAbilitySlot(slots, "Slot" + std::to_string(i), (*popup->m_Slots.Get())[i]) && complete;
    popup->m_ItemLabelComponent = NewPart<TextMeshComponent>(body, "ItemLabel", part);
    popup->m_ItemIconParent = GameContentWriter::NewChild(body, "ItemIcon")->transform();
    Ref<GameObject> abilityPopup = GameContentWriter::NewChild(root, "AbilityPopup");
    popup->m_AbilityPopup = abilityPopup->AddComponent<Game::Abilities::AbilityInfoPopup>();
    abilityPopup->SetActive(false);
    Ref<GameObject> typePanel = GameContentWriter::NewChild(root, "TypePanel");
    popup->m_TypePanel = typePanel->AddComponent<Game::Map::TypeMatchupPanel>();
    typePanel->SetActive(false);
    popup->m_TapBlockerObject->SetActive(false);
    complete = complete && popup->m_TypeIconComponent != nullptr && popup->m_InfoButtonComponent != nullptr && popup->m_ItemLabelComponent != nullptr &&
               popup->m_AbilityPopup != nullptr && popup->m_TypePanel != nullptr;
    if (!complete)
        writer.Fail("the prefab " + path + " lacks a component");
}
void WriteAbilityInfoPopupPrefab(GameContentWriter& writer)
{
    const std::string path = Game::Collection::AbilitySlotList::kPopupPath;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root != nullptr && root->AddComponent<Game::Abilities::AbilityInfoPopup>() == nullptr)
        writer.Fail("the prefab " + path + " lacks its ability pop-up behaviour");
}
} // namespace

void WriteCollectionPrefabsContent(GameContentWriter& writer)
{
    WriteFigureCardPrefab(writer);
    WriteFigureInfoPopupPrefab(writer);
    WriteAbilityInfoPopupPrefab(writer);
}
