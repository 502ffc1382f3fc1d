/*
 * Switches a map sign between its text and icon looks, either on a caller's SetState or on the
 * clock's events through DayModeCheckRoutine. Both paths end in ShowVisuals, but the clock's path
 * leaves State alone, so the look applied last is the one seen. OnEnable subscribes to language
 * changes at once and leaves the clock subscription to the coroutine; OnDisable takes them out
 * again. The two Subscribed flags keep a handler from being added twice.
 */
#include "Game/Map/Objects/LocationBadge.h"

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
bool BadgePartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Switches the part's whole game object, children included; a part that is not assigned is
// skipped, so a badge can do without it.
void SetPartActive(NuvroEngine::Component* part, bool active)
{
    if (BadgePartExists(part))
        part->gameObject()->SetActive(active);
}

// Turns off drawing alone and leaves the game object's active flag as it is, unlike SetPartActive.
void SetRendererEnabled(const Ref<NuvroEngine::Renderer>& renderer, bool enabled)
{
    if (BadgePartExists(renderer.Get()))
        renderer->set_enabled(enabled);
}
} // namespace

void LocationBadge::ctor()
{
    TextKey = System::String::New("");
}

void LocationBadge::OnEnable()
{
    if (FollowsClock)
        StartCoroutine(System::String::New(kDayModeCheckRoutine));
    if (!SubscribedToLanguage)
        SubscribeLanguage();
}

void LocationBadge::SubscribeLanguage()
{
    SubscribedToLanguage = true;
    if (FrontEnd::ITitleTransitionManager* titles = FrontEnd::ITitleTransitionManager::Instance(); titles != nullptr)
        titles->AddLanguageChanged(FrontEnd::LanguageChangedHandler(this, &LocationBadge::RefreshText));
}

void LocationBadge::OnDisable()
{
    if (FollowsClock && SubscribedToClock && GameContext::Instance() != nullptr)
    {
        SubscribedToClock = false;
        if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
        {
            // Removal builds a new handler and relies on it matching the added one by object and
            // method, so both must name the same pair.
            hub->remove_ScreenEvent(GameEvents::Handler(Ref<LocationBadge>(this), &LocationBadge::StartDayModeCheck));
            hub->remove_StateEvent(GameEvents::Handler(Ref<LocationBadge>(this), &LocationBadge::StartDayModeCheck));
        }
    }
    if (SubscribedToLanguage)
    {
        SubscribedToLanguage = false;
        if (FrontEnd::ITitleTransitionManager* titles = FrontEnd::ITitleTransitionManager::Instance(); titles != nullptr)
            titles->RemoveLanguageChanged(FrontEnd::LanguageChangedHandler(this, &LocationBadge::RefreshText));
    }
}

void LocationBadge::SetState(int32_t state)
{
    // Stored before the range check, so a hiding state such as 0 or 5 is also remembered and
    // Reapply hides the root again.
    State = state;
    if (state < kClosedState || state > kLockedState)
    {
        if (BadgePartExists(Root.Get()))
            Root->SetActive(false);
        return;
    }
    // The root must be active before ShowVisuals, because RefreshText skips a label that is not
    // active in the hierarchy.
    if (BadgePartExists(Root.Get()))
        Root->SetActive(true);
    ShowVisuals(state);
}

void LocationBadge::ShowVisuals(int32_t state)
{
    // State 3, for example, gives false: the label goes off, the icon object on, the day-only
    // renderer off and the night-only one on.
    const bool text = state == kClosedState || state == kLockedState;
    SetPartActive(Label.Get(), text);
    SetPartActive(Icon.Get(), !text);
    SetRendererEnabled(DayOnlyIcon, state == kDayOnlyState);
    SetRendererEnabled(NightOnlyIcon, state == kNightOnlyState);
    if (text)
    {
        // Icon states leave the key alone, so going from 1 to 3 keeps the closed text's key.
        TextKey = System::String::New(state == kClosedState ? kClosedTextKey : kLockedTextKey);
        RefreshText();
    }
}

