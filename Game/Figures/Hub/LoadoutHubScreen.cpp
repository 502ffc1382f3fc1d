/*
 * Runs the hub as a set of named panels with one current at a time, and keeps the live screen
 * reachable through a static instance. A name is mapped to a scene object, and ShowPanel uses that
 * mapping to hide the old panel and show the new one, noting the old name in a history unless the
 * move is a step back. Awake publishes the instance and OnDestroy withdraws it. The two return
 * flags are static, so they outlast any one screen until they are reset.
 */
#include "Game/Figures/Hub/LoadoutHubScreen.h"

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<LoadoutHubScreen> s_LoadoutHubInstance;

// Panels are held as components, but showing and hiding works on the object. An unset panel gives
// a null reference, which ShowPanel skips.
Ref<NuvroEngine::GameObject> ObjectOf(const Ref<NuvroEngine::Component>& component)
{
    return component != nullptr ? component->gameObject() : Ref<NuvroEngine::GameObject>();
}
} // namespace

bool LoadoutHubScreen::ReturnToMainScene = false;
bool LoadoutHubScreen::ReturnToLobby = false;

Ref<LoadoutHubScreen> LoadoutHubScreen::get_Instance()
{
    // Null when no screen has woken, or once the current one is destroyed, so callers have to test
    // the result.
    return Ref<LoadoutHubScreen>(s_LoadoutHubInstance.Get());
}

// Puts all the static state back to its starting values, since destroying a screen clears the
// instance at most and never the flags.
void LoadoutHubScreen::ResetStatics()
{
    s_LoadoutHubInstance.Clear();
    ReturnToMainScene = false;
    ReturnToLobby = false;
}

// A new screen counts as being on the home panel with an empty history. Only the name is set; no
// object is activated here.
void LoadoutHubScreen::ctor()
{
    CurrentPanel = System::String::New(kHomePanel);
    History = ScriptRuntime::New<TextList>();
}

void LoadoutHubScreen::Awake()
{
    // The screen that woke last wins, replacing any earlier one.
    s_LoadoutHubInstance.Set(Ref<LoadoutHubScreen>(this));
}

void LoadoutHubScreen::OnDestroy()
{
    // If a second screen wakes before the first is destroyed, the instance already points to the
    // second, and the first must not clear it on its way out.
    if (s_LoadoutHubInstance.Get() == this)
        s_LoadoutHubInstance.Clear();
}

// Compares the text, not the string objects, so two separate strings with the same name match. The
// name must not be null.
bool LoadoutHubScreen::IsOnPanel(const char* name) const
{
    return System::String::Utf8Of(CurrentPanel) == name;
}

Ref<NuvroEngine::GameObject> LoadoutHubScreen::PanelObject(const std::string& name)
{
    if (name == kHomePanel)
        return HomeRoot;
    if (name == kDetailPanel)
        return ObjectOf(DetailPanel);
    if (name == kDisplayPanel)
        return ObjectOf(DisplayPanel);
    // Inside this class the plain name FigurePanel finds the screen's member, not the namespace's
    // class of that name.
    if (name == kFigurePanel)
        return ObjectOf(FigurePanel);
    if (name == kExtraPanel)
        return ObjectOf(ExtraPanel);
    if (name == kItemPanel)
        return ObjectOf(ItemPanel);
    // An unknown name is not an error here: ShowPanel would still hide the old panel and record
    // the new name, but show nothing.
    return nullptr;
}

