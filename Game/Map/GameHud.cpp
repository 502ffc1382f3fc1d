/*
 * Runs the map scene's HUD as one script object that other code reaches through a static slot,
 * filled on wake and cleared on destruction. Wake gathers the components the HUD needs, and start
 * then points the button clicks at scene objects, so that order matters. The button operations
 * switch the buttons, place the bottom bar at one of two heights and finish at the current hub's
 * panel. The widget operations share one walk over the context's widget list and differ in the
 * test and action they pass to it.
 */
#include "Game/Map/GameHud.h"

#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapCollectible.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// Holds the HUD that woke last; empty before the first wake and after a clear, so Instance() can
// return a null reference.
ScriptRuntime::RunObject<GameHud> s_GameHudInstance;

// Calls visit with each non-null widget in list order; without a context or a list it does
// nothing.
template<typename Visit>
void ForEachWidget(Visit visit)
{
    Ref<GameContext> context = GameContext::Instance();
    if (context == nullptr || context->HudWidgets == nullptr)
        return;
    // The local reference keeps the walk on one list even if a visitor replaces the context's
    // HudWidgets. Count() is read again on each pass, so a list that shrinks is not overrun.
    Ref<GameContext::WidgetList> widgets = context->HudWidgets;
    for (int32_t i = 0; i < widgets->Count(); ++i)
        if (Ref<HudWidget> widget = (*widgets)[i]; widget != nullptr)
            visit(widget);
}

// Visitors passed here may dereference widget->Target without a check of their own.
template<typename Visit>
void ForEachTargetedWidget(Visit visit)
{
    ForEachWidget([&](const Ref<HudWidget>& widget) {
        if (widget->Target != nullptr)
            visit(widget);
    });
}

// Switches the object that the widget names as its shown one, which need not be the widget's own
// object.
void ShowWidget(const Ref<HudWidget>& widget, bool shown)
{
    if (Ref<NuvroEngine::GameObject> object = widget->ShownObject(); object != nullptr)
        object->SetActive(shown);
}

// Switches only the input component, so a visible widget stays visible while it ignores the
// player.
void SetInputEnabled(const Ref<HudWidget>& widget, bool enabled)
{
    if (widget->Input != nullptr)
        widget->Input->set_enabled(enabled);
}

void SetActive(const Ref<NuvroEngine::GameObject>& object, bool active)
{
    if (object != nullptr)
        object->SetActive(active);
}
} // namespace

Ref<GameHud> GameHud::Instance()
{
    return Ref<GameHud>(s_GameHudInstance.Get());
}

void GameHud::OpenConfirmDialog(const std::string& question, const Game::FrontEnd::PopupWidget::Handler& onConfirm, bool confirmEnabled,
                                const Game::FrontEnd::PopupWidget::Handler& onCancel)
{
    if (confirmDialog == nullptr)
        return;
    // Activation resets the dialog and its listeners, so it comes first.
    confirmDialog->SetMessage(question);
    confirmDialog->gameObject()->SetActive(true);
    if (confirmEnabled)
        confirmDialog->EnableConfirm();
    else
        confirmDialog->DisableConfirm();
    // Both handlers are attached even when confirm is disabled, so cancelling still reports back.
    confirmDialog->add_Confirmed(onConfirm);
    confirmDialog->add_Cancelled(onCancel);
}

void GameHud::ResetStatics()
{
    s_GameHudInstance.Clear();
}

void GameHud::Awake()
{
    s_GameHudInstance.Set(Ref<GameHud>(this));
    // A menu component that is already set wins; the lookup only fills a gap. The primary button's
    // component below is instead looked up again whenever the button is set.
    if (menuComponent == nullptr && menuObject != nullptr)
        menuComponent = menuObject->GetComponent<Sprite2DToolkit::UIItemComponent>();
    if (primaryButton != nullptr)
        PrimaryButtonComponent = primaryButton->GetComponent<Sprite2DToolkit::UIItemComponent>();
    if (fader != nullptr)
    {
        if (faderRenderer == nullptr)
            faderRenderer = fader->gameObject()->GetComponent<NuvroEngine::Renderer>();
        // Stretches the fader to 500 by 500 so it covers the screen; depth scale stays 1.
        fader->Sprite().SetScale(Sprite2D::Vector3{kFaderScale, kFaderScale, 1.0f});
    }
}

