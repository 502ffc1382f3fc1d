/*
 * Decides which variant of a map place is live and turns a tap into a walk and an arrival. Refresh
 * is the centre: start-up, mission events and the map's event hub lead to it, and it works out
 * afresh the current variant, its availability and the tap state. OnTap and OnArrived later act on
 * what it left behind. Start and EnableRoutine both wait for the end of the frame and then call
 * Initialise, which works once per enabling; OnDisable undoes it so that the next enabling
 * subscribes and refreshes again.
 */
#include "Game/Map/Objects/MapEntrance.h"

#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapPlayerProgress.h"
#include "Game/Map/TicketHuntController.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
bool EntrancePartExists(NuvroEngine::Object* object)
{
    // False for a destroyed object as well as for null, which a plain pointer comparison would not
    // tell apart from a living one.
    return NuvroEngine::Object::op_Implicit(object);
}
} // namespace

void MapEntranceVariant::ctor()
{
    Label = System::String::New("");
    // Zero cannot mean "none" here: Refresh and OnArrived treat ids from 0 upwards as real ones,
    // and Refresh compares with exactly -1 to find a variant without conditions.
    RequiredOwnedId = -1;
    ExcludedOwnedId = -1;
    EntryId = -1;
    SceneName = System::String::New("");
}

void MapEntrance::ctor()
{
    // Refresh reads the count without a null check, so the list has to exist from the beginning,
    // even if empty.
    Variants = ScriptRuntime::New<VariantList>();
}

void MapEntrance::Awake()
{
    // An entrance may lack a tap item; the later uses check for it first.
    TapItem = GetComponent<Sprite2DToolkit::UIItemComponent>();
}

void MapEntrance::OnEnable()
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    // The player data's events are followed from the moment of enabling, so a mission change can
    // cause a Refresh before Initialise has run. The hub's events wait for Initialise.
    player->add_MissionUpdated(Game::Figures::PlayerData::MissionUpdatedHandler(this, &MapEntrance::OnEntryEvent));
    player->add_MissionCompleted(Game::Figures::PlayerData::MissionCompletedHandler(this, &MapEntrance::OnEntryEvent));
    // Start runs once in a component's life, but an entrance can be enabled many times. This
    // routine brings later enablings to Initialise; on the first one both get there and the
    // Initialised flag turns the second away.
    StartCoroutine(System::String::New(kEnableRoutine));
}

void MapEntrance::OnDisable()
{
    // Taking the handlers out never makes the player data.
    if (Game::Figures::PlayerData::HasInstance())
    {
        Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        player->remove_MissionUpdated(Game::Figures::PlayerData::MissionUpdatedHandler(this, &MapEntrance::OnEntryEvent));
        player->remove_MissionCompleted(Game::Figures::PlayerData::MissionCompletedHandler(this, &MapEntrance::OnEntryEvent));
    }
    // Disabled before the end of its first frame, the entrance has no hub handlers yet and nothing
    // more to undo.
    if (!Initialised)
        return;
    // Cleared so that the next enabling runs Initialise in full; left set, the hub handlers
    // removed below would not come back.
    Initialised = false;
    if (GameContext::Instance() != nullptr)
        if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
        {
            hub->remove_ScreenEvent(GameEvents::Handler(Ref<MapEntrance>(this), &MapEntrance::Refresh));
            hub->remove_StateEvent(GameEvents::Handler(Ref<MapEntrance>(this), &MapEntrance::Refresh));
        }
}

void MapEntrance::OnDestroy()
{
    // The tap handler captures this object as a bare pointer, so it must be off the item before
    // the entrance is gone. The item itself may have been destroyed first.
    if (m_TapHandler != 0 && EntrancePartExists(TapItem.Get()))
        TapItem->Item().OnClick.Remove(m_TapHandler);
    m_TapHandler = 0;
}

