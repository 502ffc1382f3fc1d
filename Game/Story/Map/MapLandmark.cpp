/*
 * Carries a landmark from tap to close through callbacks and coroutines that span many frames.
 * OnTapped hands Arrive to the pathfinder, Arrive reaches Open directly or through FirstOpen, and
 * Open either shows a callout or starts OpenSequence, which zooms the camera in. The camera's zoom
 * events then update labels, badges and tap areas on every subscribed landmark, not just the open
 * one. Open state is kept in three places that must agree: IsOpen per landmark, the shared
 * s_AnyLandmarkOpen and the context's open-landmark state. Click handlers follow enable and
 * disable, while camera handlers last from Start to OnDestroy.
 */
#include "Game/Story/Map/MapLandmark.h"

#include <string>
#include <utility>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/MapRide.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Story
{
namespace
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// One flag for all instances. It outlives any single landmark, so OnZoomedOut, OnDestroy and
// ResetStatics each clear it.
bool s_AnyLandmarkOpen = false;

void PlayLandmarkSound(const char* name)
{
    if (Game::Core::ISoundPlayer::Instance() != nullptr)
        Game::Core::PlayOneShotEffect(name);
}
} // namespace

bool MapLandmark::get_AnyOpen()
{
    return s_AnyLandmarkOpen;
}

void MapLandmark::ResetStatics()
{
    s_AnyLandmarkOpen = false;
}

void MapLandmark::ctor()
{
    FigureId = -1;
    Slot = -1;
}

// Converted afresh on each call, so a key set after Start is used by the next lookup in the player
// data.
std::string MapLandmark::KeyText() const
{
    return System::String::Utf8Of(Key);
}

Ref<Game::Map::TouchCameraController> MapLandmark::TouchCamera() const
{
    Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    return context != nullptr ? context->TouchCamera : nullptr;
}

// Empty when there is no context yet, so each caller tests the result before using it.
Ref<Game::Map::MapPathfinder> MapLandmark::PathFinder() const
{
    Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    return context != nullptr ? NuvroEngine::AsCast<Game::Map::MapPathfinder>(context->PathFinder.Get()) : nullptr;
}

void MapLandmark::StopAvatarWalk()
{
    // A walk still under way ends where the avatar stands, which becomes its node.
    if (Ref<Game::Map::MapPathfinder> pathFinder = PathFinder())
        pathFinder->StopWalk(true, true);
}

void MapLandmark::PlayState(const char* state)
{
    if (Animator != nullptr)
        Animator->Play(System::String::New(state));
}

// Reads layer 0 only. A normalized time of 0.98 keeps the caller waiting and 0.99 lets it go on.
// Callers yield to the end of the frame between Play and the first check, so that the time read
// belongs to the new state and not to the one before it.
bool MapLandmark::AnimationPlayed()
{
    // Without an animator there is nothing to wait for.
    return Animator == nullptr || Animator->GetCurrentAnimatorStateInfo(0).normalizedTime() >= kPlayedTime;
}