void GameHud::Start()
{
    Ref<GameContext> context = GameContext::Instance();
    if (context == nullptr)
        return;
    // Relies on Awake having filled PrimaryButtonComponent. Without a path finder the primary
    // button stays unwired, but the secondary one is still handled below.
    if (PrimaryButtonComponent != nullptr && context->PathFinder != nullptr)
    {
        Sprite2D::UIItem& item = PrimaryButtonComponent->Item();
        Sprite2DToolkit::Sprite2DHost::SetMessageTarget(item, context->PathFinder->gameObject().Get());
        // The click is delivered by method name, so this string has to match a method on the
        // target object.
        item.clickMethod = kPrimaryClickMessage;
    }
    if (secondaryButton != nullptr)
        if (Ref<Sprite2DToolkit::UIItemComponent> second = secondaryButton->GetComponent<Sprite2DToolkit::UIItemComponent>(); second != nullptr)
        {
            Sprite2DToolkit::Sprite2DHost::SetMessageTarget(second->Item(), context->gameObject().Get());
            second->Item().clickMethod = kSecondaryClickMessage;
        }
}

void GameHud::OnDestroy()
{
    // If another HUD has woken since, the slot belongs to that one and must survive this object's
    // destruction.
    if (s_GameHudInstance.Get() == this)
        s_GameHudInstance.Clear();
}

void GameHud::Show(float fadeTime)
{
    panelA->Show(fadeTime);
    panelB->Show(fadeTime);
    // The flag flips at once, while the panels may still be fading for fadeTime seconds.
    IsShown = true;
}

void GameHud::Hide(float fadeTime)
{
    panelA->Hide(fadeTime);
    panelB->Hide(fadeTime);
    IsShown = false;
}

void GameHud::SetFaderRendererEnabled(bool enabled)
{
    if (faderRenderer != nullptr)
        faderRenderer->set_enabled(enabled);
}

// Fades the cover in, not the map: alpha goes to 1, so the screen ends up hidden behind the fader.
// The renderer has to be on first or the fade would not be seen.
void GameHud::FadeIn()
{
    SetFaderRendererEnabled(true);
    Tweening::Fade(fader->Sprite(), 1.0f, kFadeSeconds)->SetEase(Tween::Ease::kInCubic);
}

void GameHud::FadeOut()
{
    SetFaderRendererEnabled(true);
    Ref<GameHud> self(this);
    // The renderer is switched off only on completion; doing it at once would cut the fade short.
    // The callback holds a counted or traced reference through self, not the bare this pointer.
    Tweening::Fade(fader->Sprite(), 0.0f, kFadeSeconds)->SetEase(Tween::Ease::kInCubic).OnComplete([self] {
        if (self != nullptr)
            self->SetFaderRendererEnabled(false);
    });
}

// Goes through the null-tolerant helper, so a missing button is skipped.
void GameHud::SetButtonsActive(bool active)
{
    SetActive(primaryButton, active);
    SetActive(secondaryButton, active);
    SetActive(tertiaryButton, active);
}

