/*
 * Lets the player give a held item to a figure: it lists the trait items of the owner's inventory
 * in a grid, shows details of a tapped card and equips an item dropped on the figure. SetSource
 * supplies the owner and the figure, and each inventory change fills the grid anew through
 * ReloadItems. A drop is traced from the grid's camera to the figure's camera and, if it lands on
 * DropTarget, starts EquipRoutine, which checks the item, asks before replacing one and then
 * changes inventory and figure. The grid's handlers live from OnEnable to OnDisable, but the
 * inventory handler stays until the owner changes or the panel is destroyed.
 */
#include "Game/Collection/FigureHeldItemPanel.h"

#include <string>

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/Story/Tutorial/DragHint.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Plane.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Collection
{
using Game::FrontEnd::PopupWidget;
using Game::Items::TraitItem;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
using CardHandler = ScriptRuntime::Event<DragItem::ItemCardRef>::Handler;
using PlainHandler = ScriptRuntime::Event<>::Handler;

// Without a sound player the request is dropped silently, so callers need no check of their own.
void PlaySound(const char* name)
{
    Game::Core::SoundPlayRequest request;
    request.name = name;
    request.volume = 1.0f;
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance(); player != nullptr)
        player->Play(request);
}

// The camera that draws the object's layer, with a debug line when none does.
Ref<NuvroEngine::Camera> CameraDrawing(const Ref<NuvroEngine::GameObject>& object)
{
    Ref<NuvroEngine::Camera> camera = Game::Core::GameCamera::FindCameraFor(object);
    if (camera == nullptr)
        NuvroEngine::Debug::Log(System::String::New(FigureHeldItemPanel::kNoCameraText + std::to_string(object->layer())));
    return camera;
}
} // namespace

// Maps an element number to the text that says an item is meant for that element. RefusalKey looks
// up the item's first allowed element here and uses the general text when the number has no entry.
const std::map<int32_t, const char*>& FigureHeldItemPanel::ElementMessageKeys()
{
    static const std::map<int32_t, const char*> keys = {
        {5, "HeldItem_OnlyElement5"}, {0, "HeldItem_OnlyElement0"}, {1, "HeldItem_OnlyElement1"}, {4, "HeldItem_OnlyElement4"},
        {6, "HeldItem_OnlyElement6"}, {2, "HeldItem_OnlyElement2"}, {3, "HeldItem_OnlyElement3"},
    };
    return keys;
}

// Only kind 4 has a text of its own. A new kind works without an entry, but its refusal then gives
// no specific reason.
const std::map<int32_t, const char*>& FigureHeldItemPanel::AbilityMessageKeys()
{
    static const std::map<int32_t, const char*> keys = {{4, "HeldItem_NeedsHealAbility"}};
    return keys;
}

void FigureHeldItemPanel::ctor()
{
    ShakeDuration = 0.5f;
    // No strength along z, so the shake moves the model sideways and up and down but not in depth.
    ShakeStrength = Vector3{0.15f, 0.15f, 0.0f};
    ShakeVibrato = 20;
    ShakeRandomness = 90.0f;
}

void FigureHeldItemPanel::Awake()
{
    // Both displays start hidden. OnEnable brings back the equipped one if the figure has an item,
    // and the selected one waits for a tap.
    HideInfo(SelectedInfo);
    HideInfo(EquippedInfo);
    if (ItemGrid != nullptr)
        ItemGrid->SetPopulateItemCard(DragItem::PopulateItemCardCallback(this, &FigureHeldItemPanel::PopulateCard));
}

void FigureHeldItemPanel::PopulateCard(Ref<ItemCard> card, Ref<Game::Items::ItemDefinition> item)
{
    if (card != nullptr)
        card->SetItem(std::move(item));
}

// Dragging ends any selection, so the details of a tapped card and the drag hint do not stay up
// during the drag.
void FigureHeldItemPanel::OnDragStarted(Ref<ItemCard>)
{
    Deselect();
}

