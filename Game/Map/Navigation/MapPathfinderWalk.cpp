// The avatar's walk: route steps, arrival actions, free walking in a direction, stopping
// on an edge, placing on a node and leaving for another scene.

#include <cmath>
#include <limits>

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapPlayerProgress.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Map/MapLocation.h"
#include "Game/Map/TicketHuntController.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
// The sound group a node names (the effects group for another name).
Game::Core::SoundGroup GroupNamed(const std::string& name)
{
    if (name == "Music")
        return Game::Core::SoundGroup::MusicGroup;
    if (name == "Voice")
        return Game::Core::SoundGroup::VoiceGroup;
    return Game::Core::SoundGroup::EffectsGroup;
}

// Puts the value in place of the first marker found. A text without the marker comes back
// unchanged, and a second copy of the marker would stay, so callers nest one call for each marker.
std::string Replace(std::string text, const std::string& marker, const std::string& value)
{
    const size_t at = text.find(marker);
    if (at != std::string::npos)
        text.replace(at, marker.size(), value);
    return text;
}
} // namespace

Vector3 MapPathfinder::AvatarPosition()
{
    return transform()->position();
}

// Without a camera follow the last zoom aimed at stands in for the size, so the zoom sums in
// MoveToNextStep and OnArrived work with or without a camera.
float MapPathfinder::FollowSize() const
{
    return Follow != nullptr ? Follow->get_TargetZoom() : ZoomTo;
}

void MapPathfinder::SetFollowSize(float size)
{
    if (Follow != nullptr)
        Follow->set_TargetZoom(size);
}

// Writes the flip only when it changes. The walk animations use one side view for both directions:
// unflipped for a smaller x, flipped for a larger one.
void MapPathfinder::SetFlipped(bool flipped)
{
    if (AvatarVisual != nullptr && AvatarVisual->FlipX() != flipped)
        AvatarVisual->set_FlipX(flipped);
}

void MapPathfinder::PlayIdleAnimation()
{
    if (AvatarVisual != nullptr)
        AvatarVisual->Play(kIdleAnimation);
}

// Judged by the name of the animation being played, not by MoveTween, so it can differ from
// whether a step is running.
bool MapPathfinder::IsWalking()
{
    if (AvatarVisual == nullptr || AvatarVisual->CurrentEntry() == nullptr)
        return false;
    return AvatarVisual->CurrentEntry()->Name.find(kWalkAnimationPart) != std::string::npos;
}

// Makes a node that is not part of the map's own graph. It starts unvisited at infinite path
// distance, the state of a node no search has reached. The caller links it and adds it to Nodes,
// or destroys it.
MapPathfinder::NodeRef MapPathfinder::NewTemporaryNode(const char* name, Vector3 position)
{
    Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
    object->transform()->set_position(position);
    NodeRef node = object->AddComponent<MapNode>();
    node->IsTemporary = true;
    node->PathDistance = std::numeric_limits<float>::infinity();
    node->Visited = false;
    return node;
}

// Takes a node out of the graph: first the links that lead to it, then its entry in Nodes. With
// destroy false the object lives on for a list that still holds it, as TargetNodes may.
void MapPathfinder::DiscardNode(const NodeRef& node, bool destroy)
{
    // Each neighbour unlinks the node; the copy keeps the walk safe from those changes.
    std::vector<NodeRef> neighbours(node->Neighbours->begin(), node->Neighbours->end());
    for (const NodeRef& neighbour : neighbours)
        if (neighbour != nullptr)
            neighbour->RemoveNeighbour(node);
    Nodes->Remove(node);
    if (destroy)
        NuvroEngine::Object::Destroy(node->gameObject().Get());
}

// Only appends to the route. Nothing moves until MoveToNextStep takes the step.
void MapPathfinder::QueueStep(NodeRef node)
{
    Route->Add(MapPathStep::For(std::move(node)));
}

// Stores the avatar's own position, not that of its node, together with the active scene's name,
// so that a stop on an edge can be saved too.
void MapPathfinder::SavePosition()
{
    Game::Figures::SaveSystem::SetString(kPositionKey, AvatarPosition().ToString()->ToUtf8());
    Game::Figures::SaveSystem::SetString(kSceneKey, NuvroEngine::SceneManagement::SceneManager::GetActiveScene().name()->ToUtf8());
}