ScriptRuntime::IEnumerator MapEntrance::Start()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // Hooked here and not in Initialise, which repeats on each enabling, so one tap does not run
    // OnTap several times. A handler number of 0 means that none is attached.
    if (EntrancePartExists(TapItem.Get()) && m_TapHandler == 0)
        m_TapHandler = TapItem->Item().OnClick.Add([this] { OnTap(); });
    Initialise();
}

ScriptRuntime::IEnumerator MapEntrance::EnableRoutine()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    Initialise();
}

void MapEntrance::Initialise()
{
    if (Initialised)
        return;
    // Inactive children are included because the badge is hidden just below and would otherwise be
    // missed when a later enabling searches again.
    Badge = GetComponentInChildren<LocationBadge>(true);
    if (EntrancePartExists(Badge.Get()))
        Badge->gameObject()->SetActive(false);
    Initialised = true;
    // Taps stay off until Refresh finds a current variant.
    if (EntrancePartExists(TapItem.Get()))
        TapItem->set_enabled(false);
    // Without a game context or hub no handlers are added, but the entrance still counts as
    // initialised and still refreshes once.
    if (GameContext::Instance() != nullptr)
        if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
        {
            hub->add_ScreenEvent(GameEvents::Handler(Ref<MapEntrance>(this), &MapEntrance::Refresh));
            hub->add_StateEvent(GameEvents::Handler(Ref<MapEntrance>(this), &MapEntrance::Refresh));
        }
    Refresh();
}

void MapEntrance::HideChildren()
{
    // Switches the direct children; deeper objects go inactive in the hierarchy with their
    // parents. A badge below the entrance goes too, until SetBadgeShown turns it on again.
    Ref<NuvroEngine::Transform> own = transform();
    for (int32_t i = 0; i < own->childCount(); ++i)
        own->GetChild(i)->gameObject()->SetActive(false);
}

void MapEntrance::SetBadgeShown(bool shown)
{
    if (EntrancePartExists(Badge.Get()))
        Badge->gameObject()->SetActive(shown);
}

