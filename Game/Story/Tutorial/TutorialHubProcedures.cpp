/*
 * Gives the hub lessons static helpers that keep no state of their own: what they change lives in
 * the hub's controls and gates, in pooled pointers and in the player's data. Locks and unlocks go
 * through the same setters with a flag, and two local helpers do the tinting with the button
 * gate's open and closed colours. WaitForClick is the one that spans frames, and GiveCatalogFigure
 * the one that saves. The click flag's script registration closes the file.
 */
#include "Game/Story/Tutorial/TutorialHubProcedures.h"

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Story
{
using Game::Collection::LoadoutHubScreen;
using ScriptRuntime::Ref;

namespace
{
// The first sprite below the control's own object.
void TintChildSprite(const Ref<NuvroEngine::Component>& control, bool white)
{
    if (control == nullptr)
        return;
    Ref<NuvroEngine::Transform> own = control->transform();
    // The search starts at the children because a search from the control itself would include its
    // own object. The first child with a sprite at or below it wins, inactive ones included: if
    // child 0 has none and child 1 has one, child 1's is coloured and child 2 is left alone.
    for (int32_t i = 0; i < own->childCount(); ++i)
        if (Ref<Sprite2DToolkit::SpriteComponent> sprite = own->GetChild(i)->gameObject()->GetComponentInChildren<Sprite2DToolkit::SpriteComponent>(true))
        {
            sprite->Sprite().SetColor(white ? TutorialButtonGate::kOpenColor : TutorialButtonGate::kClosedColor);
            return;
        }
}

// The panel's look and its controls besides the cards' items, on or off together.
void SetDetailPanelShade(const Ref<Game::Collection::FigureDetailPanel>& panel, bool on)
{
    const Sprite2D::Color color = on ? TutorialButtonGate::kOpenColor : TutorialButtonGate::kClosedColor;
    // A missing list and empty slots are both skipped, so a panel may be only partly filled in.
    for (int32_t i = 0; panel->Controls.Get() != nullptr && i < panel->Controls->Count(); ++i)
        if (Ref<NuvroEngine::Behaviour> control = (*panel->Controls)[i])
            control->set_enabled(on);
    TintChildSprite(panel->ShadedControlA, on);
    TintChildSprite(panel->ShadedControlB, on);
    if (panel->ShadedSprite != nullptr)
        panel->ShadedSprite->Sprite().SetColor(color);
    if (panel->ShadedText != nullptr)
        panel->ShadedText->set_color(NuvroEngine::Color{color.r, color.g, color.b, color.a});
    if (panel->Tabs != nullptr)
        panel->Tabs->SetEnabled(on);
}
} // namespace

Ref<System::String> TutorialHubProcedures::Text(const char* key)
{
    return System::String::New(Game::Core::LocalizationService::GetText(key, kTutorialSheet));
}

Ref<TutorialPointer> TutorialHubProcedures::SpawnPointer(const char* layerName)
{
    Ref<TutorialPointer> pointer = Game::Core::ObjectPool::Spawn<TutorialPointer>(System::String::New(kPointerPath), NuvroEngine::Vector3{0, 0, 0});
    // A pooled pointer can still carry the layer of its last use, so the layer is set at each
    // spawn.
    pointer->SetLayer(NuvroEngine::LayerMask::NameToLayer(System::String::New(layerName)));
    return pointer;
}

Ref<NuvroEngine::Camera> TutorialHubProcedures::AnchorCamera()
{
    Ref<Game::Core::GameCamera> camera = Game::Core::GameCamera::Instance();
    return camera != nullptr ? camera->Camera() : Ref<NuvroEngine::Camera>();
}

NuvroEngine::Vector3 TutorialHubProcedures::Converted(const Ref<NuvroEngine::GameObject>& target, const Ref<TutorialPointer>& pointer, NuvroEngine::Vector3 position)
{
    return Game::Core::GameCamera::ConvertPosition(Game::Core::GameCamera::FindCameraFor(target), Game::Core::GameCamera::FindCameraFor(pointer->gameObject()), position);
}

ScriptRuntime::IEnumerator TutorialHubProcedures::WaitForClick(Ref<Sprite2DToolkit::UIItemComponent> item)
{
    // Ties the click handler to the coroutine's frame: the destructor removes it both after a
    // click and when the coroutine is destroyed while still waiting.
    struct Subscription
    {
        Sprite2D::UIItem& item;
        // The item can die before the wait does. The token outlives it and keeps the destructor
        // from touching a dangling reference.
        std::shared_ptr<const bool> alive;
        // Shared with the handler, so the handler's write stays valid whichever of the two goes
        // first.
        std::shared_ptr<bool> clicked = std::make_shared<bool>(false);
        size_t handler = 0;
        ~Subscription()
        {
            if (*alive)
                item.OnClick.Remove(handler);
        }
    };
    Sprite2D::UIItem& toolkitItem = item->Item();
    Subscription subscription{toolkitItem, toolkitItem.AliveToken()};
    subscription.handler = toolkitItem.OnClick.Add([clicked = subscription.clicked] { *clicked = true; });
    // The click only sets the flag; the lesson goes on at the coroutine's next resume, not inside
    // the item's click event.
    while (!*subscription.clicked)
        co_yield nullptr;
}

Ref<TutorialButtonGate> TutorialHubProcedures::GateOf(const Ref<NuvroEngine::Component>& control)
{
    return control->gameObject()->GetComponent<TutorialButtonGate>();
}

void TutorialHubProcedures::SetHomeGatesOpen(const Hub& hub, bool open)
{
    // All three controls must carry a gate, since GateOf's result is used unchecked.
    GateOf(hub->GateHolder)->SetOpen(open);
    GateOf(hub->ControlA)->SetOpen(open);
    GateOf(hub->ControlB)->SetOpen(open);
}

void TutorialHubProcedures::SetControlCOn(const Hub& hub, bool on)
{
    hub->ControlC->set_enabled(on);
    TintChildSprite(hub->ControlC, on);
}

// No single call undoes this: the third control, the gates and the home extra are each turned back
// on separately.
void TutorialHubProcedures::LockHome(const Hub& hub)
{
    SetControlCOn(hub, false);
    SetHomeGatesOpen(hub, false);
    hub->HomeExtra->gameObject()->SetActive(false);
}

void TutorialHubProcedures::LockDetailPanel(const Hub& hub, const CardRef& cardA, const CardRef& cardB)
{
    cardA->SetInteractable(false);
    cardB->SetInteractable(false);
    SetDetailPanelShade(hub->DetailPanel, false);
    hub->FigureRow->SetEnabledTinted(false);
}

// Turns everything on instead of restoring an earlier state, so a panel control that was off
// before the lock comes back enabled.
void TutorialHubProcedures::UnlockDetailPanel(const Hub& hub, const CardRef& cardA, const CardRef& cardB)
{
    cardA->SetInteractable(true);
    cardB->SetInteractable(true);
    SetDetailPanelShade(hub->DetailPanel, true);
    hub->FigureRow->SetEnabledTinted(true);
}

Ref<Game::Figures::FigureInstance> TutorialHubProcedures::GiveCatalogFigure(const Ref<Game::Figures::PlayerData>& player, const std::string& key)
{
    // A key "Lesson" gives the flag "Lesson_Gift", so each key has its own gift.
    const std::string flag = key + kGiftFlagSuffix;
    // Taken before the figure is added and read again after it, so the last line relies on this
    // being the live list with new figures at its end.
    Ref<Game::Figures::PlayerData::FigureList> figures = player->CollectionB();
    if (player->IsUnlocked(flag))
    {
        // The latest figure of the catalog's id is the one given then.
        for (int32_t i = figures->Count() - 1; i >= 0; --i)
            if ((*figures)[i]->Definition != nullptr && (*figures)[i]->Definition->Id == kCatalogGiftId)
                return (*figures)[i];
        // The flag is set but the figure is no longer owned: the caller gets null, not a second
        // gift.
        return nullptr;
    }
    Ref<Game::Figures::FigureDefinition> definition = Game::Figures::PlayerDataSources::Current().GetFigure(kCatalogGiftId);
    // Leaving before the flag is set means a later call can try again.
    if (definition == nullptr)
        return nullptr;
    player->AddFigureAtLevel(definition, kCatalogGiftValue);
    player->AddUnlock(flag);
    // One save after both changes; a save between them could keep the figure without its flag, and
    // a resumed lesson would give another.
    player->Save();
    return (*figures)[figures->Count() - 1];
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::TutorialClickFlag, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "TutorialClickFlag")
{
    using Game::Story::TutorialClickFlag;
    // Both handlers only ever set this to true, so a flag used for a second wait has to be cleared
    // by its user first.
    c.Field("Clicked", &TutorialClickFlag::Clicked);
    c.Method("OnClick", &TutorialClickFlag::OnClick);
    c.Method("OnChosen", &TutorialClickFlag::OnChosen);
}