// Runs in two parts split by a yield: known state and node at once, label, badge and camera links
// on a later frame. Code that runs in between must cope with an empty Badge and LabelItem.
ScriptRuntime::IEnumerator MapLandmark::Start()
{
    IsOpen = false;
    Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance();
    const std::string key = KeyText();
    IsKnown = data->HasLandmark(key);
    // Owning the figure is enough to know the landmark. The key is added without a Save here;
    // while the figure is owned, the next Start comes to the same result.
    if (UnlockByFigure && data->HasFigure(FigureId))
    {
        IsKnown = true;
        data->AddLandmark(key);
    }
    if (IsKnown)
        PlayState(kKnownState);

    // A node that is already assigned wins; the search is only a fallback for landmarks without
    // one.
    if (Node == nullptr)
    {
        Ref<ScriptRuntime::Array<Ref<Game::Map::MapNode>>> nodes = NuvroEngine::Object::FindObjectsOfType<Game::Map::MapNode>();
        const Vector3 here = transform()->position();
        Game::Map::MapNode* nearest = nullptr;
        float best = 0.0f;
        for (int32_t i = 0; nodes != nullptr && i < nodes->Length(); ++i)
        {
            Game::Map::MapNode* node = (*nodes)[i].Get();
            if (node == nullptr)
                continue;
            const float distance = Vector3::Distance(node->Position(), here);
            // The null test makes the first node win whatever its distance, so the initial 0 in
            // best is never compared. With distances 5, 3 and 3 the second node is kept: 3 < 5
            // replaces the first, and 3 < 3 fails, so ties go to the earlier node.
            if (nearest == nullptr || distance < best)
            {
                nearest = node;
                best = distance;
            }
        }
        if (nearest != nullptr)
            Node = Ref<Game::Map::MapNode>(nearest);
    }

    co_yield nullptr;

    if (Label != nullptr && Label->Owner != nullptr)
    {
        Ref<NuvroEngine::GameObject> owner = Label->Owner;
        Ref<ScriptRuntime::Array<Ref<Sprite2DToolkit::SpriteComponent>>> sprites = owner->GetComponentsInChildren<Sprite2DToolkit::SpriteComponent>(true);
        // Enables at most the first two sprites found under the label's owner; further ones keep
        // their setting.
        for (int32_t i = 0; sprites != nullptr && i < sprites->Length() && i < 2; ++i)
            if ((*sprites)[i] != nullptr)
                (*sprites)[i]->set_enabled(true);
        LabelItem = owner->GetComponent<Sprite2DToolkit::UIItemComponent>();
        // LabelItem may have been empty when OnEnable ran, so the click is hooked up here too. An
        // id of 0 means not subscribed, and testing it keeps one tap from calling OnLabelTapped
        // twice.
        if (LabelItem != nullptr && m_LabelHandler == 0)
            m_LabelHandler = LabelItem->Item().OnClick.Add([this] { OnLabelTapped(); });

        Badge = Game::Core::ObjectPool::Spawn(System::String::New(kBadgePath), Vector3{});
        if (Badge != nullptr)
        {
            Ref<NuvroEngine::Transform> badge = Badge->transform();
            badge->SetParent(owner->transform(), false);
            badge->set_localPosition(kBadgePosition);
            // Position and scale are in the label owner's space. The badge then stays inactive
            // until ShowLabel is called with jump set.
            badge->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
            Badge->SetActive(false);
        }
    }

    // These two handlers stay attached while the landmark is disabled. The two "finished" events
    // are hooked up only for a single opening or jump and unhook themselves.
    if (Ref<Game::Map::TouchCameraController> camera = TouchCamera(); camera != nullptr && !m_CameraSubscribed)
    {
        camera->add_ZoomedIn(Game::Map::TouchCameraController::Handler(this, &MapLandmark::OnZoomedIn));
        camera->add_ZoomedOut(Game::Map::TouchCameraController::Handler(this, &MapLandmark::OnZoomedOut));
        m_CameraSubscribed = true;
    }
}

void MapLandmark::OnEnable()
{
    if (TapArea != nullptr && m_TapHandler == 0)
        m_TapHandler = TapArea->Item().OnClick.Add([this] { OnTapped(); });
    if (LabelItem != nullptr && m_LabelHandler == 0)
        m_LabelHandler = LabelItem->Item().OnClick.Add([this] { OnLabelTapped(); });
}

// The ids return to 0 even if the item is already gone, so the next OnEnable subscribes again.
void MapLandmark::OnDisable()
{
    if (TapArea.Get() != nullptr && m_TapHandler != 0)
        TapArea->Item().OnClick.Remove(m_TapHandler);
    m_TapHandler = 0;
    if (LabelItem.Get() != nullptr && m_LabelHandler != 0)
        LabelItem->Item().OnClick.Remove(m_LabelHandler);
    m_LabelHandler = 0;
}

// The click lambdas and camera handlers hold this object, so none may outlive it. The "finished"
// handlers are removed as well because the landmark can be destroyed in the middle of a zoom.
// Removal passes newly built handlers, so it relies on their matching by object and method.
void MapLandmark::OnDestroy()
{
    OnDisable();
    if (m_CameraSubscribed)
        if (Ref<Game::Map::TouchCameraController> camera = TouchCamera(); camera.Get() != nullptr)
        {
            camera->remove_ZoomedIn(Game::Map::TouchCameraController::Handler(this, &MapLandmark::OnZoomedIn));
            camera->remove_ZoomedOut(Game::Map::TouchCameraController::Handler(this, &MapLandmark::OnZoomedOut));
            camera->remove_ZoomInFinished(Game::Map::TouchCameraController::Handler(this, &MapLandmark::OnZoomFinished));
            camera->remove_ZoomOutFinished(Game::Map::TouchCameraController::Handler(this, &MapLandmark::OnJumpFinished));
        }
    m_CameraSubscribed = false;
    s_AnyLandmarkOpen = false;
}