// Walks to a node and keeps one callback for the arrival; a second call replaces the first one's
// target and callback. A null node is logged and leaves an earlier wait as it was.
bool MapPathfinder::GoToNode(NodeRef node, ArrivalAction onArrived)
{
    if (node == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(kNoNodeError));
        return false;
    }
    // Set before the path is known. If FindPath finds none, the wait stays on until Update sees
    // that the target is not on the route and drops it.
    WaitingForArrival = true;
    ArrivalCallback = onArrived;
    ArrivalTarget = node;
    return FindPath(node);
}

// Takes the first step off the route and starts the tween towards its node. CurrentNode is the
// node being walked to from here on, not the one last reached, and PreviousNode is the one behind
// the avatar. Returns false while a step is running, so a caller that wants to turn must clear
// MoveTween first.
bool MapPathfinder::MoveToNextStep()
{
    if (MoveTween != nullptr || Route->Count() == 0)
        return false;
    NodeRef next = (*Route)[0] != nullptr ? (*Route)[0]->Node : nullptr;
    // The step is used up even if it turns out to hold no node.
    Route->RemoveAt(0);
    if (next == nullptr)
        return false;
    NodeRef left = CurrentNode;
    // A temporary node lasts only while the avatar stands on it. Before it goes, PreviousNode must
    // be set to a node that stays, or turning back would have nothing to aim at.
    if (left != nullptr && left->IsTemporary)
    {
        if (HasTargetNode && TargetNodes->Contains(left))
            HasTargetNode = false;
        const int32_t count = left->NeighbourCount();
        // Example: the avatar stopped between Plaza and East and now walks to Plaza. The
        // neighbours are East and Plaza, so the one that is not next is East, and East becomes
        // PreviousNode as if the avatar had come from there.
        if (count > 1)
        {
            // The side walked away from.
            NodeRef behind = (*left->Neighbours)[0].Get() == next.Get() ? (*left->Neighbours)[1] : (*left->Neighbours)[0];
            if (behind->IsTemporary)
            {
                // The node behind is temporary as well, so the search goes one node further in the
                // same direction, using the angle at which the left node sees it.
                const int32_t index = behind->FindNeighbourByAngle((*left->NeighbourAngles)[left->IndexOfNeighbour(behind)], 0.1f);
                if (index >= 0)
                    PreviousNode = (*behind->Neighbours)[index];
            }
            else
                PreviousNode = behind;
        }
        else if (count == 1 && (*left->Neighbours)[0].Get() == next.Get())
        {
            // Only the node ahead is linked. Its neighbour lying in the direction of the avatar is
            // taken as the one behind; if there is none, PreviousNode keeps its value and the case
            // is logged.
            const float angle = MapNode::AngleBetween(next->Position(), AvatarPosition());
            const int32_t index = next->NeighbourAngles->IndexOf(angle);
            if (index >= 0 && index < next->NeighbourCount())
                PreviousNode = (*next->Neighbours)[index];
            else
                NuvroEngine::Debug::Log(System::String::New(Replace(Replace(kNoPreviousNodeText, "{0}", System::String::Utf8Of(AvatarPosition().ToString())), "{1}",
                                                                    System::String::Utf8Of(next->gameObject()->name()))));
        }
        else
            NuvroEngine::Debug::Log(System::String::New(Replace(kLooseNodeText, "{0}", System::String::Utf8Of(left->gameObject()->name()))), left->gameObject().Get());
        // Must come after the neighbours were read above. A node still listed in TargetNodes is
        // only unlinked, since that list goes on holding it.
        DiscardNode(left, !TargetNodes->Contains(left));
    }
    else if (left != nullptr)
    {
        // The behaviour of a stop is enabled when the avatar halts there and goes off again as
        // soon as it leaves.
        if (left->IsStop && left->StopBehaviour != nullptr)
            left->StopBehaviour->set_enabled(false);
        PreviousNode = left;
    }

    CurrentNode = next;
    // The zoom runs from the present size to the next node's own zoom. A node without one keeps
    // the present size, so a zoom set at one node carries on over the following ones.
    ZoomFrom = FollowSize();
    ZoomTo = next->OverridesCameraZoom ? next->CameraZoom : FollowSize();

    Ref<GameContext> context = get_Context();
    // Night music is a variant of Music: a node that has only NightMusic plays nothing, and one
    // without it plays Music at any hour. A running hunt keeps its own sound.
    if (next->Music != nullptr && !TicketHuntController::IsHuntRunning() && context != nullptr)
        context->PlayMusic(next->NightMusic != nullptr && !GameEvents::FirstHalfOfDay() ? next->NightMusic : next->Music, true);

    Vector3 from = AvatarPosition();
    Vector3 to = next->Position();
    // Sideways movement wins over depth: a step of 3 in x and 5 in z still plays the side walk.
    // Differences inside the dead zone count as none, and if both are that small the animation
    // stays as it is.
    if (std::fabs(to.x - from.x) > kFacingDeadZone && to.x < from.x)
    {
        if (AvatarVisual != nullptr)
            AvatarVisual->Play(kSideWalkAnimation);
        SetFlipped(false);
    }
    else if (std::fabs(to.x - from.x) > kFacingDeadZone && to.x > from.x)
    {
        if (AvatarVisual != nullptr)
            AvatarVisual->Play(kSideWalkAnimation);
        SetFlipped(true);
    }
    else if (std::fabs(to.z - from.z) > kFacingDeadZone)
    {
        if (AvatarVisual != nullptr)
            AvatarVisual->Play(to.z > from.z ? kUpWalkAnimation : kDownWalkAnimation);
        SetFlipped(false);
    }

    MoveTween = Tweening::Move(transform(), to, MoveSpeed);
    // Speed based, so MoveSpeed is read as units per second and a long edge takes longer than a
    // short one.
    MoveTween->SetSpeedBased(true);
    MoveTween->SetEase(Tween::Ease::kLinear);
    MoveTween->OnUpdate([this] { OnStepUpdate(); });
    return true;
}