void LocationBadge::RefreshText()
{
    // A language change can arrive while the label is hidden; skipping it loses nothing, since the
    // next text state calls this again.
    if (TextKey == nullptr || TextKey->ToUtf8().empty() || !BadgePartExists(Label.Get()) || !Label->gameObject()->activeInHierarchy())
        return;
    Label->set_text(System::String::New(Core::LocalizationService::GetText(TextKey->ToUtf8())));
}

void LocationBadge::StartDayModeCheck()
{
    StartCoroutine(System::String::New(kDayModeCheckRoutine));
}

ScriptRuntime::IEnumerator LocationBadge::DayModeCheckRoutine()
{
    // Waiting for the end of the frame lets a SetState made right after enabling go first; the day
    // mode then covers its look.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // The routine runs again on each clock event, and the flag stops it from adding the handlers a
    // second time.
    if (FollowsClock && !SubscribedToClock)
    {
        SubscribedToClock = true;
        if (GameContext::Instance() != nullptr)
            if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
            {
                hub->add_ScreenEvent(GameEvents::Handler(Ref<LocationBadge>(this), &LocationBadge::StartDayModeCheck));
                hub->add_StateEvent(GameEvents::Handler(Ref<LocationBadge>(this), &LocationBadge::StartDayModeCheck));
            }
    }
    if (GameContext::Instance() == nullptr)
        co_return;
    const bool firstHalf = GameEvents::FirstHalfOfDay();
    // Mode 1 hides in the first half and mode 2 in the second; any other mode matches neither
    // branch and leaves the root as it was.
    if ((DayMode == kShownAtNight && firstHalf) || (DayMode == kShownByDay && !firstHalf))
    {
        if (BadgePartExists(Root.Get()))
            Root->SetActive(false);
    }
    else if (DayMode == kShownAtNight || DayMode == kShownByDay)
    {
        if (BadgePartExists(Root.Get()))
            Root->SetActive(true);
        // Called directly instead of SetState to keep the given state: a badge in state 4 with
        // mode 1 shows the day-only icon in the second half while State stays 4.
        ShowVisuals(DayMode == kShownAtNight ? kDayOnlyState : kNightOnlyState);
    }
}

ScriptRuntime::IEnumerator LocationBadge::SubscribeLanguageRoutine()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // Checked after the wait, because OnEnable may have subscribed in the meantime.
    if (!SubscribedToLanguage)
        SubscribeLanguage();
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::LocationBadge, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "LocationBadge")
{
    using Game::Map::LocationBadge;
    c.Method("ctor", &LocationBadge::ctor);
    c.Field("Label", &LocationBadge::Label);
    c.Field("Icon", &LocationBadge::Icon);
    c.Field("DayOnlyIcon", &LocationBadge::DayOnlyIcon);
    c.Field("NightOnlyIcon", &LocationBadge::NightOnlyIcon);
    c.Field("FollowsClock", &LocationBadge::FollowsClock);
    c.Field("DayMode", &LocationBadge::DayMode);
    c.Field("Root", &LocationBadge::Root);
    c.Field("SubscribedToClock", &LocationBadge::SubscribedToClock);
    c.Field("TextKey", &LocationBadge::TextKey);
    c.Field("SubscribedToLanguage", &LocationBadge::SubscribedToLanguage);
    c.Field("State", &LocationBadge::State);
    c.Method("OnEnable", &LocationBadge::OnEnable);
    c.Method("OnDisable", &LocationBadge::OnDisable);
    c.Method("SetState", &LocationBadge::SetState);
    c.Method("get_State", &LocationBadge::get_State);
    c.Method("set_State", &LocationBadge::set_State);
    c.Method("Reapply", &LocationBadge::Reapply);
    c.Method("RefreshText", &LocationBadge::RefreshText);
    c.Method("StartDayModeCheck", &LocationBadge::StartDayModeCheck);
    // This name must equal kDayModeCheckRoutine, since the coroutine is started by that string.
    c.Method("DayModeCheckRoutine", &LocationBadge::DayModeCheckRoutine);
    c.Method("SubscribeLanguageRoutine", &LocationBadge::SubscribeLanguageRoutine);
}