void MapLandmarkTools::MarkAllKnown()
{
    Ref<ScriptRuntime::Array<Ref<MapLandmark>>> landmarks = NuvroEngine::Object::FindObjectsOfType<MapLandmark>();
    // MarkKnown saves by itself, so there is one save for each newly added key, and a second run
    // writes nothing.
    for (int64_t i = 0; landmarks != nullptr && i < landmarks->Length(); ++i)
        if ((*landmarks)[i] != nullptr)
            (*landmarks)[i]->MarkKnown();
}

void MapLandmark::MarkKnown()
{
    // Tested before IsKnown is set below, so the state is played only on the change from unknown
    // to known.
    if (!IsKnown)
        PlayState(kKnownState);
    Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance();
    if (!data->HasLandmark(KeyText()))
    {
        data->AddLandmark(KeyText());
        data->Save();
    }
    IsKnown = true;
}

void MapLandmark::OnTapped()
{
    Ref<Game::Map::MapRide> ride = Game::Map::MapRide::Instance();
    Ref<Game::Map::TouchCameraController> camera = TouchCamera();
    Ref<Game::Map::MapPathfinder> pathFinder = PathFinder();
    // Taps are dropped while a ride is busy, while the camera is zoomed in, or when the pathfinder
    // is absent or has its input off.
    if ((ride != nullptr && ride->get_IsBusy()) || (camera != nullptr && camera->get_IsZoomedIn()) || pathFinder == nullptr ||
        !pathFinder->InputEnabled)
        return;
    // An avatar already on the node has no walk to finish, so arrival is called directly. The
    // extra test on Node matters because two empty references would compare equal and open a
    // landmark that has no node.
    if (pathFinder->get_CurrentNode().Get() == Node.Get() && Node != nullptr)
    {
        Arrive();
        return;
    }
    // Nothing opens yet: Arrive goes along as the callback for the end of the walk.
    pathFinder->GoToNode(Node, Game::Map::MapPathfinder::ArrivalAction(this, &MapLandmark::Arrive));
    if (camera != nullptr)
        camera->ZoomOut(true);
}

// Both branches end in Open(true). Open sets IsKnown, so later arrivals skip the first-open
// animation.
void MapLandmark::Arrive()
{
    if (IsKnown)
        Open(true);
    else
        StartCoroutine(FirstOpen());
}

ScriptRuntime::IEnumerator MapLandmark::FirstOpen()
{
    StopAvatarWalk();
    PlayState(kFirstOpenState);
    PlayLandmarkSound(kFirstOpenSound);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (!AnimationPlayed())
        co_yield nullptr;
    Open(true);
}

void MapLandmark::Open(bool withSound)
{
    IsKnown = true;
    Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance();
    if (!data->HasLandmark(KeyText()))
    {
        data->AddLandmark(KeyText());
        data->Save();
    }
    // The key was added above, so the count includes this landmark. With a count of 1 only the
    // callout appears: IsOpen and the shared flag stay false and the camera does not move.
    // Returning to that sole landmark gives the callout again, and from a count of 2 the full
    // opening runs.
    if (data->get_LandmarkCount() > 1)
    {
        StartCoroutine(OpenSequence(withSound));
        return;
    }
    ShowCallout(kFirstLandmarkTextKey, 1.0f, kFirstCalloutSeconds, Vector3{});
}

ScriptRuntime::IEnumerator MapLandmark::OpenSequence(bool withSound)
{
    PlayState(kOpenState);
    StopAvatarWalk();
    if (withSound)
        PlayLandmarkSound(kOpenSound);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (!AnimationPlayed())
        co_yield nullptr;
    // The flags and the context state are set before ZoomIn because OnZoomedIn reads the shared
    // flag to choose between jump labels and hidden ones, and OnLabelTapped accepts taps only in
    // state 1.
    IsOpen = true;
    s_AnyLandmarkOpen = true;
    if (Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance())
        context->set_OpenLandmarkState(1);
    if (Ref<Game::Map::TouchCameraController> camera = TouchCamera())
    {
        camera->ZoomIn(true);
        camera->add_ZoomInFinished(Game::Map::TouchCameraController::Handler(this, &MapLandmark::OnZoomFinished));
    }
    // Frames have passed since the first stop, so a walk begun during the animation is ended here.
    StopAvatarWalk();
}

// Loads the callout on first use and keeps it. A failed load leaves Callout empty, so the next
// call tries again.
bool MapLandmark::EnsureCallout()
{
    if (Callout != nullptr)
        return true;
    Ref<NuvroEngine::Object> resource = NuvroEngine::Resources::Load(System::String::New(kCalloutPath));
    if (resource == nullptr)
        return false;
    Ref<NuvroEngine::GameObject> made = NuvroEngine::AsCast<NuvroEngine::GameObject>(NuvroEngine::Object::Instantiate(resource.Get()).Get());
    Callout = made != nullptr ? made->GetComponent<TutorialCallout>() : nullptr;
    return Callout != nullptr;
}