// Runs on each update of the step. It blends the zoom by the share of the step done and, past
// kArrivalFraction, hands over to the next step early, so that the walk does not pause at each
// node. The short rest of the way is left to a settle tween.
void MapPathfinder::OnStepUpdate()
{
    if (MoveTween == nullptr)
        return;
    const float fraction = MoveTween->ElapsedPercentage(true);
    if (!std::isnan(fraction))
        SetFollowSize(ZoomFrom + (ZoomTo - ZoomFrom) * std::clamp(fraction, 0.0f, 1.0f));
    // Written so that a NaN fraction, which has no usable share, counts as arrived instead of
    // leaving the avatar in a step that never ends.
    if (!(fraction > kArrivalFraction) && !std::isnan(fraction))
        return;
    // At most one settle tween runs; one left over from the last node would pull the avatar back
    // there.
    if (SettleTween != nullptr)
        SettleTween->Kill();
    // Must be made before OnArrived, which may change CurrentNode by starting the next step.
    SettleTween = Tweening::Move(transform(), CurrentNode->Position(), MoveSpeed);
    SettleTween->SetSpeedBased(true);
    SettleTween->SetEase(Tween::Ease::kLinear);
    Tween::Tween* settle = SettleTween.get();
    SettleTween->OnComplete([this, settle] {
        // Clears the field only if it still holds this tween. A later step may have put its own
        // there, and that one must stay.
        if (SettleTween.get() == settle)
            SettleTween = nullptr;
    });
    // The tween is moved to a local because this method runs inside its update callback: the
    // object has to outlive OnArrived, while MoveTween must be free for the next step.
    Tweening::Vector3Tween step = std::move(MoveTween);
    step->Kill();
    OnArrived();
}

// Tries, in order, the next step of the route, the straight line on from PreviousNode through this
// node and, if followBend is set, the only other way out. False means that the avatar has nowhere
// to go on to.
bool MapPathfinder::ContinueWalk(const NodeRef& node, bool followBend)
{
    if (MoveToNextStep())
        return true;
    if (PreviousNode != nullptr && WalkInDirection(false, MapNode::AngleBetween(PreviousNode->Position(), node->Position())))
        return true;
    // With exactly two neighbours there is no choice to make: the one the avatar did not come from
    // is taken, whatever its angle. At a crossing of three or more the walk ends here.
    if (followBend && node->NeighbourCount() == 2)
    {
        for (int32_t i = 0; i < 2; ++i)
            if ((*node->Neighbours)[i].Get() != PreviousNode.Get())
                return WalkInDirection(false, (*node->NeighbourAngles)[i]);
    }
    return false;
}