void MapEntrance::Refresh()
{
    // The walk below relies on this being false whenever it reaches a new candidate. A variant
    // that is passed over leaves it false, and one that sets it to true and keeps it so is chosen,
    // so after the walk it is true exactly when there is a current variant.
    IsAvailable = false;
    // The outgoing variant's hidden object is shown again while the variant is still known. If the
    // same variant is chosen once more, the object is hidden again further down.
    if (CurrentVariant != nullptr && CurrentVariant->HideObjectWhileCurrent && EntrancePartExists(CurrentVariant->Object.Get()))
        CurrentVariant->Object->SetActive(true);
    CurrentVariant = nullptr;
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    // Challenge keeps its value from earlier refreshes, so this flag tells whether the present
    // walk met one.
    bool challengeSeen = false;
    for (int32_t i = 0; i < Variants->Count(); ++i)
    {
        const Ref<MapEntranceVariant>& variant = (*Variants)[i];
        if (variant == nullptr)
            continue;
        // The challenge of the variant after the chosen one is read before the walk
        // stops, so that one is kept.
        if (EntrancePartExists(variant->Challenge.Get()))
        {
            // A later challenge replaces an earlier one, even when the earlier variant was not
            // eligible. The field may therefore belong to another variant than the current one.
            Challenge = variant->Challenge;
            challengeSeen = true;
        }
        if (CurrentVariant != nullptr)
            break;
        // Owning the required record opens the variant, and the excluded record is tested
        // afterwards so that it can still close it. With 5 and 6 owned, a variant requiring 5 and
        // excluding 6 goes to true, back to false, and is passed over.
        if (variant->RequiredOwnedId >= 0 && player->FindOwned(variant->RequiredOwnedId) != nullptr)
            IsAvailable = true;
        if (variant->ExcludedOwnedId >= 0 && player->HasOwned(variant->ExcludedOwnedId))
        {
            IsAvailable = false;
            // The children are hidden even though the walk goes on and may choose a later variant.
            if (variant->HideChildrenWhenExcluded)
                HideChildren();
        }
        // Without conditions a variant is taken at once. One that names just an excluded id gets
        // true from neither test, so it is passed over whether or not that record is owned.
        if (variant->RequiredOwnedId == -1 && variant->ExcludedOwnedId == -1)
            IsAvailable = true;
        else if (!IsAvailable)
            continue;
        CurrentVariant = variant;
    }
    if (CurrentVariant == nullptr)
    {
        // CurrentVariant is already null here, so this call just switches the tap item off; its
        // object was shown again at the top.
        DisableTap();
        RemoveMarker();
    }
    else
    {
        EnableTap();
        if (CurrentVariant->HideObjectWhileCurrent && EntrancePartExists(CurrentVariant->Object.Get()))
            CurrentVariant->Object->SetActive(false);
    }
    if (challengeSeen)
    {
        Ref<GameContext> context = GameContext::Instance();
        if (EntrancePartExists(Challenge.Get()))
        {
            // A challenge counts as open unless a context exists and the clock disagrees. A time
            // of day of 1 in the second half blocks it with the day-only badge, 2 in the first
            // half with the night-only badge, and another value such as 0 does not block.
            bool blocked = false;
            int32_t badgeState = 0;
            if (context != nullptr)
            {
                const bool firstHalf = GameEvents::FirstHalfOfDay();
                if (Challenge->TimeOfDay == kFirstHalfChallenge && !firstHalf)
                    blocked = true, badgeState = LocationBadge::kDayOnlyState;
                else if (Challenge->TimeOfDay == kSecondHalfChallenge && firstHalf)
                    blocked = true, badgeState = LocationBadge::kNightOnlyState;
            }
            // Stored even without a badge, because OnArrived reads it to choose between scene and
            // tower. If the walk met no challenge the old value stays, which does no harm: the
            // current variant then has none either, and OnArrived tests that first.
            BlockedByTime = blocked;
            if (EntrancePartExists(Badge.Get()))
            {
                if (blocked)
                {
                    // A closed challenge stands still while the badge gives the reason; an open
                    // one goes back to its idle motion and loses the badge.
                    FreezeIdle();
                    SetBadgeShown(true);
                    Badge->SetState(badgeState);
                }
                else
                {
                    PlayIdle();
                    SetBadgeShown(false);
                }
            }
        }
        else
            FreezeIdle();
    }
    RemoveMarker();
    RaiseAvailabilityChanged();
    // The block above may have acted on the challenge of the variant after the chosen one. A
    // chosen variant without its own challenge must not show that badge or stay frozen, so both
    // are put right here.
    if (CurrentVariant != nullptr && !EntrancePartExists(CurrentVariant->Challenge.Get()))
    {
        SetBadgeShown(false);
        PlayIdle();
    }
    // Raised last, so listeners find tap state, badge and animation settled. The variant passed is
    // null when none is current.
    m_StateChanged.Invoke(IsAvailable, CurrentVariant);
}

void MapEntrance::RaiseAvailabilityChanged()
{
    if (EntrancePartExists(Badge.Get()))
    {
        // With a badge, the value sent tells whether its text is hidden and is not IsAvailable: a
        // badge showing with its label active sends false. Without a label the badge counts as
        // showing no text.
        const bool textShown = Badge->gameObject()->activeSelf() && EntrancePartExists(Badge->Label.Get()) && Badge->Label->gameObject()->activeSelf();
        m_AvailabilityChanged.Invoke(!textShown);
    }
    else
        m_AvailabilityChanged.Invoke(IsAvailable);
}

void MapEntrance::RemoveMarker()
{
    if (Ref<Game::FrontEnd::MenuPanel> marker = GetComponent<Game::FrontEnd::MenuPanel>(); EntrancePartExists(marker.Get()))
        NuvroEngine::Object::Destroy(marker.Get());
}