void MapLandmark::ShowCallout(const char* textKey, float scale, float seconds, Vector3 offset)
{
    // A callout still on screen keeps its text and time; the new request is dropped, not queued.
    if (!EnsureCallout() || Callout->get_IsShown())
        return;
    Callout->transform()->set_localScale(Vector3{scale, scale, scale});
    Ref<Game::Map::TouchCameraController> camera = TouchCamera();
    Callout->ShowText(System::String::New(Game::Core::LocalizationService::GetText(textKey, kTextTable)), kCalloutPlacement, transform(),
                      camera != nullptr ? camera->ViewCamera() : nullptr, true, seconds, offset.x, offset.y, offset.z);
}

// Unhooks itself first, so the callout comes once per opening and not after zooms that have
// another cause.
void MapLandmark::OnZoomFinished()
{
    if (Ref<Game::Map::TouchCameraController> camera = TouchCamera())
        camera->remove_ZoomInFinished(Game::Map::TouchCameraController::Handler(this, &MapLandmark::OnZoomFinished));
    ShowCallout(kOpenTextKey, kOpenCalloutScale, kOpenCalloutSeconds, kOpenCalloutOffset);
}

// Label must not be empty; OnZoomedIn and OnZoomedOut check it before calling this or HideLabel.
void MapLandmark::ShowLabel(const Ref<System::String>& text, bool jump)
{
    Label->gameObject()->SetActive(true);
    Label->SetText(text);
    if (Badge != nullptr)
        Badge->SetActive(jump);
}

void MapLandmark::HideLabel()
{
    Label->gameObject()->SetActive(false);
    if (Badge != nullptr)
        Badge->SetActive(false);
}

void MapLandmark::SetTapAreaEnabled(bool enabled)
{
    if (TapArea != nullptr)
        TapArea->set_enabled(enabled);
}

void MapLandmark::OnZoomedIn()
{
    if (Label == nullptr)
        return;
    // The open landmark passes this test too and also shows the jump text, but OnLabelTapped makes
    // its label zoom out instead. If no landmark is open, the zoom hides all labels and turns the
    // tap areas off.
    if (IsKnown && s_AnyLandmarkOpen)
    {
        ShowLabel(JumpLabelText, true);
        SetTapAreaEnabled(true);
    }
    else
    {
        HideLabel();
        SetTapAreaEnabled(false);
    }
}

void MapLandmark::OnZoomedOut()
{
    Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    // While HoldA is set, zooming out changes nothing: open flags, labels and tap areas keep their
    // zoomed-in values.
    if (context != nullptr && context->get_HoldA())
        return;
    // IsOpen is read before it is cleared below, so only the open landmark plays its closing.
    if (IsOpen)
        PlayState(kCloseState);
    // Each subscribed landmark gets this event. The first one turns 1 into 0 and the others find
    // nothing to do; values other than 1 are left alone.
    if (context != nullptr && context->get_OpenLandmarkState() == 1)
        context->set_OpenLandmarkState(0);
    if (Label != nullptr)
        ShowLabel(ClosedLabelText, false);
    IsOpen = false;
    SetTapAreaEnabled(true);
    s_AnyLandmarkOpen = false;
}

void MapLandmark::OnLabelTapped()
{
    Ref<Game::Map::TouchCameraController> camera = TouchCamera();
    Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    if (camera == nullptr || !camera->get_IsZoomedIn() || !IsKnown || context == nullptr || context->get_OpenLandmarkState() != 1)
        return;
    // The jump is started by name, so kJumpRoutine must match the name under which JumpHere is
    // registered at the end of this file.
    if (IsOpen)
        StartCoroutine(ZoomOutAtEndOfFrame());
    else
        StartCoroutine(System::String::New(kJumpRoutine));
}

ScriptRuntime::IEnumerator MapLandmark::ZoomOutAtEndOfFrame()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    if (Ref<Game::Map::TouchCameraController> camera = TouchCamera())
        camera->ZoomOut(true);
}