// Does what the reached node asks for: story, zoom, unlock, sound, then conversation, message or
// scene change, and last the choice between halting and walking on. The node is kept in a local,
// because walking on replaces CurrentNode.
void MapPathfinder::OnArrived()
{
    MoveTween = nullptr;
    NodeRef node = CurrentNode;
    if (MapStoryLink* story = MapStoryLink::Installed(); story != nullptr)
        story->AvatarArrived(node);
    const float zoom = node->OverridesCameraZoom ? node->CameraZoom : FollowSize();
    ZoomFrom = zoom;
    SetFollowSize(zoom);
    if (node->UnlocksKey)
        Game::Figures::PlayerData::Instance()->AddUnlock(System::String::Utf8Of(node->UnlockKey));
    if (!System::String::Utf8Of(node->ArrivalSound).empty())
        if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
            sounds->Play(Game::Core::SoundPlayRequest{System::String::Utf8Of(node->ArrivalSound), GroupNamed(System::String::Utf8Of(node->ArrivalSoundGroup)), std::string(), false,
                                                      false, true, 1.0f, 0.0f});
    if (node->Conversation != nullptr && !TicketHuntController::IsHuntRunning())
    {
        // The scene controller takes over; the callback of a walk here is not called.
        PlayIdleAnimation();
        if (Ref<GameContext> context = get_Context(); context != nullptr)
            context->PlayConversation(node->Conversation);
        return;
    }
    // A message comes before a scene change: a node with both sends the message and stays in the
    // scene.
    if (node->SendsMessage)
        Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<MapNodeMessage>(node->MessageText, 0));
    else if (node->ChangesScene && !System::String::Utf8Of(node->TargetScene).empty())
    {
        // The spawn name and start flag are static and are set first, since EnterScene starts the
        // load.
        GameContext::SetSpawnObjectName(System::String::Utf8Of(node->TargetSpawnName));
        GameContext::SetStartedAtStartNode(node->TargetStartFlag);
        EnterScene(System::String::Utf8Of(node->TargetScene));
    }

    // A stop holds the avatar unless a followed route has steps left. As the last node of a route
    // it halts the walk like any other stop.
    if (node->IsStop && !(FollowingRoute && Route->Count() > 0))
    {
        bool passes = false;
        if (node->StopBehaviour != nullptr)
            if (Ref<MapLocation> location = node->StopBehaviour->gameObject()->GetComponent<MapLocation>(); location != nullptr)
                passes = (location->get_AvailableByDay() && !GameEvents::FirstHalfOfDay()) || (location->get_AvailableAtNight() && GameEvents::FirstHalfOfDay());
        if (passes || TicketHuntController::IsHuntRunning())
            ContinueWalk(node, false);
        else
        {
            Route->Clear();
            // Without this the settle tween would carry the avatar on after its position was
            // saved.
            if (SettleTween != nullptr)
                SettleTween->Kill();
            SettleTween = nullptr;
            PlayIdleAnimation();
            SavePosition();
            if (node->StopBehaviour != nullptr)
                node->StopBehaviour->set_enabled(true);
        }
    }
    else if (!ContinueWalk(node, true))
        PlayIdleAnimation();

    // Compares the node kept from the start, since the walk may already be on its way to the next
    // one; the callback runs then too.
    if (WaitingForArrival && node.Get() == ArrivalTarget.Get())
    {
        WaitingForArrival = false;
        ArrivalAction callback = ArrivalCallback;
        // The wait and the callback are cleared before the call, so a callback can start a new
        // GoToNode without having its fresh wait wiped.
        ArrivalCallback = nullptr;
        if (callback)
            callback();
    }
}