void FigureHeldItemPanel::OnEnable()
{
    if (ItemGrid != nullptr)
    {
        // Removed first, so that entering the panel again never adds a handler twice.
        const PlainHandler scrolled(this, &FigureHeldItemPanel::Deselect);
        const CardHandler dragged(this, &FigureHeldItemPanel::OnDragStarted);
        const CardHandler dropped(this, &FigureHeldItemPanel::OnItemDropped);
        const CardHandler tapped(this, &FigureHeldItemPanel::OnCardTapped);
        ItemGrid->remove_ScrollStarted(scrolled);
        ItemGrid->add_ScrollStarted(scrolled);
        ItemGrid->remove_DragStarted(dragged);
        ItemGrid->add_DragStarted(dragged);
        ItemGrid->remove_DragEnded(dropped);
        ItemGrid->add_DragEnded(dropped);
        ItemGrid->remove_CardTapped(tapped);
        ItemGrid->add_CardTapped(tapped);
    }
    // The hook is 0 while nothing is registered, which keeps a second OnEnable from adding the
    // click twice. The lambda holds a bare this, so OnDisable has to remove it.
    if (ReloadButton != nullptr && m_ReloadHook == 0)
        m_ReloadHook = ReloadButton->Item().OnClick.Add([this] { ReloadItems(); });
    PlaceInfo(SelectedInfo, SelectedInfoAnchor, kSelectedInfoOffset);
    PlaceInfo(EquippedInfo, EquippedInfoAnchor, kEquippedInfoOffset);
    // The item info is hidden whenever the panel is disabled, so it has to be filled and shown
    // again on each enable.
    if (Figure != nullptr && Figure->EquippedItem() != nullptr)
        ShowInfo(EquippedInfo, Figure->EquippedItem());
}

void FigureHeldItemPanel::OnDisable()
{
    if (ItemGrid != nullptr)
    {
        // The handlers are built afresh here; removal works because they name the same object and
        // method as those added in OnEnable. A handler added there needs its counterpart here.
        ItemGrid->remove_ScrollStarted(PlainHandler(this, &FigureHeldItemPanel::Deselect));
        ItemGrid->remove_DragStarted(CardHandler(this, &FigureHeldItemPanel::OnDragStarted));
        ItemGrid->remove_DragEnded(CardHandler(this, &FigureHeldItemPanel::OnItemDropped));
        ItemGrid->remove_CardTapped(CardHandler(this, &FigureHeldItemPanel::OnCardTapped));
    }
    if (ReloadButton != nullptr && m_ReloadHook != 0)
        ReloadButton->Item().OnClick.Remove(m_ReloadHook);
    // Cleared even if the button is gone, so that the next OnEnable can register again.
    m_ReloadHook = 0;
    // Dropped without the deselect animation that Deselect would play, as the panel is going away.
    SelectedCard = nullptr;
    HideInfo(SelectedInfo);
    HideInfo(EquippedInfo);
    Game::Story::DragHint::Hide();
}

// The inventory event belongs to the player data, which can outlive this panel. Leaving the
// handler there would let a later change call into a destroyed object. OnDisable leaves it in
// place, so a disabled panel still keeps its list up to date.
void FigureHeldItemPanel::OnDestroy()
{
    if (Owner != nullptr)
        Owner->remove_InventoryChanged(Game::Figures::PlayerData::InventoryChangedHandler(this, &FigureHeldItemPanel::OnInventoryChanged));
}

// Puts an info display where its anchor appears on screen, even if different cameras draw the two.
// Nothing moves when either object or either camera is missing.
void FigureHeldItemPanel::PlaceInfo(const Ref<Game::Items::ItemInfoDisplay>& info, const Ref<NuvroEngine::Transform>& anchor, Vector3 offset)
{
    if (info == nullptr || anchor == nullptr)
        return;
    Ref<NuvroEngine::Camera> anchorCamera = CameraDrawing(anchor->gameObject());
    Ref<NuvroEngine::Camera> infoCamera = CameraDrawing(info->gameObject());
    if (anchorCamera == nullptr || infoCamera == nullptr)
        return;
    // The anchor's world position goes to screen coordinates through its own camera and back to
    // world coordinates through the info's camera. Copying the world position directly would be
    // right only if both cameras saw the world alike.
    const Vector3 world = infoCamera->ScreenToWorldPoint(anchorCamera->WorldToScreenPoint(anchor->position()));
    Ref<NuvroEngine::Transform> place = info->transform();
    // The display keeps its own z, since the depth that comes out of the conversion belongs to the
    // anchor and could change what is drawn in front.
    place->set_position(Vector3{world.x + offset.x, world.y + offset.y, place->position().z});
}