void MapEntrance::EnableTap()
{
    if (EntrancePartExists(TapItem.Get()))
        TapItem->set_enabled(true);
}

void MapEntrance::DisableTap()
{
    if (EntrancePartExists(TapItem.Get()))
        TapItem->set_enabled(false);
    // Matters to callers that switch taps off while a variant is current: the object it hides is
    // shown again.
    if (CurrentVariant != nullptr && CurrentVariant->HideObjectWhileCurrent && EntrancePartExists(CurrentVariant->Object.Get()))
        CurrentVariant->Object->SetActive(true);
}

Ref<NuvroEngine::Animator> MapEntrance::get_Animator()
{
    // Searched for on first use and again once the cached animator is destroyed; an entrance
    // without one gives null, which the callers test for.
    if (!EntrancePartExists(Animator.Get()))
        Animator = GetComponent<NuvroEngine::Animator>();
    return EntrancePartExists(Animator.Get()) ? Animator : nullptr;
}

void MapEntrance::set_Animator(Ref<NuvroEngine::Animator> animator)
{
    // Null is ignored, so a caller cannot clear an animator that was found or set before.
    if (animator != nullptr)
        Animator = std::move(animator);
}

void MapEntrance::PlayIdle()
{
    if (Ref<NuvroEngine::Animator> animator = get_Animator(); animator != nullptr)
    {
        // Layer 0 at time 0: the idle motion restarts from its beginning on each call.
        animator->Play(System::String::New(kIdleState), 0, 0.0f);
        animator->set_enabled(true);
    }
}

void MapEntrance::FreezeIdle()
{
    if (Ref<NuvroEngine::Animator> animator = get_Animator(); animator != nullptr)
    {
        animator->Play(System::String::New(kIdleState), 0, 0.0f);
        animator->set_enabled(false);
        // A disabled animator writes no more values, so a scale left over from a running animation
        // would stay. It is set back to one by hand.
        animator->transform()->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    }
}

void MapEntrance::PlayTap()
{
    Ref<NuvroEngine::Animator> animator = get_Animator();
    if (animator == nullptr)
    {
        NuvroEngine::Debug::Log(System::String::New(kNoAnimatorLog));
        // Leaves before the sound too, so an entrance without an animator gives no tap feedback
        // beyond the log.
        return;
    }
    // The animation does not depend on the sound player, which may be absent.
    animator->Play(System::String::New(kTapState));
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = kTapSound;
        request.volume = 1.0f;
        sounds->Play(request);
    }
}

void MapEntrance::OnTap()
{
    NuvroEngine::Debug::Log(System::String::New(kTapLog));
    Ref<GameContext> context = GameContext::Instance();
    // The context is tested before its parts are read. A tap is dropped when there is nowhere to
    // lead, when the path finder takes no input, during a ticket hunt or while the camera shows
    // the overview.
    if (CurrentVariant == nullptr || context == nullptr || !EntrancePartExists(context->PathFinder.Get()) || !context->PathFinder->AcceptsInput() ||
        TicketHuntController::IsHuntRunning() || (EntrancePartExists(context->TouchCamera.Get()) && context->TouchCamera->get_IsOverview()))
        return;
    // The node nearest to the entrance is looked up on the first accepted tap and kept; a node set
    // beforehand is used as it is.
    if (!EntrancePartExists(Node.Get()))
        Node = context->FindNearestNode(false, transform()->position());
    PlayTap();
    // An avatar already on the node has no way to walk, so the arrival is run directly.
    if (EntrancePartExists(Node.Get()) && context->PathFinder->AvatarNode().Get() == Node.Get())
    {
        OnArrived();
        return;
    }
    // The walk calls OnArrived when it ends. The variant is not passed along, so the one current
    // at arrival counts, not the one current at the tap. Without a node no walk begins.
    if (EntrancePartExists(Node.Get()))
        context->PathFinder->WalkTo(Node, MapPathfinderBase::ArrivalAction(Ref<MapEntrance>(this), &MapEntrance::OnArrived));
    if (EntrancePartExists(context->TouchCamera.Get()))
        context->TouchCamera->ShowCloseView(true);
}