// Throws when no hub is current. Callers do this last, so by then their button and bar changes
// have already been made.
void GameHud::OpenHubPanel(bool open, bool animate)
{
    Ref<GameEvents> hub = GameEvents::Current();
    if (hub == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    hub->SetPanelOpen(open, animate);
}

// The animate flag reaches only the hub's panel; the buttons and the bar change at once either
// way.
void GameHud::HideButtons(bool animate)
{
    SetButtonsActive(false);
    MoveBarOut();
    OpenHubPanel(false, animate);
}

void GameHud::HideButtonsOpenPanel()
{
    SetButtonsActive(false);
    MoveBarOut();
    OpenHubPanel(true, true);
}

void GameHud::ShowButtons()
{
    SetButtonsActive(true);
    MoveBarIn();
    OpenHubPanel(true, true);
}

// Puts the primary button in the secondary one's place and leaves the secondary hidden. All three
// buttons must be set, unlike in SetButtonsActive.
void GameHud::ShowButtonsMerged()
{
    primaryButton->SetActive(true);
    // Copies the world position, so the result is right even if the two buttons have different
    // parents.
    primaryButton->transform()->set_position(secondaryButton->transform()->position());
    secondaryButton->SetActive(false);
    tertiaryButton->SetActive(true);
    MoveBarIn();
    OpenHubPanel(true, true);
}

// Places the bar in one step, without a tween. It keeps x and sets z to 0: from (12, 40, 3),
// moving out gives (12, -500, 0).
void GameHud::MoveBarTo(float y)
{
    if (bottomBar == nullptr)
        return;
    Ref<NuvroEngine::Transform> bar = bottomBar->transform();
    // A tween still running on the bar would overwrite the new position on its next update, so it
    // is killed first.
    Tweening::TweenHost::KillTarget(bar, false);
    const NuvroEngine::Vector3 at = bar->localPosition();
    bar->set_localPosition(NuvroEngine::Vector3{at.x, y, 0.0f});
}

void GameHud::MoveBarOut()
{
    MoveBarTo(kBarOutY);
}

void GameHud::MoveBarIn()
{
    MoveBarTo(kBarInY);
}

void GameHud::RaiseHudEvent()
{
    m_HudEvent.Invoke();
}

// Compares game objects by identity: the match is shown and the other targeted widgets are hidden.
// Widgets without a target keep their state.
void GameHud::ShowOnlyWidget(Ref<NuvroEngine::GameObject> target)
{
    ForEachTargetedWidget([&](const Ref<HudWidget>& widget) { ShowWidget(widget, widget->Target->gameObject().Get() == target.Get()); });
}

void GameHud::ShowAvailableWidgets()
{
    ForEachTargetedWidget([](const Ref<HudWidget>& widget) {
        // Only Locked without Unlocked is passed over, and such a widget is left as it was, not
        // hidden. Locked with Unlocked counts as available.
        if (!(widget->Locked && !widget->Unlocked))
            ShowWidget(widget, true);
    });
}

// Only hides: a widget whose target does carry a marker keeps its state, even if that state is
// hidden.
void GameHud::HideWidgetsWithout()
{
    ForEachTargetedWidget([](const Ref<HudWidget>& widget) {
        if (widget->Target->gameObject()->GetComponent<MapMarker>() == nullptr)
            ShowWidget(widget, false);
    });
}

void GameHud::ShowWidgetsWith()
{
    ForEachTargetedWidget([](const Ref<HudWidget>& widget) {
        if (widget->Target->gameObject()->GetComponent<MapCollectible>() != nullptr)
            ShowWidget(widget, true);
    });
}

void GameHud::DisableWidgetInput()
{
    ForEachWidget([](const Ref<HudWidget>& widget) { SetInputEnabled(widget, false); });
}

void GameHud::EnableWidgetInput()
{
    ForEachWidget([](const Ref<HudWidget>& widget) { SetInputEnabled(widget, true); });
}

// Sets input on the whole list in one walk, so no earlier disable is needed. A null choice matches
// no widget and turns them all off.
void GameHud::EnableOnlyWidgetInput(Ref<HudWidget> chosen)
{
    ForEachWidget([&](const Ref<HudWidget>& widget) { SetInputEnabled(widget, widget.Get() == chosen.Get()); });
}
} // namespace Game::Map

namespace
{
// m_HudEvent is not among the fields registered below, so the references its handlers hold are
// reported to the runtime here.
void TraverseGameHud(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Map::GameHud*>(object)->m_HudEvent.VisitReferences(visitor);
}
} // namespace