void FigureHeldItemPanel::SetSource(Ref<Game::Figures::PlayerData> owner, Ref<Game::Figures::FigureInstance> figure)
{
    if (owner.Get() == Owner.Get() && figure.Get() == Figure.Get())
        return;
    // The list depends on the owner alone, so a change of figure does not reload it. The handler
    // leaves the old owner before Owner is overwritten, and ReloadItems comes after the assignment
    // because it reads Owner.
    if (owner.Get() != Owner.Get())
    {
        const Game::Figures::PlayerData::InventoryChangedHandler handler(this, &FigureHeldItemPanel::OnInventoryChanged);
        if (Owner != nullptr)
            Owner->remove_InventoryChanged(handler);
        Owner = owner;
        if (Owner != nullptr)
            Owner->add_InventoryChanged(handler);
        ReloadItems();
    }
    Figure = figure;
}

void FigureHeldItemPanel::OnInventoryChanged()
{
    if (ItemGrid != nullptr)
        ItemGrid->Refresh();
    ReloadItems();
}

void FigureHeldItemPanel::ReloadItems()
{
    if (Owner == nullptr || ItemGrid == nullptr)
        return;
    // A new list object each time, so that the grid starts again from its first page.
    Ref<DragItem::ItemList> items = ScriptRuntime::New<DragItem::ItemList>();
    const auto& stacks = Owner->get_Inventory();
    // Adds one entry per stack, however many items the stack holds, and skips empty slots and
    // items that are not trait items. A missing inventory gives the grid an empty list.
    for (int32_t i = 0; stacks != nullptr && i < stacks->Count(); ++i)
        if (const auto& stack = (*stacks)[i]; stack != nullptr && NuvroEngine::AsCast<TraitItem>(stack->Item.Get()) != nullptr)
            items->Add(stack->Item);
    ItemGrid->SetItems(items);
}

void FigureHeldItemPanel::PlayCardState(const Ref<ItemCard>& card, const char* state)
{
    if (card == nullptr)
        return;
    // Cards without an animator are passed over, so the selection logic works for them too, just
    // without the animation.
    if (Ref<NuvroEngine::Animator> animator = card->GetComponent<NuvroEngine::Animator>(); animator != nullptr)
        animator->Play(System::String::New(state));
}

void FigureHeldItemPanel::ShowInfo(const Ref<Game::Items::ItemInfoDisplay>& info, Ref<Game::Items::ItemDefinition> item)
{
    if (info == nullptr)
        return;
    // The item is set before the display is activated, so it does not appear with the item it
    // showed last.
    info->SetItem(std::move(item));
    info->gameObject()->SetActive(true);
}

void FigureHeldItemPanel::HideInfo(const Ref<Game::Items::ItemInfoDisplay>& info)
{
    if (info != nullptr)
        info->gameObject()->SetActive(false);
}

void FigureHeldItemPanel::Deselect()
{
    // The hint is hidden before the check, so it goes away on a scroll or a drag even when no card
    // is selected.
    Game::Story::DragHint::Hide();
    if (SelectedCard == nullptr)
        return;
    PlayCardState(SelectedCard, kDeselectState);
    SelectedCard = nullptr;
    HideInfo(SelectedInfo);
}