bool MapEntrance::LeaveMap(bool withScene)
{
    Ref<GameContext> context = GameContext::Instance();
    // Refuses a second departure: once the context is leaving, callers get false and must not load
    // a scene.
    if (context == nullptr || context->IsLeaving())
        return false;
    // A departure for a variant's scene lets the context save the avatar's place. The tower
    // departure writes just the position text under the avatar key, for which the path finder has
    // to exist.
    if (withScene)
        context->SaveAvatarPlace();
    else
        Game::Figures::SaveSystem::SetString(GameContext::kAvatarPositionKey, context->PathFinder->transform()->position().ToString()->ToUtf8());
    GameEvents::SaveClock(true);
    if (MapPlayerProgress* progress = MapPlayerProgress::Installed(); progress != nullptr)
        progress->AdvanceTimeOfDay(GameContext::kMapTimeOnLeaving);
    // Comes after the saving, so whatever reacts to the departure finds place and clock already
    // stored.
    context->RaiseLeaving();
    return true;
}

void MapEntrance::OnArrived()
{
    Ref<GameContext> context = GameContext::Instance();
    if (context != nullptr && EntrancePartExists(context->PathFinder.Get()))
        context->PathFinder->StopWalk(true, true);
    // Refresh replaces CurrentVariant and can be set off by a mission event, so a local reference
    // keeps the rest of the arrival on one variant.
    Ref<MapEntranceVariant> variant = CurrentVariant;
    if (variant == nullptr)
        return;
    // An id of 0 is a real entry; negative means none. An entry unknown to the player data changes
    // no progress, but the children are hidden all the same if the variant asks for it.
    if (variant->EntryId >= 0)
    {
        Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        if (player->FindEntry(variant->EntryId) != nullptr)
        {
            player->CompleteEntry(variant->EntryId, true);
            player->SetEntryCompleted(variant->EntryId, false);
            if (MapPlayerProgress* progress = MapPlayerProgress::Installed(); progress != nullptr)
                progress->BuildProfileRecord();
        }
        if (variant->HideChildrenWhenExcluded)
            HideChildren();
    }
    // Progress above counts even without a context; going somewhere needs one.
    if (context == nullptr)
        return;
    // A challenge closed at this time is treated as if the variant had none, so its scene or
    // conversation is used instead.
    if (!EntrancePartExists(variant->Challenge.Get()) || BlockedByTime)
    {
        const std::string scene = System::String::Utf8Of(variant->SceneName);
        if (scene.empty())
        {
            // No scene name means staying on the map: the conversation is played if there is one,
            // and LeaveMap is not called.
            if (EntrancePartExists(variant->Conversation.Get()))
                context->PlayConversation(variant->Conversation, 0.0f);
        }
        else if (LeaveMap(true))
            Game::FrontEnd::SceneLoader::LoadScene(scene, true);
        return;
    }
    // The team is counted before LeaveMap, so a player with too few figures stays and nothing is
    // saved or marked as leaving.
    if (Game::Figures::PlayerData::Instance()->get_CollectionA()->Count() < kChallengeTeamSize)
    {
        // Anything but an object at the path is no conversation.
        if (Ref<NuvroEngine::Object> talk = NuvroEngine::Resources::Load(System::String::New(kTooFewFiguresConversation)); EntrancePartExists(talk.Get()))
            context->PlayConversation(talk, 0.0f);
        return;
    }
    if (!LeaveMap(false))
        return;
    // Taken from the variant and not from the Challenge field, which may hold the next variant's.
    // It is set before the load is requested, so the location is in place when the tower screen
    // comes up.
    Game::Tower::TowerScreen::SetEntryLocation(variant->Challenge);
    Game::FrontEnd::SceneLoader::LoadScene(Game::Tower::TowerScreen::kSceneName, true);
}
} // namespace Game::Map

