/*
 * Shows a player's owned accessories as grid cards and equips the one whose card is dropped on a
 * slot. SetPlayerData binds the data, gives the grid SetupCard as its fill callback and hands it
 * the list; from then on each equip change calls RefreshGrid, which has the cards filled again
 * from m_PlayerData. A finished drag arrives at OnCardDropped, whose EquipItem call comes back
 * round through that same event. The drop handler lives from enable to disable, the data binding
 * until another binding or destruction. Grid has to be assigned before either is set up.
 */
#include "Game/Collection/AccessoryInventoryPanel.h"

#include "Game/Collection/AccessoryDetailPanel.h"
#include "Game/Collection/AccessoryLookup.h"
#include "Game/Collection/AccessoryViews.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace Game::Collection
{
using Game::Core::AccessoryItem;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

namespace
{
// Adding and removing both build their handler here, so the two match by target and method and no
// handler has to be stored.
PlayerData::EquippedItemsChangedHandler RefreshHandler(AccessoryInventoryPanel* panel)
{
    return PlayerData::EquippedItemsChangedHandler(panel, &AccessoryInventoryPanel::RefreshGrid);
}
} // namespace

void AccessoryInventoryPanel::OnEnable()
{
    // The hub shows the panel by enabling it; the cards filled from now on play their
    // appear animation.
    ShownTime = NuvroEngine::Time::unscaledTime();
    if (Grid == nullptr)
        return;
    const ScriptRuntime::Event<AccessoryPageGrid::AccessoryCardRef>::Handler dropped(this, &AccessoryInventoryPanel::OnCardDropped);
    // Removing first keeps the handler single, so one drop can't be handled twice; removing one
    // that isn't there does nothing.
    Grid->remove_DragEnded(dropped);
    Grid->add_DragEnded(dropped);
}

// Ends only the drops. The player data stays bound, so equip changes still reach the grid while
// the panel is hidden.
void AccessoryInventoryPanel::OnDisable()
{
    if (Grid != nullptr)
        Grid->remove_DragEnded(ScriptRuntime::Event<AccessoryPageGrid::AccessoryCardRef>::Handler(this, &AccessoryInventoryPanel::OnCardDropped));
}

// The player data can outlive the panel, and its event must not call into a destroyed one.
void AccessoryInventoryPanel::OnDestroy()
{
    Unbind();
}

// The handler comes off before the reference is cleared, as the reference is the only way to the
// event. With nothing bound this does nothing.
void AccessoryInventoryPanel::Unbind()
{
    if (m_PlayerData != nullptr)
        m_PlayerData->remove_EquippedItemsChanged(RefreshHandler(this));
    m_PlayerData = nullptr;
}

// Compares by identity: the same object again returns at once, even if accessories were acquired
// since. To rebuild the list, bind null and then the data. Binding null alone leaves the grid's
// present cards as they are.
void AccessoryInventoryPanel::SetPlayerData(Ref<PlayerData> playerData)
{
    if (playerData.Get() == m_PlayerData.Get())
        return;
    Unbind();
    // Set before the grid is touched, because SetupCard reads it to decide each card's state.
    m_PlayerData = playerData;
    if (m_PlayerData == nullptr || Grid == nullptr)
        return;
    Grid->Init(AccessoryPageGrid::PopulateCardCallback(this, &AccessoryInventoryPanel::SetupCard));
    Ref<AccessoryPageGrid::AccessoryList> list = ScriptRuntime::New<AccessoryPageGrid::AccessoryList>();
    const Ref<PlayerData::IntList>& owned = m_PlayerData->get_LoadoutItemIds();
    // Keeps the owned order and skips ids that FindAccessory doesn't know as well as hidden
    // accessories. A null owned list gives an empty grid.
    for (int32_t i = 0; owned != nullptr && i < owned->Count(); ++i)
        if (Ref<AccessoryItem> accessory = FindAccessory((*owned)[i]); accessory != nullptr && accessory->ShownInInventory)
            list->Add(accessory);
    Grid->SetItems(list);
    m_PlayerData->remove_EquippedItemsChanged(RefreshHandler(this));
    m_PlayerData->add_EquippedItemsChanged(RefreshHandler(this));
    RefreshGrid();
}

void AccessoryInventoryPanel::RefreshGrid()
{
    if (Grid != nullptr)
        Grid->Refresh();
}

// The grid calls this for each card it fills, so it must set the whole state anew; a card without
// an accessory counts as free.
void AccessoryInventoryPanel::SetupCard(Ref<AccessoryCard> card, Ref<AccessoryItem> accessory)
{
    if (card == nullptr)
        return;
    card->SetItem(accessory);
    const bool equipped = accessory != nullptr && m_PlayerData != nullptr && m_PlayerData->IsItemEquipped(accessory->Id);
    card->set_State(equipped ? AccessoryCard::kEquipped : AccessoryCard::kFree);
    // Normalized time 1 is the animation's end. A card filled 0.2 s after the panel shows is left
    // to animate, one filled at 0.3 s jumps to the end, so a later refresh doesn't replay it.
    // Unscaled time keeps this independent of the time scale.
    if (NuvroEngine::Time::unscaledTime() - ShownTime > kAppearSeconds && card->CardAnimator != nullptr)
        card->CardAnimator->Play(System::String::New(kAppearState), 0, 1.0f);
}

void AccessoryInventoryPanel::OnCardDropped(Ref<AccessoryCard> copy)
{
    if (copy == nullptr || copy->get_Item() == nullptr || m_PlayerData == nullptr || Grid == nullptr)
        return;
    // The copy and the slots may be seen by different cameras, so the point goes through screen
    // space from one to the other. If either camera is unset, the copy's world position is used
    // directly.
    NuvroEngine::Vector3 point = copy->transform()->position();
    if (Grid->DragCamera != nullptr && Grid->DropCamera != nullptr)
        point = Grid->DropCamera->ScreenToWorldPoint(Grid->DragCamera->WorldToScreenPoint(point));
    // A layer the project lacks (-1) holds no drop slot.
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(AccessoryPreview::kLayerName));
    // The shift below is defined only for 0 to 31. Layer 12, for example, gives the mask 4096.
    if (layer < 0 || layer >= 32)
        return;
    const Ref<ScriptRuntime::Array<Ref<NuvroEngine::Collider2D>>> hits =
        NuvroEngine::Physics2D::OverlapPointAll(NuvroEngine::Vector2{point.x, point.y}, int32_t(1u << layer));
    for (int32_t i = 0; hits != nullptr && i < hits->Length(); ++i)
    {
        const Ref<NuvroEngine::Collider2D>& hit = (*hits)[i];
        // At the limit each hit is passed over, so the drop ends with no equip and no sound.
        if (hit == nullptr || hit->GetComponent<AccessoryDropSlot>() == nullptr ||
            m_PlayerData->get_EquippedItemIds()->Count() >= PlayerData::kEquippedLimit)
            continue;
        m_PlayerData->EquipItem(copy->get_Item()->Id);
        Game::Core::PlayOneShotEffect(AccessoryDetailPanel::kEquipSound);
        // Stops at the first slot, so overlapping slots equip and sound once.
        return;
    }
}
} // namespace Game::Collection