// A tap on an unselected card selects it and a tap on the selected card clears it. With A
// selected, a tap on B first plays A's deselect state and hides its info, then selects B and shows
// B's info.
void FigureHeldItemPanel::OnCardTapped(Ref<ItemCard> card)
{
    if (SelectedCard != nullptr)
    {
        PlayCardState(SelectedCard, kDeselectState);
        HideInfo(SelectedInfo);
    }
    // SelectedCard still holds the previous card here, which is what tells a second tap on the
    // same card from a tap on another. It must not be overwritten before this test.
    if (card.Get() == SelectedCard.Get())
    {
        SelectedCard = nullptr;
        Game::Story::DragHint::Hide();
        return;
    }
    SelectedCard = card;
    PlayCardState(card, kSelectState);
    PlaySound(kSelectSound);
    ShowInfo(SelectedInfo, card != nullptr ? card->get_Item() : nullptr);
    Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance();
    // The hint is offered until its key is unlocked, which EquipRoutine does after an item has
    // been equipped.
    if (data != nullptr && !data->IsUnlocked(kDragHintKey) && Game::Story::DragHint::Exists() && card != nullptr && DropTarget != nullptr)
        Game::Story::DragHint::ShowDrag(card->transform(), DropTarget->transform());
}

// Decides whether a dropped card landed on the figure. A drop anywhere else, or a card that holds
// no trait item, ends here without a message.
void FigureHeldItemPanel::OnItemDropped(Ref<ItemCard> copy)
{
    if (copy == nullptr || ItemGrid == nullptr || ItemGrid->GridCamera == nullptr || FigureView == nullptr || DropTarget == nullptr)
        return;
    Ref<TraitItem> item(NuvroEngine::AsCast<TraitItem>(copy->get_Item().Get()));
    if (item == nullptr)
        return;
    // The card lives in the grid camera's world and the figure in FigureView's, so the two meet in
    // screen coordinates: the card's screen point becomes a ray in the figure's world.
    const Vector3 screen = ItemGrid->GridCamera->WorldToScreenPoint(copy->transform()->position());
    const NuvroEngine::Ray ray = FigureView->ScreenPointToRay(screen);
    float distance = 0.0f;
    // The ray is cut with the plane z = 0 to get a point for the 2D query. A ray from z = -10
    // straight along +z gives a distance of 10 and a point at z = 0.
    NuvroEngine::Plane::New(Vector3{0.0f, 0.0f, -1.0f}, Vector3{0.0f, 0.0f, 0.0f}).Raycast(ray, &distance);
    const Vector3 point = ray.GetPoint(distance);
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(kDropLayer));
    // An unknown layer name gives -1, and shifting by a negative number or by 32 and more is
    // undefined. Layer 8, for instance, becomes the mask 256.
    if (layer < 0 || layer >= 32)
        return;
    const Ref<ScriptRuntime::Array<Ref<NuvroEngine::Collider2D>>> hits =
        NuvroEngine::Physics2D::OverlapPointAll(NuvroEngine::Vector2{point.x, point.y}, int32_t(1u << layer));
    // The query returns each collider under the point, because another one on the layer may
    // overlap the target. Returning at the first match keeps one drop from starting two routines.
    for (int32_t i = 0; hits != nullptr && i < hits->Length(); ++i)
        if ((*hits)[i].Get() == DropTarget.Get())
        {
            // The routine is given the item and not the dragged copy, so it does not depend on
            // that card while it waits for a popup.
            StartCoroutine(EquipRoutine(item));
            return;
        }
}

