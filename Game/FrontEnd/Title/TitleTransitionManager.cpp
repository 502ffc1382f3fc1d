/*
 * Runs the title's menu: which panel is visible, where the back button leads, which language is
 * chosen, and when the intro starts. Awake claims the shared instance, collects the panels and
 * hides them; Start launches the intro if the static flag asks for it. Menu methods go through
 * ShowPanel, which leaves at most one panel visible, and then set the back button. A language step
 * applies the language, restarts a delayed asset unload and then notifies listeners. OnDestroy
 * undoes the subscriptions and clears the shared instance, and the registration at the end exposes
 * fields and methods to the script runtime by name.
 */
#include "Game/FrontEnd/Title/TitleTransitionManager.h"

#include <algorithm>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/FrontEnd/Title/TitleHost.h"
#include "Game/Platform/SocialBindingBridge.h"
#include "Game/Platform/WebViewController.h"
#include "Game/FrontEnd/Title/TitleMessages.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::FrontEnd
{
using ScriptRuntime::Ref;

namespace
{
// Set by the first manager to wake. A later one does not replace it while it is set.
ScriptRuntime::RunObject<TitleTransitionManager> s_TitleManagerInstance;

// Pairs a language's numeric code with the text key of its name.
struct LanguageName
{
    int32_t code;
    const char* key;
};
// The codes are the same numbers that the languages list holds and that are cast to GameLanguage,
// so 57 finds LANGUAGE_NAME_ES. A code missing here is still selectable but shows the fallback
// name.
constexpr LanguageName kLanguageNames[] = {
    {44, "LANGUAGE_NAME_EN"},  {57, "LANGUAGE_NAME_ES"},  {82, "LANGUAGE_NAME_FR"},
    {105, "LANGUAGE_NAME_IT"}, {109, "LANGUAGE_NAME_JA"}, {117, "LANGUAGE_NAME_KO"},
    {147, "LANGUAGE_NAME_PT"}, {154, "LANGUAGE_NAME_RU"}, {184, "LANGUAGE_NAME_TR"},
};
} // namespace

// Static, so it outlives a single manager until ResetStatics sets it back.
bool TitleTransitionManager::s_ExtraComponentAdded = false;

// Gives a null reference before the first Awake and again after a manager is destroyed, so callers
// have to check it.
Ref<TitleTransitionManager> TitleTransitionManager::get_Instance()
{
    return Ref<TitleTransitionManager>(s_TitleManagerInstance.Get());
}

void TitleTransitionManager::ResetStatics()
{
    // The interface's instance is dropped only if it is this manager, which leaves another
    // implementation in place. The comparison has to come before Clear, since afterwards the held
    // pointer is null and could not match.
    if (s_TitleManagerInstance.Get() != nullptr && ITitleTransitionManager::Instance() == s_TitleManagerInstance.Get())
        ITitleTransitionManager::SetInstance(nullptr);
    s_TitleManagerInstance.Clear();
    ITitleTransitionManager::SetShowTitleFlag(false);
    s_ExtraComponentAdded = false;
}

void TitleTransitionManager::ctor()
{
    // Both lists must exist before Awake, which adds to panels without a null check.
    languages = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    panels = ScriptRuntime::New<System::Collections::Generic::List<Ref<TitlePanel>>>();
    driftSpeed = 0.33f;
    driftTurnRate = 22.0f;
    driftInset = 3.0f;
    // -1 means that no offered language has been matched yet.
    languageIndex = -1;
    firstSignIn = true;
}

void TitleTransitionManager::Awake()
{
    // Only the first manager becomes the shared instance. A second one still sets up its own
    // panels and subscriptions below.
    if (s_TitleManagerInstance.Get() == nullptr)
    {
        s_TitleManagerInstance.Set(Ref<TitleTransitionManager>(this));
        ITitleTransitionManager::SetInstance(this);
    }
    // The other four are added unconditionally, so the list may contain null entries; the loops
    // over panels skip them.
    if (mainPanel != nullptr)
        panels->Add(mainPanel);
    panels->Add(optionsPanel);
    panels->Add(offlinePanel);
    panels->Add(extraPanel);
    panels->Add(languagePanel);
    HideAllPanels();
    SetBackButtonShown(false);
    // Stays -1 when the current language is not among those offered. RefreshLanguageLabel and
    // StepLanguage both cope with that value.
    languageIndex = IndexOfLanguage(static_cast<int32_t>(Game::Core::LocalizationService::Language()));
    if (videoBackdrop != nullptr)
        videoBackdrop->SetActive(false);
    // Each subscription made here is undone in OnDestroy.
    SubscribeVideoPlayer(true);
    SubscribeSignIn(true);
}

void TitleTransitionManager::Start()
{
    // The static flag is copied once. If it is set, the intro starts with a moving camera, unless
    // the host asks for a still one, and with sign-in enabled.
    IsShowingValue = ITitleTransitionManager::ShowTitleFlag();
    if (IsShowingValue)
        StartCoroutine(TitleIntro(!ITitleHost::Current().StillCamera(), true));
}

void TitleTransitionManager::OnDestroy()
{
    // Handlers are removed first, so that a player or bridge that outlives this manager does not
    // call into it.
    SubscribeVideoPlayer(false);
    SubscribeSignIn(false);
    // Killed before the pointer is dropped, because afterwards this manager has no way left to
    // stop the sequence.
    if (m_HintSequence)
        m_HintSequence->Kill();
    m_HintSequence.reset();
    // Any manager's end clears the instance, also one that never held it.
    if (ITitleTransitionManager::Instance() == s_TitleManagerInstance.Get())
        ITitleTransitionManager::SetInstance(nullptr);
    s_TitleManagerInstance.Clear();
    // Drops the subscribers too, so the events no longer keep them referenced.
    LanguageChanged.Clear();
    TitleFinished.Clear();
}

void TitleTransitionManager::ShowTitle(bool moveCamera, bool signIn)
{
    // Set before the coroutine starts, so the title counts as showing from this call on, whatever
    // the static flag says.
    IsShowingValue = true;
    StartCoroutine(TitleIntro(moveCamera, signIn));
}

void TitleTransitionManager::ShowPanel(Ref<TitlePanel> panel)
{
    // One pass both shows the wanted panel and hides the rest, comparing by identity. A null panel
    // matches nothing, so everything is hidden; that is what ShowMainPanel does when there is no
    // main panel.
    for (Ref<TitlePanel>& each : *panels)
        if (each != nullptr)
            each->SetActiveAll(each.Get() == panel.Get());
    // Moved only after the loop, which still compares against it.
    currentPanel = std::move(panel);
}

void TitleTransitionManager::HideAllPanels()
{
    // Leaves currentPanel as it is, so that field can name a panel that is now hidden.
    for (Ref<TitlePanel>& each : *panels)
        if (each != nullptr)
            each->SetActiveAll(false);
}

void TitleTransitionManager::SetBackButtonShown(bool shown)
{
    // The back button is optional; without one the panels still switch.
    if (backButton != nullptr)
        backButton->gameObject()->SetActive(shown);
}

void TitleTransitionManager::ShowBackButton(const std::string& operation)
{
    SetBackButtonShown(true);
    // The target is stored as a method name. The names passed in this code, ShowMainPanel and
    // ShowOptions, have to stay in step with the registrations at the end.
    if (backButton != nullptr)
        backButton->Item().clickMethod = operation;
}

void TitleTransitionManager::ShowMainPanel()
{
    ShowPanel(mainPanel);
    // This panel is the root of the menu, so there is nothing to go back to. The language, extra
    // and offline panels lead back to options, and options leads here.
    SetBackButtonShown(false);
}

void TitleTransitionManager::ShowOptions()
{
    ShowPanel(optionsPanel);
    ShowBackButton("ShowMainPanel");
}

void TitleTransitionManager::ShowExtraPanel()
{
    ShowPanel(extraPanel);
    ShowBackButton("ShowOptions");
}

void TitleTransitionManager::ShowLanguagePanel()
{
    // Refreshed before the panel appears, so the old text is not seen. The refresh also applies
    // the selected language, not just its label.
    RefreshLanguageLabel();
    ShowPanel(languagePanel);
    ShowBackButton("ShowOptions");
}

void TitleTransitionManager::ShowExtraObjects()
{
    // The source is disarmed only while it still points at this method; one that has been given
    // another method keeps it. Both the name and m_ClickMethod are cleared, so neither holds on to
    // the old target.
    if (watchedSource != nullptr && watchedSource->Item().clickMethod == kExtraObjectsMethod)
    {
        watchedSource->Item().clickMethod.clear();
        watchedSource->m_ClickMethod = nullptr;
    }
    // Only visibility changes here: the button keeps the method that ShowBackButton last gave it.
    SetBackButtonShown(true);
    for (const Ref<NuvroEngine::GameObject>& shown : {revealObjectA, revealObjectB})
        if (shown != nullptr)
            shown->SetActive(true);
}

void TitleTransitionManager::OnExternalViewClosed(Ref<System::String> text)
{
    // Texts other than the expected one are ignored, so an unrelated message cannot change the
    // flag.
    if (System::String::Utf8Of(text) == kExternalViewText)
        externalViewFlag = false;
}

void TitleTransitionManager::OnExternalViewOpened(Ref<System::String> text)
{
    if (System::String::Utf8Of(text) == kExternalViewText && !externalViewFlag)
        externalViewFlag = true;
}

void TitleTransitionManager::OpenWebPage()
{
    // Online, the page opens outside the menu and the visible panel stays. Offline, the offline
    // panel replaces it, with a way back to options.
    if (NuvroEngine::Application::internetReachability() != NuvroEngine::NetworkReachability::NotReachable)
    {
        NuvroEngine::Debug::Log(System::String::New(kWebPageLog));
        NuvroEngine::Application::OpenURL(System::String::New(kWebPageUrl));
        return;
    }
    ShowPanel(offlinePanel);
    ShowBackButton("ShowOptions");
}

void TitleTransitionManager::ShowWebViewA()
{
    // The view is searched for on each call, so no reference to it is kept. If none is found, an
    // error is logged and the menu is unchanged.
    if (Ref<Platform::WebViewController> view = NuvroEngine::Object::FindObjectOfType<Platform::WebViewController>(); view != nullptr)
        view->ShowFirstPage();
    else
        NuvroEngine::Debug::LogError(System::String::New(kNoWebViewText));
}

void TitleTransitionManager::ShowWebViewB()
{
    if (Ref<Platform::WebViewController> view = NuvroEngine::Object::FindObjectOfType<Platform::WebViewController>(); view != nullptr)
        view->ShowSecondPage();
    else
        NuvroEngine::Debug::LogError(System::String::New(kNoWebViewText));
}

void TitleTransitionManager::ShowGameCenter()
{
    // Does nothing where no bridge exists.
    if (Platform::SocialBindingBridge* bridge = Platform::SocialBindingBridge::Current())
        bridge->ShowGameCenter();
}

void TitleTransitionManager::SubscribeSignIn(bool subscribe)
{
    Platform::SocialBindingBridge* bridge = Platform::SocialBindingBridge::Current();
    if (bridge == nullptr)
        return;
    // Built afresh on each call, so removal relies on a delegate with the same object and method
    // matching the one added earlier.
    const ScriptRuntime::Delegate<void(bool)> handler(this, &TitleTransitionManager::OnGameCenterSignIn);
    if (subscribe)
        bridge->SignedIn.Add(handler);
    else
        bridge->SignedIn.Remove(handler);
}

void TitleTransitionManager::OnGameCenterSignIn(bool signedIn)
{
    // A failed sign-in does not use up the first one: results of false, true, true resubmit once,
    // on the second.
    if (!signedIn || !firstSignIn)
        return;
    firstSignIn = false;
    ITitleHost::Current().ResubmitAchievements();
}

void TitleTransitionManager::NextLanguage()
{
    StepLanguage(1);
}

void TitleTransitionManager::PreviousLanguage()
{
    StepLanguage(-1);
}

void TitleTransitionManager::StepLanguage(int32_t step)
{
    // With no language offered there is nothing to step to: the label keeps its text.
    const int32_t count = languages != nullptr ? languages->Count() : 0;
    if (count == 0)
        return;
    // Wraps at both ends. With three languages, 2 + 1 becomes 0 and 0 - 1 becomes 2. From the
    // unmatched -1, a step forward gives 0 and a step back gives -2, which becomes 2.
    languageIndex += step;
    if (languageIndex >= count)
        languageIndex = 0;
    else if (languageIndex < 0)
        languageIndex = count - 1;
    // Applied before the event and the message go out, so listeners that look up texts get the new
    // language. They are notified even when the refresh caught a script exception.
    RefreshLanguageLabel();
    // Stopping the pending routine restarts its wait, so quick steps through the list lead to one
    // unload after the last step instead of one for each. Stop and start must use the same name.
    StopCoroutine(System::String::New(kDelayedUnloadRoutine));
    StartCoroutine(System::String::New(kDelayedUnloadRoutine));
    LanguageChanged.Invoke();
    Ref<LanguageSelectedMessage> message = ScriptRuntime::New<LanguageSelectedMessage>();
    // The index is in range here, because the wrap above ran with a count of at least one.
    message->ctor((*languages)[languageIndex]);
    Game::Core::TypeKeyedRegistry::Instance()->TryInvoke<LanguageSelectedMessage>(message);
}

void TitleTransitionManager::RefreshLanguageLabel()
{
    if (languages == nullptr || languages->Count() == 0)
        return;
    try
    {
        // An unmatched index of -1 is read as 0, so the first offered language is used. The upper
        // end is not checked here; the index comes from the search in Awake or from the wrap.
        const int32_t code = (*languages)[std::max(0, languageIndex)];
        // Must precede the name lookup, which reads the text in the current language. Choosing 57
        // therefore shows the Spanish name for Spanish.
        Game::Core::LocalizationService::SetLanguage(static_cast<Game::Core::GameLanguage>(code));
        if (languageLabel != nullptr)
            languageLabel->set_text(System::String::New(LanguageDisplayName(code)));
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        // A language that fails to apply leaves the label as it was.
    }
}

std::string TitleTransitionManager::LanguageDisplayName(int32_t code)
{
    for (const LanguageName& name : kLanguageNames)
        if (name.code == code)
            return Game::Core::LocalizationService::GetText(name.key);
    return kFallbackLanguageName;
}

int32_t TitleTransitionManager::IndexOfLanguage(int32_t code) const
{
    // Returns the first match, so a duplicated code always resolves to its earliest position; a
    // missing list counts as an empty one.
    if (languages == nullptr)
        return -1;
    for (int32_t i = 0; i < languages->Count(); ++i)
        if ((*languages)[i] == code)
            return i;
    return -1;
}

ScriptRuntime::IEnumerator TitleTransitionManager::DelayedUnload()
{
    // The unload begins only after the wait, so a step that stops the routine during it also
    // cancels the unload.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kUnloadDelay);
    // Yielding the operation keeps the routine alive until the unload is done.
    co_yield NuvroEngine::Resources::UnloadUnusedAssets();
}
} // namespace Game::FrontEnd