// The slot has no fields or methods; OnCardDropped only asks whether a collider's object carries
// it.
NUVRO_SCRIPT_CLASS(Game::Collection::AccessoryDropSlot, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "AccessoryDropSlot")
{
}

NUVRO_SCRIPT_CLASS(Game::Collection::AccessoryInventoryPanel, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "AccessoryInventoryPanel")
{
    using Game::Collection::AccessoryInventoryPanel;
    c.Field("Grid", &AccessoryInventoryPanel::Grid);
    c.Field("ShownTime", &AccessoryInventoryPanel::ShownTime);
    // Registered names are independent of the C++ ones: m_PlayerData goes by PlayerData here.
    c.Field("PlayerData", &AccessoryInventoryPanel::m_PlayerData);
    c.Method("OnEnable", &AccessoryInventoryPanel::OnEnable);
    c.Method("OnDisable", &AccessoryInventoryPanel::OnDisable);
    c.Method("OnDestroy", &AccessoryInventoryPanel::OnDestroy);
    c.Method("get_PlayerData", &AccessoryInventoryPanel::get_PlayerData);
    c.Method("SetPlayerData", &AccessoryInventoryPanel::SetPlayerData);
    c.Method("RefreshGrid", &AccessoryInventoryPanel::RefreshGrid);
    c.Method("SetupCard", &AccessoryInventoryPanel::SetupCard);
    c.Method("OnCardDropped", &AccessoryInventoryPanel::OnCardDropped);
}
