// The picker's touches: taps on the cards and the information panel over them, lifting a
// figure off a card or a slot into the hand, the drag step that keeps the held model under
// the pointer, and the release that puts it on the slot under the pointer or back into the
// pool.

#include <string>

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Online/Screen/PvpTeamPicker.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Plane.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Physics.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Online
{
using Game::Figures::FigureInstance;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Takes null as well as a reference. Comparing a reference with nullptr only tells whether one is
// stored, so code about to use an engine object asks here first.
bool IsLive(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Gives null for a card that is gone, a card without a figure, or one whose figure is of another
// type, where the cast fails. Callers take null to mean there is nothing to pick.
Ref<FigureInstance> FigureOf(const Ref<PvpFigureCard>& card)
{
    if (!IsLive(card.Get()))
        return nullptr;
    return Ref<FigureInstance>(dynamic_cast<FigureInstance*>(card->Figure.Get()));
}

void PlayPickerClip(const Ref<System::String>& clip)
{
    Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance();
    // A clip left unset or empty, or a game without a sound player, means silence and not an
    // error, so callers need no check of their own.
    if (sounds == nullptr || clip == nullptr || clip->Length() == 0)
        return;
    Game::Core::SoundPlayRequest request;
    request.name = clip->ToUtf8();
    sounds->Play(request);
}

void PutModelOnLayer(const Ref<NuvroEngine::GameObject>& model, const char* layerName)
{
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(layerName));
    // An unknown layer name gives a negative number; the model then keeps the layer it has.
    if (layer >= 0)
        Game::Core::GameUtils::SetLayerRecursively(model, layer);
}

// Undoes the half turn and the 0.7 scale given to a held model, since the pool hands the same
// object out again. The caller still has to clear its own references to the model.
void ReturnModelToPool(const Ref<NuvroEngine::GameObject>& model)
{
    if (!IsLive(model.Get()))
        return;
    Game::Core::ObjectPool::Release(model);
    Ref<NuvroEngine::Transform> placed = model->transform();
    placed->set_localRotation(NuvroEngine::Quaternion::identity());
    placed->set_localScale(Vector3{1, 1, 1});
}
} // namespace

// Removes both handlers of each hook. The two numbers mean different events for cards and slots,
// so the flag stored with the hook must match the order in which they were added.
void PvpTeamPicker::Unhook(std::vector<TouchHook>& hooks)
{
    for (const TouchHook& hook : hooks)
    {
        // The item is a raw pointer and may be gone before its hook, so the token is asked before
        // the pointer is touched.
        if (!*hook.alive)
            continue;
        if (hook.onClick)
            hook.item->OnClick.Remove(hook.first);
        else
            hook.item->OnPress.Remove(hook.first);
        if (hook.onClick)
            hook.item->OnPressExit.Remove(hook.second);
        else
            hook.item->OnClick.Remove(hook.second);
    }
    // With the list emptied, a second call has nothing to remove.
    hooks.clear();
}

void PvpTeamPicker::RegisterCardHandlers()
{
    // Without this, registering twice would run OnCardClicked twice for each tap: the first run
    // would open the panel and the second, finding it shown for the same card, would close it
    // again.
    Unhook(m_CardHooks);
    for (int32_t i = 0; i < Cards->Count(); ++i)
    {
        Ref<PvpFigureCard> card = (*Cards)[i];
        if (!IsLive(card.Get()) || !IsLive(card->Button.Get()))
            continue;
        // The picker is a component whose hooks go with it (OnDestroy), so the handlers
        // hold it without a count; the card is held by the card list.
        PvpFigureCard* held = card.Get();
        Sprite2D::UIItem& item = card->Button->Item();
        const int click = item.OnClick.Add([this, held] { OnCardClicked(Ref<PvpFigureCard>(held)); });
        const int dragOff = item.OnPressExit.Add([this, held] { OnCardDraggedOff(Ref<PvpFigureCard>(held)); });
        // For a card the first number belongs to OnClick and the second to OnPressExit, which the
        // true at the end tells Unhook.
        m_CardHooks.push_back({item.AliveToken(), &item, click, dragOff, true});
    }
    if (IsLive(InfoPanel.Get()) && InfoPanel->gameObject()->activeSelf())
        InfoPanel->gameObject()->SetActive(false);
}