ScriptRuntime::IEnumerator MapLandmark::JumpHere()
{
    // This routine yields before it zooms, so the handler, the avatar's new place and the open
    // pose below are all set before the camera moves.
    StartCoroutine(ZoomOutAtEndOfFrame());
    if (Ref<Game::Map::TouchCameraController> camera = TouchCamera())
        camera->add_ZoomOutFinished(Game::Map::TouchCameraController::Handler(this, &MapLandmark::OnJumpFinished));
    Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    // The pathfinder's current node and the avatar's visible position are separate, so both are
    // moved. Without a node the avatar stays put, but the zoom still runs.
    if (Node != nullptr)
    {
        if (Ref<Game::Map::MapPathfinder> pathFinder = PathFinder())
            pathFinder->PlaceAtNode(Node);
        if (context != nullptr && context->AvatarObject != nullptr)
            context->AvatarObject->transform()->set_position(Node->Position());
    }
    if (context != nullptr)
        context->RefreshDistrict(1);
    if (Animator != nullptr)
        Animator->Play(System::String::New(kOpenState), 0, kJumpOpenTime);
    // The body has nothing to wait for, but a C++ function needs a co_ keyword to be a coroutine.
    co_yield nullptr;
}

// A jump never sets IsOpen, so OnZoomedOut plays no closing for this landmark. The closing, its
// sound and the state reset happen here instead, once the zoom out has ended.
void MapLandmark::OnJumpFinished()
{
    if (Ref<Game::Map::TouchCameraController> camera = TouchCamera())
        camera->remove_ZoomOutFinished(Game::Map::TouchCameraController::Handler(this, &MapLandmark::OnJumpFinished));
    PlayState(kCloseState);
    PlayLandmarkSound(kOpenSound);
    if (Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance())
        context->set_OpenLandmarkState(0);
}
} // namespace Game::Story

// Binds members to the names the script runtime uses for them. The handler ids and the camera flag
// are left out, being bookkeeping of the running object only.
NUVRO_SCRIPT_CLASS(Game::Story::MapLandmark, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "MapLandmark")
{
    using Game::Story::MapLandmark;
    c.Field("Animator", &MapLandmark::Animator);
    c.Field("Node", &MapLandmark::Node);
    c.Field("TapArea", &MapLandmark::TapArea);
    c.Field("Label", &MapLandmark::Label);
    c.Field("UnlockByFigure", &MapLandmark::UnlockByFigure);
    c.Field("ClosedLabelText", &MapLandmark::ClosedLabelText);
    c.Field("JumpLabelText", &MapLandmark::JumpLabelText);
    c.Field("FigureId", &MapLandmark::FigureId);
    c.Field("LabelItem", &MapLandmark::LabelItem);
    c.Field("IsOpen", &MapLandmark::IsOpen);
    c.Field("Badge", &MapLandmark::Badge);
    c.Field("Callout", &MapLandmark::Callout);
    c.Field("Key", &MapLandmark::Key);
    c.Field("Slot", &MapLandmark::Slot);
    c.Field("IsKnown", &MapLandmark::IsKnown);
    c.Method("get_AnyOpen", &MapLandmark::get_AnyOpen);
    c.Method("Start", &MapLandmark::Start);
    c.Method("OnEnable", &MapLandmark::OnEnable);
    c.Method("OnDisable", &MapLandmark::OnDisable);
    c.Method("OnDestroy", &MapLandmark::OnDestroy);
    c.Method("MarkKnown", &MapLandmark::MarkKnown);
    c.Method("get_Key", &MapLandmark::get_Key);
    c.Method("set_Key", &MapLandmark::set_Key);
    c.Method("get_IsKnown", &MapLandmark::get_IsKnown);
    c.Method("get_Slot", &MapLandmark::get_Slot);
    c.Method("set_Slot", &MapLandmark::set_Slot);
    c.Method("OnTapped", &MapLandmark::OnTapped);
    c.Method("Arrive", &MapLandmark::Arrive);
    c.Method("FirstOpen", &MapLandmark::FirstOpen);
    c.Method("Open", &MapLandmark::Open);
    c.Method("OpenSequence", &MapLandmark::OpenSequence);
    c.Method("OnZoomFinished", &MapLandmark::OnZoomFinished);
    c.Method("OnZoomedIn", &MapLandmark::OnZoomedIn);
    c.Method("OnZoomedOut", &MapLandmark::OnZoomedOut);
    c.Method("OnLabelTapped", &MapLandmark::OnLabelTapped);
    c.Method("ZoomOutAtEndOfFrame", &MapLandmark::ZoomOutAtEndOfFrame);
    // Must stay equal to kJumpRoutine, or the jump started from OnLabelTapped will not find its
    // routine.
    c.Method("JumpHere", &MapLandmark::JumpHere);
    c.Method("OnJumpFinished", &MapLandmark::OnJumpFinished);
}

NUVRO_SCRIPT_CLASS(Game::Story::MapLandmarkTools, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapLandmarkTools")
{
    c.Method("MarkAllKnown", &Game::Story::MapLandmarkTools::MarkAllKnown);
}