namespace
{
// Reports the references held by the handlers of the two events. The events are not registered as
// fields below, so the registration alone would not cover them.
void TraverseMapEntrance(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* entrance = static_cast<Game::Map::MapEntrance*>(object);
    entrance->m_StateChanged.VisitReferences(visitor);
    entrance->m_AvailabilityChanged.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Map::MapEntranceVariant, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapEntranceVariant")
{
    using Game::Map::MapEntranceVariant;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Method("ctor", &MapEntranceVariant::ctor);
    c.Field("Label", &MapEntranceVariant::Label);
    c.Field("RequiredOwnedId", &MapEntranceVariant::RequiredOwnedId);
    c.Field("ExcludedOwnedId", &MapEntranceVariant::ExcludedOwnedId);
    c.Field("EntryId", &MapEntranceVariant::EntryId);
    c.Field("Conversation", &MapEntranceVariant::Conversation);
    c.Field("Challenge", &MapEntranceVariant::Challenge);
    c.Field("HideChildrenWhenExcluded", &MapEntranceVariant::HideChildrenWhenExcluded);
    c.Field("HideObjectWhileCurrent", &MapEntranceVariant::HideObjectWhileCurrent);
    c.Field("Object", &MapEntranceVariant::Object);
    c.Field("SceneName", &MapEntranceVariant::SceneName);
}

NUVRO_SCRIPT_CLASS(Game::Map::MapEntrance, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapEntrance")
{
    using Game::Map::MapEntrance;
    c.Traverse(&TraverseMapEntrance);
    c.Method("ctor", &MapEntrance::ctor);
    c.Field("Variants", &MapEntrance::Variants);
    c.Field("TapItem", &MapEntrance::TapItem);
    c.Field("CurrentVariant", &MapEntrance::CurrentVariant);
    c.Field("Node", &MapEntrance::Node);
    c.Field("Badge", &MapEntrance::Badge);
    c.Field("Challenge", &MapEntrance::Challenge);
    c.Field("BlockedByTime", &MapEntrance::BlockedByTime);
    c.Field("Initialised", &MapEntrance::Initialised);
    c.Field("Animator", &MapEntrance::Animator);
    c.Field("IsAvailable", &MapEntrance::IsAvailable);
    c.Method("Awake", &MapEntrance::Awake);
    c.Method("OnEnable", &MapEntrance::OnEnable);
    c.Method("OnDisable", &MapEntrance::OnDisable);
    c.Method("OnDestroy", &MapEntrance::OnDestroy);
    c.Method("Start", &MapEntrance::Start);
    // OnEnable starts this coroutine by name, so the text here must stay equal to kEnableRoutine.
    c.Method("EnableRoutine", &MapEntrance::EnableRoutine);
    c.Method("Initialise", &MapEntrance::Initialise);
    c.Method("Refresh", &MapEntrance::Refresh);
    c.Method("RaiseAvailabilityChanged", &MapEntrance::RaiseAvailabilityChanged);
    c.Method("EnableTap", &MapEntrance::EnableTap);
    c.Method("DisableTap", &MapEntrance::DisableTap);
    c.Method("RemoveMarker", &MapEntrance::RemoveMarker);
    c.Method("PlayIdle", &MapEntrance::PlayIdle);
    c.Method("FreezeIdle", &MapEntrance::FreezeIdle);
    c.Method("PlayTap", &MapEntrance::PlayTap);
    c.Method("OnTap", &MapEntrance::OnTap);
    c.Method("OnArrived", &MapEntrance::OnArrived);
    c.Method("get_Animator", &MapEntrance::get_Animator);
    c.Method("set_Animator", &MapEntrance::set_Animator);
    c.Method("get_IsAvailable", &MapEntrance::get_IsAvailable);
    c.Method("set_IsAvailable", &MapEntrance::set_IsAvailable);
}
