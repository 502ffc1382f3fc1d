/*
 * Runs the hub's timed steps as coroutines that poll animators and the hub display between frames.
 * ShowNewItem drives the panels through their animator states, and its texts come from
 * ItemDescription and the key-or-fallback helper. The two delayed coroutines and StartSequence
 * share the callbacks: the first belongs to the refresh and the first half of the day, the second
 * to the rebuild and the other half. Apart from these, OnEnable and OnDisable tie RefreshCards to
 * the scroll area by a stored handler number. Scene parts may be missing, and the steps that need
 * them are then skipped.
 */
#include "Game/Missions/MapHub/MapHubSequences.h"

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/MapHubDisplay.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Map/GameEvents.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Missions/ScreenParts.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions
{
using Game::Core::IMapHubDisplay;
using Game::Map::GameEvents;
using ScriptRuntime::Ref;
using ScreenParts::IsEmptyText;
using ScreenParts::LocalizedText;
using ScreenParts::ShowPart;
using ScreenParts::WriteText;

namespace
{
// Looks at layer 0 only; a missing animator counts as not being in the state.
bool InState(const Ref<NuvroEngine::Animator>& animator, const char* state)
{
    return animator != nullptr && animator->GetCurrentAnimatorStateInfo(0).IsName(System::String::New(state));
}

// The last argument is the normalised start time, so the state begins at its start.
void Play(const Ref<NuvroEngine::Animator>& animator, const char* state)
{
    if (animator != nullptr)
        animator->Play(System::String::New(state), 0, 0.0f);
}

// A non-empty key wins; the plain text is used only when there is no key.
std::string ItemText(const Ref<System::String>& key, const Ref<System::String>& fallback)
{
    return !IsEmptyText(key) ? LocalizedText(key) : System::String::Utf8Of(fallback);
}
} // namespace

void MapHubSequences::ctor()
{
    // Both lists exist from construction on, so RefreshCards and ShowNewItem use them without a
    // null check.
    cards = ScriptRuntime::New<CardList>();
    shownItems = ScriptRuntime::New<ItemList>();
}

void MapHubSequences::OnEnable()
{
    // Zero means no subscription, so enabling twice adds no second handler.
    if (missionScroll != nullptr && m_ScrollHandler == 0)
        m_ScrollHandler = missionScroll->Area().OnScroll.Add([this](Sprite2D::ScrollArea&) { RefreshCards(); });
}

void MapHubSequences::OnDisable()
{
    if (missionScroll != nullptr && m_ScrollHandler != 0)
        missionScroll->Area().OnScroll.Remove(m_ScrollHandler);
    // Cleared so that the next OnEnable subscribes again.
    m_ScrollHandler = 0;
}

void MapHubSequences::RefreshCards()
{
    // Entries that are null or whose object has been destroyed are skipped, so the list may hold
    // cards that are gone.
    for (int32_t i = 0; i < cards->Count(); ++i)
        if (const Ref<MissionCard>& card = (*cards)[i]; NuvroEngine::Object::op_Implicit(card.Get()))
            card->gameObject()->SendMessage(System::String::New(kCardRefreshMessage), nullptr, NuvroEngine::SendMessageOptions::DontRequireReceiver);
}

bool MapHubSequences::InfoIdle() const
{
    for (const char* state : kInfoIdleStates)
        if (InState(infoAnimator, state))
            return true;
    return false;
}

std::string MapHubSequences::ItemDescription(const UnlockItemRecord& item)
{
    const std::string description = ItemText(item.descriptionKey, item.description);
    // Without a link the text is returned untouched, and a placeholder in it stays visible.
    if (!item.hasLinkedRecord)
        return description;
    const Ref<MissionList> list = MissionListServices::InstalledList();
    const Ref<UnlockItemRecord> linked = list.Get() != nullptr ? list->FindUnlockItem(item.linkId) : nullptr;
    std::string name;
    // A missing record leaves the name empty, so "Guards {0}." becomes "Guards .".
    if (linked.Get() != nullptr)
        name = ItemText(linked->nameKey, linked->name);
    else
        NuvroEngine::Debug::LogWarning(System::String::New(kMissingLinkLog + ItemText(item.nameKey, item.name) + " " + std::to_string(item.id)));
    std::string formatted = description;
    const std::string placeholder = kNamePlaceholder;
    // The search goes on behind the inserted name, so a name that contains the placeholder is not
    // expanded again and the loop ends.
    for (size_t at = formatted.find(placeholder); at != std::string::npos; at = formatted.find(placeholder, at + name.size()))
        formatted.replace(at, placeholder.size(), name);
    return formatted;
}

// Everything up to the first wait runs as soon as the coroutine starts. From there busy stays true
// until the info texts are written.
ScriptRuntime::IEnumerator MapHubSequences::ShowNewItem(Ref<UnlockItemRecord> item, bool pause)
{
    shownItems->Add(item);
    Game::Core::PlayOneShotEffect(kRevealSound);
    Play(hubAnimator, kHubRevealState);
    ShowPart(itemPanel, true);
    Play(itemPanelAnimator, kPanelOpenState);
    ShowPart(itemBackdrop, false);
    if (itemSprite != nullptr)
        itemSprite->Sprite().SetSprite(kRevealSprite);
    busy = true;
    if (pause)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(1.0f);
    // Asks the display once a frame and goes on in the same frame in which it answers that it is
    // free.
    while (IMapHubDisplay::Current().IsDisplayBusy())
        co_yield nullptr;
    Game::Core::PlayOneShotEffect(kShowSound);
    if (const Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr && hub->get_IsMissionPanelOpen())
        hub->CloseMissionPanel();
    Play(itemPanelAnimator, kPanelShowState);
    // Gives the animators one frame before their states are read below.
    co_yield nullptr;
    if (InState(bannerAnimator, GameEvents::kBannerShownState))
        Play(bannerAnimator, kBannerHideState);
    // The opening state is played only from an idle state; an info panel in another state goes
    // straight to the shown state.
    if (InfoIdle())
    {
        Play(infoAnimator, kInfoOpenState);
        // Leaving the opening state also ends the wait, as does reaching 0.9 of its length.
        while (InState(infoAnimator, kInfoOpenState) && infoAnimator->GetCurrentAnimatorStateInfo(0).normalizedTime() < kInfoOpenUntil)
            co_yield nullptr;
    }
    // A null item still goes through the whole reveal, with the texts left as they were.
    if (item.Get() != nullptr)
    {
        WriteText(infoTitle, ItemText(item->nameKey, item->name));
        WriteText(infoDescription, ItemDescription(*item));
    }
    busy = false;
    ShowPart(infoPanel, true);
    Play(infoAnimator, kInfoShownState);
    IMapHubDisplay::Current().ResetDistrictWidget();
}

ScriptRuntime::IEnumerator MapHubSequences::DelayedRefresh()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kRefreshDelay);
    IMapHubDisplay::Current().RefreshItems(true);
    // Comes after the refresh, so handlers meet items that have been asked to refresh already.
    firstCallback.Invoke();
}