// From home, showing the detail panel with fromBack false hides home, leaves home in the history
// and makes detail current. Going home again with fromBack true swaps the two back and adds
// nothing; this method itself removes no history entry.
void LoadoutHubScreen::ShowPanel(Ref<System::String> name, bool fromBack)
{
    // Without this return, asking for the current panel would put it in the history as its own
    // predecessor.
    if (System::String::Utf8Of(name) == System::String::Utf8Of(CurrentPanel))
        return;
    if (Ref<NuvroEngine::GameObject> current = PanelObject(System::String::Utf8Of(CurrentPanel)))
        current->SetActive(false);
    // Has to come before CurrentPanel is overwritten, or the history would receive the new name in
    // place of the one being left.
    if (!fromBack)
        History->Add(CurrentPanel);
    CurrentPanel = name;
    if (Ref<NuvroEngine::GameObject> next = PanelObject(System::String::Utf8Of(name)))
        next->SetActive(true);
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::LoadoutHubScreen, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "LoadoutHubScreen")
{
    using Game::Collection::LoadoutHubScreen;
    c.Field("HomeRoot", &LoadoutHubScreen::HomeRoot);
    c.Field("ScreenAnimator", &LoadoutHubScreen::ScreenAnimator);
    c.Field("FigureAnchor", &LoadoutHubScreen::FigureAnchor);
    c.Field("ControlA", &LoadoutHubScreen::ControlA);
    c.Field("ControlB", &LoadoutHubScreen::ControlB);
    c.Field("GateHolder", &LoadoutHubScreen::GateHolder);
    c.Field("ControlC", &LoadoutHubScreen::ControlC);
    c.Field("HomeExtra", &LoadoutHubScreen::HomeExtra);
    c.Field("DetailPanel", &LoadoutHubScreen::DetailPanel);
    c.Field("DisplayPanel", &LoadoutHubScreen::DisplayPanel);
    c.Field("FigurePanel", &LoadoutHubScreen::FigurePanel);
    c.Field("ExtraPanel", &LoadoutHubScreen::ExtraPanel);
    c.Field("ItemPanel", &LoadoutHubScreen::ItemPanel);
    c.Field("EquipButton", &LoadoutHubScreen::EquipButton);
    c.Field("ItemShelf", &LoadoutHubScreen::ItemShelf);
    c.Field("FigureRow", &LoadoutHubScreen::FigureRow);
    c.Field("UiCamera", &LoadoutHubScreen::UiCamera);
    c.Field("ModelAnchor", &LoadoutHubScreen::ModelAnchor);
    c.Field("ModelCamera", &LoadoutHubScreen::ModelCamera);
    c.Field("CurrentPanel", &LoadoutHubScreen::CurrentPanel);
    c.Field("History", &LoadoutHubScreen::History);
    c.Field("CurrencyCounter", &LoadoutHubScreen::CurrencyCounter);
    c.Field("CurrencyCounterExtra", &LoadoutHubScreen::CurrencyCounterExtra);
    c.Field("StackOpen", &LoadoutHubScreen::StackOpen);
    c.Field("BackButton", &LoadoutHubScreen::BackButton);
    c.Field("CollectionPanel", &LoadoutHubScreen::CollectionPanel);
    c.Field("TrainingPanel", &LoadoutHubScreen::TrainingPanel);
    c.Field("CollectionTab", &LoadoutHubScreen::CollectionTab);
    c.Field("CatalogTab", &LoadoutHubScreen::CatalogTab);
    c.Field("TowerTab", &LoadoutHubScreen::TowerTab);
    c.Field("ItemsTab", &LoadoutHubScreen::ItemsTab);
    c.Field("ItemsPanel", &LoadoutHubScreen::ItemsPanel);
    c.Field("AccessoryBar", &LoadoutHubScreen::AccessoryBar);
    c.Field("EquipPanel", &LoadoutHubScreen::EquipPanel);
    c.Field("TeamStrip", &LoadoutHubScreen::TeamStrip);
    c.Field("TransitionCover", &LoadoutHubScreen::TransitionCover);
    c.Field("ViewRig", &LoadoutHubScreen::ViewRig);
    c.Field("CameraHolder", &LoadoutHubScreen::CameraHolder);
    c.Field("OverlayButton", &LoadoutHubScreen::OverlayButton);
    // A static method is registered by the same call as the instance methods.
    c.Method("get_Instance", &LoadoutHubScreen::get_Instance);
    c.Method("Awake", &LoadoutHubScreen::Awake);
    c.Method("OnDestroy", &LoadoutHubScreen::OnDestroy);
    c.Method("get_CurrentPanel", &LoadoutHubScreen::get_CurrentPanel);
    c.Method("get_StackOpen", &LoadoutHubScreen::get_StackOpen);
    c.Method("set_StackOpen", &LoadoutHubScreen::set_StackOpen);
    c.Method("ShowPanel", &LoadoutHubScreen::ShowPanel).Virtual();
}