void PvpTeamPicker::OnEnable()
{
    // Slot hooks come and go with the component being enabled, and are kept apart from the card
    // hooks, which this leaves alone.
    Unhook(m_SlotHooks);
    if (!IsLive(Stage.Get()))
        return;
    for (const Ref<TeamSlot>* slot : {&Stage->SlotA, &Stage->SlotB, &Stage->SlotC})
    {
        if (!IsLive(slot->Get()) || !IsLive((*slot)->TouchItem.Get()))
            continue;
        TeamSlot* held = slot->Get();
        Sprite2D::UIItem& item = (*slot)->TouchItem->Item();
        const int press = item.OnPress.Add([this, held] { OnSlotPressed(Ref<TeamSlot>(held)); });
        const int click = item.OnClick.Add([this, held] { OnSlotClicked(Ref<TeamSlot>(held)); });
        // For a slot the first number belongs to OnPress and the second to OnClick, hence false.
        m_SlotHooks.push_back({item.AliveToken(), &item, press, click, false});
    }
}

void PvpTeamPicker::OnDisable()
{
    Unhook(m_SlotHooks);
}

// Clears the selection but keeps LastSelectedCard and raises no event. A later tap on the same
// card opens the panel again, because OnCardClicked also asks whether the panel is shown.
void PvpTeamPicker::HideInfoPanel()
{
    if (IsLive(InfoPanel.Get()))
        InfoPanel->gameObject()->SetActive(false);
    SelectedCard = nullptr;
}

// Shows where a figure can go while one is selected or held. OnCardClicked and ReleaseHeld reverse
// it by hiding the markers and showing the idle part again.
void PvpTeamPicker::ShowHandState()
{
    if (!IsLive(Stage.Get()))
        return;
    Stage->ShowEmptySlotMarkers();
    Stage->SetIdleVisible(false);
}

void PvpTeamPicker::OnCardClicked(Ref<PvpFigureCard> card)
{
    SelectedCard = card;
    const bool shown = IsLive(InfoPanel.Get()) && InfoPanel->gameObject()->activeSelf();
    // Only a second tap on the same card closes the panel; a tap on another card falls through and
    // moves the open panel there.
    if (shown && card.Get() == LastSelectedCard.Get())
    {
        HideInfoPanel();
        PlayPickerClip(InfoClip);
        if (IsLive(Stage.Get()))
        {
            Stage->HideSlotMarkers();
            Stage->SetIdleVisible(true);
        }
        // Null tells the listeners that no figure is being shown any more.
        FigureInfoChanged.Invoke(nullptr);
        LastSelectedCard = nullptr;
        return;
    }
    Ref<FigureInstance> figure = FigureOf(card);
    if (IsLive(InfoPanel.Get()))
    {
        if (IsLive(card.Get()) && IsLive(CardCamera.Get()) && IsLive(OverlayCamera.Get()))
        {
            // Over the card on the screen, at the panel's own depth in its camera's world.
            const Vector3 above = card->transform()->position() + Vector3{0, 32, 0};
            // The card and the panel belong to different cameras, so the position goes from the
            // card camera's world to the screen, and from there into the overlay camera's world.
            const Vector3 screen = CardCamera->WorldToScreenPoint(above);
            Vector3 at = OverlayCamera->ScreenToWorldPoint(screen);
            Ref<NuvroEngine::Transform> panel = InfoPanel->transform();
            at.z = panel->position().z;
            panel->set_position(at);
        }
        InfoPanel->SetFigure(figure);
        InfoPanel->gameObject()->SetActive(true);
    }
    PlayPickerClip(InfoClip);
    ShowHandState();
    FigureInfoChanged.Invoke(figure);
    // Stored last, so that the comparison near the top sees the card of the previous tap.
    LastSelectedCard = SelectedCard;
}