ScriptRuntime::IEnumerator MapHubSequences::DelayedRebuild()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kRefreshDelay);
    IMapHubDisplay::Current().RebuildItemObjects(false);
    secondCallback.Invoke();
}

ScriptRuntime::IEnumerator MapHubSequences::StartSequence()
{
    // Asking for the instance is what creates the tracker, so the call matters beyond its log
    // line.
    if (MissionTracker::Instance() != nullptr)
        NuvroEngine::Debug::Log(System::String::New(kTrackerReadyLog));
    if (GameEvents::FirstHalfOfDay())
        firstCallback.Invoke();
    else
        secondCallback.Invoke();
    // A title transition running at the start holds the refresh until it has finished.
    if (Game::FrontEnd::ITitleTransitionManager* titles = Game::FrontEnd::ITitleTransitionManager::Instance(); titles != nullptr && titles->IsTransitioning())
    {
        // The manager is fetched anew each frame, so one that goes away during the wait ends it
        // instead of being used.
        while ((titles = Game::FrontEnd::ITitleTransitionManager::Instance()) != nullptr && titles->IsTransitioning())
            co_yield nullptr;
    }
    else
    {
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    }
    IMapHubDisplay::Current().RefreshHub(true);
    IMapHubDisplay::Current().RefreshItems(true);
}
} // namespace Game::Missions

namespace
{
// The callbacks are not registered as fields below, so the references they hold reach the visitor
// through this function.
void TraverseMapHubSequences(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* sequences = static_cast<Game::Missions::MapHubSequences*>(object);
    sequences->firstCallback.VisitReferences(visitor);
    sequences->secondCallback.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Missions::MapHubSequences, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "MapHubSequences")
{
    using Game::Missions::MapHubSequences;
    c.Field("hubAnimator", &MapHubSequences::hubAnimator);
    c.Field("itemPanel", &MapHubSequences::itemPanel);
    c.Field("itemPanelAnimator", &MapHubSequences::itemPanelAnimator);
    c.Field("itemBackdrop", &MapHubSequences::itemBackdrop);
    c.Field("itemSprite", &MapHubSequences::itemSprite);
    c.Field("bannerAnimator", &MapHubSequences::bannerAnimator);
    c.Field("infoPanel", &MapHubSequences::infoPanel);
    c.Field("infoAnimator", &MapHubSequences::infoAnimator);
    c.Field("infoTitle", &MapHubSequences::infoTitle);
    c.Field("infoDescription", &MapHubSequences::infoDescription);
    c.Field("missionScroll", &MapHubSequences::missionScroll);
    c.Field("cards", &MapHubSequences::cards);
    c.Field("shownItems", &MapHubSequences::shownItems);
    // The flags keep this run-time state out of the serialized data.
    c.Field("busy", &MapHubSequences::busy, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Traverse(&TraverseMapHubSequences);
    c.Method("ctor", &MapHubSequences::ctor);
    c.Method("OnEnable", &MapHubSequences::OnEnable);
    c.Method("OnDisable", &MapHubSequences::OnDisable);
    c.Method("ShowNewItem", &MapHubSequences::ShowNewItem);
    c.Method("DelayedRefresh", &MapHubSequences::DelayedRefresh);
    c.Method("DelayedRebuild", &MapHubSequences::DelayedRebuild);
    c.Method("StartSequence", &MapHubSequences::StartSequence);
    c.Method("RefreshCards", &MapHubSequences::RefreshCards);
}