// Returns the text key of the first rule the item breaks, or null if the figure may hold it. The
// order is element, required ability, then positive amount, so an item that breaks several rules
// reports the earliest. Both the permission check and the popup text come from here, which keeps
// them in agreement.
const char* FigureHeldItemPanel::RefusalKey(const Ref<TraitItem>& item) const
{
    if (item == nullptr)
        return kGeneralRefusalKey;
    const Ref<Game::Figures::FigureDefinition> definition = Figure != nullptr ? Figure->Definition : nullptr;
    const Ref<Game::Figures::FigureInstance::AbilityList> abilities = Figure != nullptr ? Figure->Abilities() : nullptr;
    // Gives false when there is no figure or no ability list, so an item that asks for an ability
    // is then refused.
    const auto anyAbility = [&abilities](auto test) {
        for (int32_t i = 0; abilities != nullptr && i < abilities->Count(); ++i)
            if ((*abilities)[i] != nullptr && test(*(*abilities)[i]))
                return true;
        return false;
    };
    const auto& elements = item->AllowedElements;
    // A missing or empty list means that any element will do. With a list, a figure without a
    // definition is refused.
    if (elements != nullptr && elements->Count() > 0 && (definition == nullptr || !elements->Contains(definition->Element)))
    {
        // The message names just the first allowed element: an item for elements 2 and 3 on a
        // figure of element 5 yields HeldItem_OnlyElement2.
        const auto found = ElementMessageKeys().find((*elements)[0]);
        return found != ElementMessageKeys().end() ? found->second : kGeneralRefusalKey;
    }
    if (item->RequiredAbilityKind != kNoAbilityKind &&
        !anyAbility([&item](const Game::Abilities::AbilityDefinition& ability) { return ability.get_ValueA() == item->RequiredAbilityKind; }))
    {
        // A kind without a text of its own gets the general refusal instead of none.
        const auto found = AbilityMessageKeys().find(item->RequiredAbilityKind);
        return found != AbilityMessageKeys().end() ? found->second : kGeneralRefusalKey;
    }
    // One ability with a cast time above zero is enough.
    if (item->NeedsPositiveAmount && !anyAbility([](const Game::Abilities::AbilityDefinition& ability) { return ability.CastTime() > 0.0f; }))
        return kNeedsAmountKey;
    return nullptr;
}

// Judges the item against the figure's element and abilities. Whether the slot itself is unlocked
// is not part of the answer, so EquipRoutine tests that separately.
bool FigureHeldItemPanel::IsItemAllowed(Ref<TraitItem> item) const
{
    return RefusalKey(item) == nullptr;
}

// Gives back an open popup that the caller has to release to the pool once it has closed, or null
// if none could be spawned. The opening sound is played in either case.
Ref<PopupWidget> FigureHeldItemPanel::SpawnPopup(const std::string& message)
{
    PlaySound(kPopupOpenSound);
    Ref<PopupWidget> popup = Game::Core::ObjectPool::Spawn<PopupWidget>(System::String::New(kPopupPath), Vector3{}, false);
    if (popup == nullptr)
        return nullptr;
    Ref<NuvroEngine::Transform> place = popup->transform();
    if (Ref<Game::Core::GameCamera> camera = Game::Core::GameCamera::Instance(); camera != nullptr && camera->Camera() != nullptr)
        place->set_parent(camera->Camera()->transform());
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(kPopupLayer));
    if (layer >= 0)
        Game::Core::GameUtils::SetLayerRecursively(popup->gameObject(), layer);
    // Set after the parent, because the position is meant relative to the camera the popup now
    // hangs on.
    place->set_localPosition(kPopupPosition);
    popup->SetMessage(message);
    // Activated last, so the popup comes up already in its place, on its layer and with its
    // message.
    popup->gameObject()->SetActive(true);
    return popup;
}

ScriptRuntime::IEnumerator FigureHeldItemPanel::RejectRoutine(Ref<TraitItem> item)
{
    const bool slotLocked = Figure != nullptr && !Figure->HeldItemSlotUnlocked;
    // A locked slot outranks any fault of the item, since no other item would fit either. The
    // general text below stands in when no rule gives a key.
    const char* key = slotLocked ? kSlotLockedKey : RefusalKey(item);
    Ref<PopupWidget> popup = SpawnPopup(Game::Core::LocalizationService::GetText(key != nullptr ? key : kGeneralRefusalKey));
    if (popup == nullptr)
        co_return;
    const Ref<NuvroEngine::GameObject> window = popup->gameObject();
    // The popup counts as closed when its object turns inactive, and only then does it go back to
    // the pool.
    co_yield ScriptRuntime::New<Game::Core::WaitWhileActive>(window);
    PlaySound(kPopupCloseSound);
    Game::Core::ObjectPool::Release(window);
}