namespace
{
// Reports the references held by the two events, which are not registered as fields below. The
// cast is unchecked, so this function may only be registered for this class.
void TraverseTitleTransitionManager(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* manager = static_cast<Game::FrontEnd::TitleTransitionManager*>(object);
    manager->LanguageChanged.VisitReferences(visitor);
    manager->TitleFinished.VisitReferences(visitor);
}
} // namespace

// Makes members reachable by string name, so renaming an entry also affects the code that refers
// to it by text, such as back button targets and routines started by name.
NUVRO_SCRIPT_CLASS(Game::FrontEnd::TitleTransitionManager, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "TitleTransitionManager")
{
    using Game::FrontEnd::TitleTransitionManager;
    c.Field("currentPanel", &TitleTransitionManager::currentPanel);
    c.Field("mainPanel", &TitleTransitionManager::mainPanel);
    c.Field("optionsPanel", &TitleTransitionManager::optionsPanel);
    c.Field("extraPanel", &TitleTransitionManager::extraPanel);
    c.Field("languagePanel", &TitleTransitionManager::languagePanel);
    c.Field("offlinePanel", &TitleTransitionManager::offlinePanel);
    c.Field("languageLabel", &TitleTransitionManager::languageLabel);
    c.Field("backButton", &TitleTransitionManager::backButton);
    c.Field("languages", &TitleTransitionManager::languages);
    c.Field("driftSpeed", &TitleTransitionManager::driftSpeed);
    c.Field("driftTurnRate", &TitleTransitionManager::driftTurnRate);
    c.Field("driftInset", &TitleTransitionManager::driftInset);
    c.Field("driftHeading", &TitleTransitionManager::driftHeading);
    c.Field("driftTarget", &TitleTransitionManager::driftTarget);
    c.Field("drifting", &TitleTransitionManager::drifting);
    c.Field("driftTransform", &TitleTransitionManager::driftTransform);
    c.Field("panels", &TitleTransitionManager::panels);
    c.Field("languageIndex", &TitleTransitionManager::languageIndex);
    c.Field("firstSignIn", &TitleTransitionManager::firstSignIn);
    c.Field("starting", &TitleTransitionManager::starting);
    // Marked private and not serialized, as are the video flags further down: these are run-time
    // state, not scene settings.
    c.Field("externalViewFlag", &TitleTransitionManager::externalViewFlag, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("IsShowingValue", &TitleTransitionManager::IsShowingValue);
    c.Field("gameUiObjects", &TitleTransitionManager::gameUiObjects);
    c.Field("revealObjectA", &TitleTransitionManager::revealObjectA);
    c.Field("revealObjectB", &TitleTransitionManager::revealObjectB);
    c.Field("titleMusic", &TitleTransitionManager::titleMusic);
    c.Field("titleSound", &TitleTransitionManager::titleSound);
    c.Field("playSound", &TitleTransitionManager::playSound);
    c.Field("titleVoices", &TitleTransitionManager::titleVoices);
    c.Field("watchedSource", &TitleTransitionManager::watchedSource);
    c.Field("savedCameraValue", &TitleTransitionManager::savedCameraValue);
    c.Field("videoPlayer", &TitleTransitionManager::videoPlayer);
    c.Field("subtitles", &TitleTransitionManager::subtitles);
    c.Field("skipHintObject", &TitleTransitionManager::skipHintObject);
    c.Field("skipButton", &TitleTransitionManager::skipButton);
    c.Field("skipHint", &TitleTransitionManager::skipHint);
    c.Field("firstVideoFile", &TitleTransitionManager::firstVideoFile);
    c.Field("secondVideoFile", &TitleTransitionManager::secondVideoFile);
    c.Field("firstSubtitles", &TitleTransitionManager::firstSubtitles);
    c.Field("secondSubtitles", &TitleTransitionManager::secondSubtitles);
    c.Field("videoBackdrop", &TitleTransitionManager::videoBackdrop);
    c.Field("videoFinished", &TitleTransitionManager::videoFinished, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("skipPressed", &TitleTransitionManager::skipPressed, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("hintShowing", &TitleTransitionManager::hintShowing, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Traverse(&TraverseTitleTransitionManager);
    c.Method("ctor", &TitleTransitionManager::ctor);
    c.Method("Awake", &TitleTransitionManager::Awake);
    c.Method("Start", &TitleTransitionManager::Start);
    c.Method("Update", &TitleTransitionManager::Update);
    c.Method("OnDestroy", &TitleTransitionManager::OnDestroy);
    c.Method("get_IsShowing", &TitleTransitionManager::get_IsShowing);
    c.Method("get_Instance", &TitleTransitionManager::get_Instance);
    // The script-side names get_ShowTitle and set_ShowTitle differ from the C++ members they are
    // bound to.
    c.Method("get_ShowTitle", &TitleTransitionManager::get_ShowTitleFlag);
    c.Method("set_ShowTitle", &TitleTransitionManager::set_ShowTitleFlag);
    // The cast spells out the two-flag signature, so the address is unambiguous even if the name
    // is overloaded.
    c.Method("ShowTitle", static_cast<void (TitleTransitionManager::*)(bool, bool)>(&TitleTransitionManager::ShowTitle));
    c.Method("ShowMainPanel", &TitleTransitionManager::ShowMainPanel);
    c.Method("ShowOptions", &TitleTransitionManager::ShowOptions);
    c.Method("ShowExtraPanel", &TitleTransitionManager::ShowExtraPanel);
    c.Method("ShowLanguagePanel", &TitleTransitionManager::ShowLanguagePanel);
    c.Method("OpenWebPage", &TitleTransitionManager::OpenWebPage);
    c.Method("ShowWebViewA", &TitleTransitionManager::ShowWebViewA);
    c.Method("ShowWebViewB", &TitleTransitionManager::ShowWebViewB);
    c.Method("ShowGameCenter", &TitleTransitionManager::ShowGameCenter);
    c.Method("OnGameCenterSignIn", &TitleTransitionManager::OnGameCenterSignIn);
    c.Method("NextLanguage", &TitleTransitionManager::NextLanguage);
    c.Method("PreviousLanguage", &TitleTransitionManager::PreviousLanguage);
    c.Method("RefreshLanguageLabel", &TitleTransitionManager::RefreshLanguageLabel);
    c.Method("HideAllPanels", &TitleTransitionManager::HideAllPanels);
    c.Method("DelayedUnload", &TitleTransitionManager::DelayedUnload);
    c.Method("PickDriftTarget", &TitleTransitionManager::PickDriftTarget);
    c.Method("TitleIntro", &TitleTransitionManager::TitleIntro);
    c.Method("StartPlaySequence", &TitleTransitionManager::StartPlaySequence);
    c.Method("ResetProgressSequence", &TitleTransitionManager::ResetProgressSequence);
    c.Method("StartPlay", &TitleTransitionManager::StartPlay);
    c.Method("ResetProgress", &TitleTransitionManager::ResetProgress);
    c.Method("OnCameraSettled", &TitleTransitionManager::OnCameraSettled);
    c.Method("SetGameUiVisible", &TitleTransitionManager::SetGameUiVisible);
    c.Method("SetHudWidgetsVisible", &TitleTransitionManager::SetHudWidgetsVisible);
    c.Method("ShowExtraObjects", &TitleTransitionManager::ShowExtraObjects);
    c.Method("OnExternalViewClosed", &TitleTransitionManager::OnExternalViewClosed);
    c.Method("OnExternalViewOpened", &TitleTransitionManager::OnExternalViewOpened);
    c.Method("IntroVideoSequence", &TitleTransitionManager::IntroVideoSequence);
    c.Method("PlayIntroVideos", &TitleTransitionManager::PlayIntroVideos);
    c.Method("OnVideoFinished", &TitleTransitionManager::OnVideoFinished);
    c.Method("OnVideoError", &TitleTransitionManager::OnVideoError);
}