// Walks, turns or queues a turn towards an angle in degrees. While a step runs, CurrentNode is the
// node ahead, so the first search looks from there and the second from the node behind. True means
// the direction was taken up, even if nothing visible changes yet; a call that is not from a swipe
// gives up at once when no neighbour fits.
bool MapPathfinder::WalkInDirection(bool fromSwipe, float angle)
{
    Ref<MapPathStep> step = FindNeighbourInDirection(CurrentNode, angle);
    NodeRef target = step->Node;
    if (target == nullptr && !fromSwipe)
        return false;
    if (MoveTween != nullptr)
    {
        Ref<MapPathStep> back = FindNeighbourInDirection(PreviousNode, angle);
        // The direction fits another edge of the node just left. Close enough to that node, the
        // avatar goes back and takes it: with a limit of 0.15, a swipe 0.1 after Plaza turns back,
        // one 1 unit after it does not.
        if (back->Node != nullptr && back->Node.Get() != CurrentNode.Get())
        {
            float limit = TurnBackDistance;
            if (PreviousNode->UsesLinkSettings)
                if (Ref<MapNodeLinkSetting> setting = PreviousNode->LinkSettingFor(back->Node); setting != nullptr)
                    limit = setting->Distance;
            if (limit >= Vector3::Distance(AvatarPosition(), PreviousNode->Position()))
            {
                MoveTween->Kill();
                // MoveToNextStep refuses to start while MoveTween is set.
                MoveTween = nullptr;
                Route->Clear();
                QueueStep(PreviousNode);
                QueueStep(back->Node);
                MoveToNextStep();
                return true;
            }
        }
        if (target == nullptr)
            return false;
        if (target.Get() != PreviousNode.Get())
        {
            if (LimitSwipeRange && Vector3::Distance(AvatarPosition(), CurrentNode->Position()) > SwipeRange)
                return false;
            const float toCurrent = MapNode::AngleBetween(AvatarPosition(), CurrentNode->Position());
            const float onwards = MapNode::AngleBetween(CurrentNode->Position(), target->Position());
            if (fromSwipe)
            {
                // A swipe overrules a planned route, so its remaining steps are dropped before the
                // turn is queued. This also keeps repeated swipes from piling up.
                FollowingRoute = false;
                Route->Clear();
            }
            // Nearly straight on needs no step of its own: ContinueWalk takes that direction by
            // itself on arrival.
            if (target.Get() == CurrentNode.Get() || std::fabs(onwards - toCurrent) <= DirectionTolerance * 0.5f)
                return true;
            Route->Add(step);
            return true;
        }
        // A swipe back along the edge turns at once.
        MoveTween->Kill();
        MoveTween = nullptr;
    }
    else if (target == nullptr)
    {
        // Standing, and no edge fits the swipe. Looks for a neighbour at the end of a short edge
        // that does have a way in this direction, and walks both steps. With two such neighbours
        // at 0.3 and 0.5 the one at 0.3 is taken; at equal distance the first one stays.
        MapNode* shortest = nullptr;
        NodeRef onwards;
        float shortestDistance = 0.0f;
        for (int32_t i = 0; i < CurrentNode->NeighbourCount() && i < CurrentNode->NeighbourDistances->Count(); ++i)
        {
            NodeRef neighbour = (*CurrentNode->Neighbours)[i];
            const float distance = (*CurrentNode->NeighbourDistances)[i];
            float limit = ShortEdgeLength;
            // A link setting replaces the general length limit for this one edge.
            if (CurrentNode->UsesLinkSettings)
                if (Ref<MapNodeLinkSetting> setting = CurrentNode->LinkSettingFor(neighbour); setting != nullptr)
                    limit = setting->Distance;
            if (neighbour == nullptr || distance > limit)
                continue;
            Ref<MapPathStep> beyond = FindNeighbourInDirection(neighbour, angle);
            if (beyond->Node == nullptr || (shortest != nullptr && !(distance < shortestDistance)))
                continue;
            shortest = neighbour.Get();
            shortestDistance = distance;
            onwards = beyond->Node;
        }
        if (shortest == nullptr)
            return false;
        Route->Clear();
        QueueStep(NodeRef(shortest));
        QueueStep(onwards);
        MoveToNextStep();
        return true;
    }
    // Reached when standing with a fitting edge or when turning back on the running one. In the
    // second case MoveToNextStep swaps the ends: the node that was ahead becomes PreviousNode
    // although it was never reached.
    Route->Clear();
    Route->Add(step);
    MoveToNextStep();
    return true;
}