ScriptRuntime::IEnumerator FigureHeldItemPanel::EquipRoutine(Ref<TraitItem> item)
{
    // The routine can wait over many frames for the popup, and SetSource may change the fields
    // meanwhile. These copies make sure the item leaves the same owner, and reaches the same
    // figure, that the drop was meant for.
    const Ref<Game::Figures::FigureInstance> figure = Figure;
    const Ref<Game::Figures::PlayerData> owner = Owner;
    if (figure == nullptr || owner == nullptr || item == nullptr)
        co_return;
    // A locked held-item slot would take nothing: refused before anything leaves the
    // inventory.
    if (!figure->HeldItemSlotUnlocked || !IsItemAllowed(item))
    {
        // Waits for the refusal popup to be closed. Neither the inventory nor the figure has been
        // touched by then.
        co_yield RejectRoutine(item);
        co_return;
    }
    if (figure->EquippedItem() != nullptr)
    {
        Ref<PopupWidget> popup = SpawnPopup(Game::Core::LocalizationService::GetText(kReplaceKey));
        if (popup == nullptr)
            co_return;
        const Ref<NuvroEngine::GameObject> window = popup->gameObject();
        co_yield ScriptRuntime::New<Game::Core::WaitWhileActive>(window);
        PlaySound(kPopupCloseSound);
        // Read before the release, because a pooled popup may be reused and its result
        // overwritten.
        const int32_t result = popup->get_Result();
        Game::Core::ObjectPool::Release(window);
        // A result of 0 keeps the old item. Nothing has been removed yet, so there is nothing to
        // undo.
        if (result == 0)
            co_return;
    }
    owner->RemoveItem(item, 1);
    figure->SetHeldItem(item);
    if (FigureModel != nullptr)
        Tweening::ShakePosition(FigureModel, ShakeDuration, ShakeStrength, ShakeVibrato, ShakeRandomness);
    PlaySound(kEquipSound);

    // The glow is attached to the first child if there is one, otherwise to FigureModel itself.
    // The shake above acts on FigureModel, so a glow on the child moves along with it.
    Ref<NuvroEngine::Transform> model = FigureModel != nullptr && FigureModel->childCount() > 0 ? FigureModel->GetChild(0) : FigureModel;
    if (model != nullptr)
    {
        if (Ref<NuvroEngine::GameObject> glow = Game::Core::ObjectPool::Spawn(System::String::New(kFirstEffectPath), Vector3{}, false); glow != nullptr)
        {
            Ref<NuvroEngine::Transform> place = glow->transform();
            place->set_parent(model);
            place->set_localRotation(NuvroEngine::Quaternion::identity());
            place->set_localPosition(kFirstEffectPosition);
            glow->SetActive(true);
        }
        Vector3 world = model->position();
        // The burst is placed in the grid camera's world, so the figure's position is carried over
        // through the screen. Without both cameras the figure's own world position is used.
        if (FigureView != nullptr && ItemGrid != nullptr && ItemGrid->GridCamera != nullptr)
            world = ItemGrid->GridCamera->ScreenToWorldPoint(FigureView->WorldToScreenPoint(world));
        // One offset is always the full reach, so the burst never sits on the figure.
        const float r1 = NuvroEngine::Random::value();
        const float r2 = NuvroEngine::Random::value();
        const float reach = r2 < 0.5f ? -kSecondEffectReach : kSecondEffectReach;
        Vector3 offset;
        Vector3 euler;
        if (r1 < 0.5f)
        {
            offset = Vector3{reach, static_cast<float>(NuvroEngine::Random::Range(-27, 27)), 0.0f};
            // 355 degrees is the same turn as -5, so opposite sides get mirrored tilts.
            euler = r2 < 0.5f ? Vector3{0.0f, 5.0f, 0.0f} : Vector3{0.0f, 355.0f, 0.0f};
        }
        else
        {
            offset = Vector3{static_cast<float>(NuvroEngine::Random::Range(-27, 27)), reach, 0.0f};
            euler = r2 < 0.5f ? Vector3{355.0f, 0.0f, 0.0f} : Vector3{5.0f, 0.0f, 0.0f};
        }
        if (Ref<NuvroEngine::GameObject> burst =
                Game::Core::ObjectPool::Spawn(System::String::New(kSecondEffectPath), Vector3{world.x + offset.x, world.y + offset.y, 0.0f}, false);
            burst != nullptr)
        {
            burst->transform()->set_localRotation(NuvroEngine::Quaternion::Euler(euler));
            burst->SetActive(true);
        }
    }

    ShowInfo(EquippedInfo, item);
    // Played after ShowInfo, since an animator on an inactive object does not run. The start time
    // of 0 makes the animation begin anew even if the state is already playing.
    if (EquippedInfo != nullptr && EquippedInfo->Animator != nullptr)
        EquippedInfo->Animator->Play(System::String::New(kEquipState), 0, 0.0f);
    Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance();
    // From now on OnCardTapped no longer shows the drag hint. A refused or cancelled drop returns
    // earlier and leaves the hint available.
    if (data != nullptr && !data->IsUnlocked(kDragHintKey))
        data->AddUnlock(kDragHintKey);
}
} // namespace Game::Collection