// Lifts a figure off its card with a newly spawned model. The figure does not join the battle team
// here; ReleaseHeld adds it if it lands on a slot.
void PvpTeamPicker::OnCardDraggedOff(Ref<PvpFigureCard> card)
{
    Ref<FigureInstance> figure = FigureOf(card);
    // Only one model can be in the hand, so a second drag is ignored until the first is released.
    if (!PickingEnabled || figure == nullptr || HeldModel != nullptr)
        return;
    if ((Owner != nullptr && Owner->IsInBattleTeam(figure)) || !IsFigureAllowed(figure))
        return;
    if (IsLive(InfoPanel.Get()) && InfoPanel->gameObject()->activeSelf())
        HideInfoPanel();
    ShowHandState();
    // A card has no place on the stage, so the drag plane goes through the origin, at z = 0.
    DragPlanePoint = Vector3{0, 0, 0};
    HeldFigure = figure;
    HeldModel = Game::Core::ObjectPool::Spawn(figure->Definition->DisplayPrefabName, Vector3{0, 0, 0});
    if (IsLive(HeldModel.Get()))
    {
        PutModelOnLayer(HeldModel, kHeldFigureLayer);
        Ref<NuvroEngine::Transform> held = HeldModel->transform();
        held->set_localRotation(NuvroEngine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
        held->set_localScale(Vector3{0.7f, 0.7f, 0.7f});
        if (Ref<Game::Figures::FigureModel> model = HeldModel->GetComponent<Game::Figures::FigureModel>(); IsLive(model.Get()))
        {
            model->SetFigure(figure);
            ApplySkin(model);
        }
    }
    // Run at once so the model does not show at the origin for a frame. If the button came up in
    // this same frame, it is released straight away.
    Update();
    PlayPickerClip(PickUpClip);
    FigurePickedUp.Invoke();
}

// Lifts the slot's own model instead of spawning another. The figure leaves the battle team now,
// so a release away from any slot only has to return the model.
void PvpTeamPicker::OnSlotPressed(Ref<TeamSlot> slot)
{
    if (!IsLive(slot.Get()) || !slot->HoldsFigure() || HeldModel != nullptr)
        return;
    HeldModel = slot->Model;
    HeldFigure = slot->Figure;
    if (IsLive(HeldModel.Get()))
        PutModelOnLayer(HeldModel, kHeldFigureLayer);
    if (Owner != nullptr)
        Owner->RemoveFromBattleTeam(HeldFigure);
    // Comes after the removal, so that the figure just lifted is no longer in the team.
    RefreshTeamValue();
    PlayPickerClip(RemoveClip);
    // The plane goes through the model's present depth, so a model standing at z = 3 is dragged
    // along z = 3 and does not jump nearer or farther.
    DragPlanePoint = Vector3{0, 0, IsLive(HeldModel.Get()) ? HeldModel->transform()->position().z : 0.0f};
    Update();
    slot->Model = nullptr;
    slot->Figure = nullptr;
    if (IsLive(slot->Renderer.Get()))
        slot->Renderer->set_enabled(false);
    ShowHandState();
}

// The way to place a figure without dragging: select a card, then tap an empty slot. A refused
// figure returns early, which leaves the panel and the selection as they were.
void PvpTeamPicker::OnSlotClicked(Ref<TeamSlot> slot)
{
    if (!IsLive(slot.Get()) || slot->HoldsFigure())
        return;
    Ref<FigureInstance> figure = FigureOf(SelectedCard);
    if (figure == nullptr || !IsFigureAllowed(figure) || (Owner != nullptr && Owner->IsInBattleTeam(figure)))
        return;
    PlaceFigure(figure, slot);
    if (IsLive(Stage.Get()))
        Stage->HideSlotMarkers();
    HideInfoPanel();
}

// Empties an occupied slot and does nothing to an empty one. The slot's references are cleared
// last because the team removal and the pool return still need them.
void PvpTeamPicker::ClearSlot(Ref<TeamSlot> slot)
{
    if (!IsLive(slot.Get()) || !slot->HoldsFigure())
        return;
    if (Owner != nullptr)
        Owner->RemoveFromBattleTeam(slot->Figure);
    RefreshTeamValue();
    ReturnModelToPool(slot->Model);
    if (IsLive(slot->Renderer.Get()))
        slot->Renderer->set_enabled(false);
    PlayPickerClip(RemoveClip);
    slot->Model = nullptr;
    slot->Figure = nullptr;
}

// Runs on each step of the placing tween and acts once the given share has passed. The figure may
// be lifted again while its model is still sliding, so the slot must still hold one.
void PvpTeamPicker::RevealSlotRenderer(TeamSlot& slot, float elapsedShare)
{
    if (elapsedShare >= kRevealShare && slot.HoldsFigure() && IsLive(slot.Renderer.Get()) && !slot.Renderer->enabled())
        slot.Renderer->set_enabled(true);
}

void PvpTeamPicker::Update()
{
    // Tests the stored reference alone, so a model that was destroyed while held still reaches
    // ReleaseHeld, which clears the hand.
    if (HeldModel == nullptr)
        return;
    if (NuvroEngine::Input::GetMouseButtonUp(0))
        ReleaseHeld();
    else
        DragHeld();
}

void PvpTeamPicker::DragHeld()
{
    if (!IsLive(StageCamera.Get()) || !IsLive(HeldModel.Get()))
        return;
    // The plane faces along -z, so all its points share the depth of DragPlanePoint. With that
    // depth at 0, a ray from z = -10 straight along +z enters at 10 and the model lands at z = 0.
    const NuvroEngine::Plane plane = NuvroEngine::Plane::New(Vector3{0, 0, -1}, DragPlanePoint);
    const NuvroEngine::Ray ray = StageCamera->ScreenPointToRay(NuvroEngine::Input::mousePosition());
    float enter = 0.0f;
    // A ray along the plane leaves the distance at zero: the model goes to the ray's start.
    plane.Raycast(ray, &enter);
    Vector3 at = ray.GetPoint(enter);
    // The extent is half the height. For bounds 2 high and the pointer at y = 5, the model is set
    // at y = 4, which puts its middle under the pointer if its origin is at its feet.
    if (Ref<NuvroEngine::Renderer> renderer = HeldModel->GetComponentInChildren<NuvroEngine::Renderer>())
        at.y -= renderer->bounds().extents.y;
    HeldModel->transform()->set_position(at);
}

void PvpTeamPicker::ReleaseHeld()
{
    Ref<TeamSlot> target;
    if (IsLive(StageCamera.Get()))
    {
        const NuvroEngine::Ray ray = StageCamera->ScreenPointToRay(NuvroEngine::Input::mousePosition());
        // Takes all hits and not just the first, because another collider, even the held model's
        // own, may lie over the slot.
        Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit>> hits = NuvroEngine::Physics::RaycastAll(ray, StageCamera->farClipPlane());
        Ref<System::String> slotTag = System::String::New(kSlotTag);
        for (int32_t i = 0; hits != nullptr && i < hits->Length() && target == nullptr; ++i)
        {
            Ref<NuvroEngine::Collider> collider = (*hits)[i].collider();
            // A tagged collider without a TeamSlot leaves the target null, and the search goes on.
            if (IsLive(collider.Get()) && collider->gameObject()->CompareTag(slotTag))
                target = collider->GetComponent<TeamSlot>();
        }
    }
    Ref<NuvroEngine::GameObject> model = HeldModel;
    Ref<FigureInstance> figure = HeldFigure;
    // Done before the target is examined, so the model leaves the held layer whether it goes to a
    // slot or to the pool.
    if (IsLive(model.Get()))
        PutModelOnLayer(model, kDroppedFigureLayer);
    if (!IsLive(target.Get()))
        ReturnModelToPool(model);
    else
    {
        // Dropping on an occupied slot replaces its figure. This must come before the new model
        // and figure are stored, or ClearSlot would send the new ones away.
        ClearSlot(target);
        if (IsLive(model.Get()) && IsLive(target->StandPoint.Get()))
        {
            Tweening::Vector3Tween move = Tweening::Move(model->transform(), target->StandPoint->position(), kPlaceSeconds);
            if (move != nullptr)
            {
                Tween::Tweener<Tween::Vector3>* tween = move.get();
                move->SetEase(kPlaceEase);
                // The callback belongs to the tween, so the tween outlives it.
                move->OnUpdate([tween, slot = target] {
                    // The handler holds its own reference to the slot, but the slot's object may
                    // be destroyed during the slide, so it is asked on each step.
                    if (IsLive(slot.Get()))
                        RevealSlotRenderer(*slot.Get(), tween->ElapsedPercentage(false));
                });
            }
        }
        PlayPickerClip(PlaceClip);
        // The slot counts as filled from now on, while the model is still on its way;
        // RevealSlotRenderer relies on this to show the renderer during the slide.
        target->Model = model;
        target->Figure = figure;
        if (Owner != nullptr)
            Owner->AddToBattleTeam(figure);
        RefreshTeamValue();
    }
    // Emptying the hand ends the per-frame work in Update and lets the next figure be lifted,
    // whichever way this release went.
    HeldModel = nullptr;
    HeldFigure = nullptr;
    if (IsLive(Stage.Get()))
    {
        Stage->HideSlotMarkers();
        Stage->SetIdleVisible(true);
    }
}
} // namespace Game::Online