// Ends a walk between two nodes by putting a temporary node where the avatar is. That node is
// linked to both ends of the edge and becomes CurrentNode, so path searches and swipes can start
// from it. Does nothing when no step is running, and then saves nothing either.
void MapPathfinder::StopMoving(bool playIdle, bool savePosition)
{
    if (MoveTween == nullptr)
        return;
    MoveTween->Kill();
    MoveTween = nullptr;
    if (SettleTween != nullptr)
        SettleTween->Kill();
    SettleTween = nullptr;
    if (playIdle)
        PlayIdleAnimation();
    NodeRef stop = NewTemporaryNode(kStopNodeName, AvatarPosition());
    // Each end must know the other, as the angles are read from both. A missing PreviousNode gives
    // -1, and the tests below for negative values come first so that it is not dereferenced.
    const int32_t ahead = PreviousNode != nullptr ? PreviousNode->IndexOfNeighbour(CurrentNode) : -1;
    const int32_t behind = CurrentNode != nullptr ? CurrentNode->IndexOfNeighbour(PreviousNode) : -1;
    if (ahead < 0 || behind < 0 || ahead >= PreviousNode->NeighbourAngles->Count() || behind >= CurrentNode->NeighbourAngles->Count())
    {
        // The edge is not linked both ways: the avatar keeps its node.
        NuvroEngine::Object::Destroy(stop->gameObject().Get());
        return;
    }
    // The edge's stored angles are used rather than new ones worked out from positions. If Plaza
    // sees East at 5 and East sees Plaza at -170, the stop node sees East at 5 and Plaza at -170.
    const float forwards = (*PreviousNode->NeighbourAngles)[ahead];
    const float backwards = (*CurrentNode->NeighbourAngles)[behind];
    Vector3 here = stop->Position();
    stop->AddNeighbour(CurrentNode, forwards, Vector3::Distance(here, CurrentNode->Position()));
    stop->AddNeighbour(PreviousNode, backwards, Vector3::Distance(here, PreviousNode->Position()));
    CurrentNode->AddNeighbour(stop, backwards, Vector3::Distance(here, CurrentNode->Position()));
    PreviousNode->AddNeighbour(stop, forwards, Vector3::Distance(here, PreviousNode->Position()));
    if (CurrentNode->IsTemporary)
        for (int32_t i = 0; i < CurrentNode->NeighbourCount(); ++i)
            if ((*CurrentNode->Neighbours)[i].Get() != PreviousNode.Get())
            {
                stop->FallbackNeighbour = (*CurrentNode->Neighbours)[i];
                break;
            }
    Nodes->Add(stop);
    CurrentNode = stop;
    Route->Clear();
    // Both ends of the blend are set to the present size, which leaves no half-finished zoom to
    // carry on.
    ZoomFrom = ZoomTo = FollowSize();
    if (savePosition)
        SavePosition();
}

// Puts the avatar on a node without walking. Both node fields get the same node, since there is no
// edge behind it. None of the arrival actions run except enabling the stop's behaviour; the node
// must not be null.
void MapPathfinder::PlaceAtNode(NodeRef node)
{
    CurrentNode = node;
    PreviousNode = node;
    transform()->set_position(node->Position());
    if (node->IsStop && node->StopBehaviour != nullptr)
        node->StopBehaviour->set_enabled(true);
    const float zoom = node->OverridesCameraZoom ? node->CameraZoom : FollowSize();
    ZoomFrom = ZoomTo = zoom;
    SetFollowSize(zoom);
}

// Removes the first target node once it is no longer on the route. One that is still on it stays,
// as the walk needs it.
void MapPathfinder::RemoveStaleTarget()
{
    if (!HasTargetNode || TargetNodes->Count() == 0)
        return;
    NodeRef target = (*TargetNodes)[0];
    if (target == nullptr || IsOnRoute(target))
        return;
    DiscardNode(target, true);
    // The entry goes after DiscardNode has unlinked and destroyed the node, so the list does not
    // keep a dead target.
    TargetNodes->RemoveAt(0);
    HasTargetNode = false;
}

// Saves the state of the map, then loads the scene. A context that is already leaving ends the
// call at the top, which keeps the task and the time of day from being advanced twice. The load
// comes last, after the position and active scene name are stored.
void MapPathfinder::EnterScene(const std::string& sceneName)
{
    Ref<GameContext> context = get_Context();
    if (context != nullptr && context->IsLeaving())
        return;
    InputEnabled = false;
    SavePosition();
    GameEvents::SaveClock(true);
    if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
        hub->CompleteCurrentTask();
    if (MapPlayerProgress* progress = MapPlayerProgress::Installed(); progress != nullptr)
        progress->AdvanceTimeOfDay(kMapTimeOnLeaving);
    if (context != nullptr)
        context->RaiseLeaving();
    Game::FrontEnd::SceneLoader::LoadScene(sceneName, true, std::string(), false, nullptr);
}

void MapPathfinder::Update()
{
    // While the title transition runs, triggers, chatter and the arrival check all wait.
    Game::FrontEnd::ITitleTransitionManager* title = Game::FrontEnd::ITitleTransitionManager::Instance();
    if (title != nullptr && title->IsTransitioning())
        return;
    TestTriggers();
    Chatter();
    // Drops a wait whose target has left the route, for instance after a swipe, so that a later
    // chance visit to that node does not run the old callback.
    if (WaitingForArrival && !IsOnRoute(ArrivalTarget))
    {
        WaitingForArrival = false;
        ArrivalCallback = nullptr;
    }
}
} // namespace Game::Map