// Registers the panel with the script runtime under its assembly, namespace and class name. Each
// string is tied by hand to the member beside it, so a renamed or added member needs its entry
// changed here as well.
NUVRO_SCRIPT_CLASS(Game::Collection::FigureHeldItemPanel, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "FigureHeldItemPanel")
{
    using Game::Collection::FigureHeldItemPanel;
    c.Field("ItemGrid", &FigureHeldItemPanel::ItemGrid);
    c.Field("SelectedInfo", &FigureHeldItemPanel::SelectedInfo);
    c.Field("EquippedInfo", &FigureHeldItemPanel::EquippedInfo);
    c.Field("DropTarget", &FigureHeldItemPanel::DropTarget);
    c.Field("ReloadButton", &FigureHeldItemPanel::ReloadButton);
    c.Field("SelectedInfoAnchor", &FigureHeldItemPanel::SelectedInfoAnchor);
    c.Field("EquippedInfoAnchor", &FigureHeldItemPanel::EquippedInfoAnchor);
    c.Field("FigureModel", &FigureHeldItemPanel::FigureModel);
    c.Field("FigureView", &FigureHeldItemPanel::FigureView);
    c.Field("ShakeDuration", &FigureHeldItemPanel::ShakeDuration);
    c.Field("ShakeStrength", &FigureHeldItemPanel::ShakeStrength);
    c.Field("ShakeVibrato", &FigureHeldItemPanel::ShakeVibrato);
    c.Field("ShakeRandomness", &FigureHeldItemPanel::ShakeRandomness);
    c.Field("SelectedCard", &FigureHeldItemPanel::SelectedCard);
    c.Field("Owner", &FigureHeldItemPanel::Owner);
    c.Field("Figure", &FigureHeldItemPanel::Figure);
    c.Method("ctor", &FigureHeldItemPanel::ctor);
    c.Method("Awake", &FigureHeldItemPanel::Awake);
    c.Method("OnEnable", &FigureHeldItemPanel::OnEnable);
    c.Method("OnDisable", &FigureHeldItemPanel::OnDisable);
    c.Method("OnDestroy", &FigureHeldItemPanel::OnDestroy);
    c.Method("SetSource", &FigureHeldItemPanel::SetSource);
    c.Method("SetOwner", &FigureHeldItemPanel::SetOwner);
    c.Method("SetFigure", &FigureHeldItemPanel::SetFigure);
    c.Method("get_Owner", &FigureHeldItemPanel::get_Owner);
    c.Method("get_Figure", &FigureHeldItemPanel::get_Figure);
    c.Method("ReloadItems", &FigureHeldItemPanel::ReloadItems);
    c.Method("Deselect", &FigureHeldItemPanel::Deselect);
    c.Method("IsItemAllowed", &FigureHeldItemPanel::IsItemAllowed);
    c.Method("OnCardTapped", &FigureHeldItemPanel::OnCardTapped);
    c.Method("OnItemDropped", &FigureHeldItemPanel::OnItemDropped);
    c.Method("OnInventoryChanged", &FigureHeldItemPanel::OnInventoryChanged);
}