// The strings are the names scripts use and are separate from the C++ identifiers, so renaming a
// member here does not rename it for scripts.
NUVRO_SCRIPT_CLASS(Game::Map::GameHud, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "GameHud")
{
    using Game::Map::GameHud;
    c.Traverse(&TraverseGameHud);
    c.Field("primaryButton", &GameHud::primaryButton);
    c.Field("secondaryButton", &GameHud::secondaryButton);
    c.Field("tertiaryButton", &GameHud::tertiaryButton);
    c.Field("menuComponent", &GameHud::menuComponent);
    c.Field("menuObject", &GameHud::menuObject);
    c.Field("panelA", &GameHud::panelA);
    c.Field("panelB", &GameHud::panelB);
    c.Field("fader", &GameHud::fader);
    c.Field("faderRenderer", &GameHud::faderRenderer);
    c.Field("IsShown", &GameHud::IsShown);
    c.Field("PrimaryButtonComponent", &GameHud::PrimaryButtonComponent);
    c.Field("bottomBar", &GameHud::bottomBar);
    c.Field("popup", &GameHud::popup);
    c.Field("panelGroup", &GameHud::panelGroup);
    c.Field("hudCamera", &GameHud::hudCamera);
    c.Field("pausePanel", &GameHud::pausePanel);
    c.Field("hintObject", &GameHud::hintObject);
    c.Field("collectTarget", &GameHud::collectTarget);
    c.Field("confirmDialog", &GameHud::confirmDialog);
    c.Field("overlayObject", &GameHud::overlayObject);
    c.Field("figurePanel", &GameHud::figurePanel);
    c.Field("counterWidget", &GameHud::counterWidget);
    c.Field("coinCounter", &GameHud::coinCounter);
    c.Method("get_CounterWidget", &GameHud::get_CounterWidget);
    c.Field("dialogueParent", &GameHud::dialogueParent);
    c.Field("sideButton", &GameHud::sideButton);
    c.Field("hudButton", &GameHud::hudButton);
    c.Method("Show", &GameHud::Show);
    c.Method("Hide", &GameHud::Hide);
    c.Method("FadeIn", &GameHud::FadeIn);
    c.Method("FadeOut", &GameHud::FadeOut);
    c.Method("HideButtons", &GameHud::HideButtons);
    c.Method("HideButtonsOpenPanel", &GameHud::HideButtonsOpenPanel);
    c.Method("ShowButtons", &GameHud::ShowButtons);
    c.Method("ShowButtonsMerged", &GameHud::ShowButtonsMerged);
    c.Method("MoveBarOut", &GameHud::MoveBarOut);
    c.Method("MoveBarIn", &GameHud::MoveBarIn);
    c.Method("RaiseHudEvent", &GameHud::RaiseHudEvent);
    c.Method("ShowOnlyWidget", &GameHud::ShowOnlyWidget);
    c.Method("ShowAvailableWidgets", &GameHud::ShowAvailableWidgets);
    c.Method("HideWidgetsWithout", &GameHud::HideWidgetsWithout);
    c.Method("ShowWidgetsWith", &GameHud::ShowWidgetsWith);
    c.Method("DisableWidgetInput", &GameHud::DisableWidgetInput);
    c.Method("EnableWidgetInput", &GameHud::EnableWidgetInput);
    c.Method("EnableOnlyWidgetInput", &GameHud::EnableOnlyWidgetInput);
    // Accessors are registered under property-style names that differ from their C++ names.
    c.Method("get_IsShown", &GameHud::GetIsShown);
    c.Method("get_PrimaryButtonComponent", &GameHud::GetPrimaryButtonComponent);
    c.Method("set_PrimaryButtonComponent", &GameHud::SetPrimaryButtonComponent);
    c.Method("Awake", &GameHud::Awake);
    c.Method("Start", &GameHud::Start);
    c.Method("OnDestroy", &GameHud::OnDestroy);
}
