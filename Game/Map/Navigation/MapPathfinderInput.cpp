// The avatar's taps and swipes: whether one is meant for the avatar at all (interface
// items, the held buttons, the camera's pinch and overview, the input switches), the
// tapped ground point with the tap marker and sound of its ground, and the angle of a
// swipe on the screen or on the ground.

#include <cmath>

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapTuning.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Map/Navigation/TapStopsAvatar.h"
#include "Game/Missions/RewardScreen.h"
#include "Game/Toolkits/PointerHits/PointerHitQuery.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Physics.h"

namespace Game::Map
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
// Whether the reward screen is presenting, which keeps the map's taps and swipes away.
bool RewardScreenBusy()
{
    const Game::Missions::RewardScreen* screen = Game::Missions::RewardScreen::Instance();
    // Without a reward screen nothing counts as busy, and an open screen that is not busy leaves
    // the map its input as well.
    return screen != nullptr && screen->IsBusy();
}
} // namespace

// Works on its arguments alone, so each ground can be checked without a scene. Layer and kind are
// weighed separately for suffix and sounds: kind 2 on the surface layer keeps the default suffix,
// yet takes the kKind2 sounds and follows the normal.
MapPathfinder::TapLook MapPathfinder::ChooseTapLook(bool hit, bool onGroundLayer, bool onSurfaceLayer, int32_t groundKind)
{
    TapLook look;
    look.suffix = kDefaultGroundSuffix;
    look.sounds = TapSoundList::kDefault;
    look.followsNormal = false;
    // A tap that met no collider still gets the default marker and the default sounds.
    if (!hit)
        return look;
    if (onGroundLayer && groundKind == 2)
        look.suffix = kGroundSuffix2;
    else if (onGroundLayer && groundKind == 1)
        look.suffix = kGroundSuffix1;
    look.followsNormal = !onGroundLayer;
    // A kind of 0 or more outranks the layer: 1, 2 and 3 have sounds, while 0 or 5, say, is
    // silent. Only a negative kind, passed when the collider has no GroundSurface, lets the layer
    // decide.
    if (groundKind >= 0)
        look.sounds = groundKind == 3 ? TapSoundList::kDefault
                      : groundKind == 2 ? TapSoundList::kKind2
                      : groundKind == 1 ? TapSoundList::kKind1
                                        : TapSoundList::kNone;
    else
        look.sounds = onSurfaceLayer ? TapSoundList::kDefault : TapSoundList::kNone;
    return look;
}

// The arrays are static, so the returned pointer stays valid. Each must hold four names, because
// ShowTapMarker draws an index from 0 to 3 without asking for a length; kNone gives null, which
// means silence.
const char* const* MapPathfinder::TapSoundsOf(TapSoundList list)
{
    static const char* const kDefault[4] = {"Tap_Street1", "Tap_Street2", "Tap_Street3", "Tap_Street4"};
    static const char* const kKind1[4] = {"Tap_Grass1", "Tap_Grass2", "Tap_Grass3", "Tap_Grass4"};
    static const char* const kKind2[4] = {"Tap_Sand1", "Tap_Sand2", "Tap_Sand3", "Tap_Sand4"};
    switch (list)
    {
        case TapSoundList::kDefault:
            return kDefault;
        case TapSoundList::kKind1:
            return kKind1;
        case TapSoundList::kKind2:
            return kKind2;
        default:
            return nullptr;
    }
}

// More than a test: a marked item stops the avatar from in here. OnTapped calls it before looking
// at InputEnabled or the pass-through button, so that stop depends on neither.
bool MapPathfinder::TapTakenByInterface(const NuvroEngine::Ray& ray, float distance)
{
    bool taken = false;
    Ref<ScriptRuntime::Array<NuvroEngine::RaycastHit>> hits = NuvroEngine::Physics::RaycastAll(ray, distance);
    // Ends at the first enabled item, so a mark on a later hit is not looked at. Disabled items
    // and plain colliders are passed over.
    for (int32_t i = 0; hits != nullptr && i < static_cast<int32_t>(hits->Length()) && !taken; ++i)
    {
        Ref<NuvroEngine::Collider> collider = (*hits)[i].collider();
        if (collider == nullptr)
            continue;
        Ref<Sprite2DToolkit::UIItemComponent> item = collider->GetComponent<Sprite2DToolkit::UIItemComponent>();
        if (item == nullptr || !item->enabled())
            continue;
        taken = true;
        // An item marked so also halts the avatar where it stands.
        if (collider->GetComponent<TapStopsAvatar>() != nullptr)
            StopMoving(true, true);
    }
    // The interface's 2D items, whatever the 3D test found.
    for (int32_t layer : {kGameLayer, kInterfaceLayer})
        if (const Sprite2D::UIItem* item = Game::Toolkits::PointerHitQuery::Instance().ButtonUnderPointer(layer); item != nullptr && item->Enabled())
            taken = true;
    return taken;
}

bool MapPathfinder::HeldButtonIsPassThrough() const
{
    return HeldButton != nullptr && HeldButton->gameObject()->name()->ToUtf8() == kPassThroughButtonName;
}

void MapPathfinder::OnTapped(NuvroEngine::Vector2 screen)
{
    // Any held button but the pass-through one swallows the tap here, before the figure panel is
    // closed.
    if (HeldButton != nullptr && !HeldButtonIsPassThrough())
        return;
    CloseFigurePanel();
    Ref<NuvroEngine::Camera> camera;
    if (Ref<GameContext> context = get_Context(); context != nullptr && context->TouchCamera != nullptr)
        camera = context->TouchCamera->Camera;
    else if (TouchCamera != nullptr)
        camera = TouchCamera->Camera;
    if (camera == nullptr)
        return;
    const NuvroEngine::Ray ray = camera->ScreenPointToRay(Vector3{screen.x, screen.y, 0.0f});
    const Vector3 origin = ray.origin(), direction = ray.direction();
    // A ray this close to level has no usable crossing with the avatar's height, and the division
    // below would blow up.
    if (std::fabs(direction.y) < 1e-6f)
        return;
    // How far along the ray the avatar's height is reached. From y = 10 straight down to an avatar
    // at y = 0 it is (0 - 10) / -1 = 10. It also limits the interface test, so an item below the
    // avatar's ground does not take the tap.
    const float along = (AvatarPosition().y - origin.y) / direction.y;
    const Vector3 ground = origin + direction * along;
    bool taken = TapTakenByInterface(ray, along);
    const bool passThrough = HeldButtonIsPassThrough();
    // With the pass-through button held an item no longer takes the tap, which then ends in the
    // stop below and not in a walk.
    if (passThrough)
        taken = false;
    if (!InputEnabled || taken)
        return;
    Game::FrontEnd::ITitleTransitionManager* title = Game::FrontEnd::ITitleTransitionManager::Instance();
    Ref<GameEvents> hub = GameEvents::Current();
    // Any one of these turns the tap into a stop. With the avatar at (1, 0) a tap at (1.2, 0.2) is
    // about 0.28 away and counts as a tap on the avatar itself.
    if (passThrough || Vector3::Distance(ground, AvatarPosition()) <= kNearTapDistance || (TouchCamera != nullptr && TouchCamera->get_IsOverview()) ||
        !TapWalkEnabled || (get_Context() != nullptr && hub != nullptr && hub->IsScreenBusy()) || (title != nullptr && title->IsTransitioning()) ||
        RewardScreenBusy())
    {
        StopMoving(true, true);
        return;
    }
    // The cast for the marker goes RayExtension further than the avatar's height, to reach ground
    // that lies somewhat lower.
    ShowTapMarker(ray, along + RayExtension, ground);
    NearestPointOnPaths(ground);
}

void MapPathfinder::ShowTapMarker(const NuvroEngine::Ray& ray, float distance, Vector3 ground)
{
    NuvroEngine::RaycastHit hit{};
    const bool found = NuvroEngine::Physics::Raycast(ray, hit, distance, (1 << kSurfaceLayer) | (1 << kGroundLayer));
    Ref<NuvroEngine::Collider> collider = found ? hit.collider() : nullptr;
    const bool onGround = collider != nullptr && collider->gameObject()->layer() == kGroundLayer;
    const bool onSurface = collider != nullptr && collider->gameObject()->layer() == kSurfaceLayer;
    Ref<GroundSurface> surface = collider != nullptr ? collider->GetComponent<GroundSurface>() : nullptr;
    const TapLook look = ChooseTapLook(collider != nullptr, onGround, onSurface, surface != nullptr ? surface->Kind : -1);
    // The hit point is read only when something was hit, since the look without a hit does not
    // follow the normal.
    const Vector3 at = look.followsNormal ? hit.point() : ground;
    Ref<NuvroEngine::GameObject> marker =
        Game::Core::ObjectPool::Spawn(System::String::New(std::string(kTapMarkerPrefix) + look.suffix), at);
    if (marker != nullptr)
    {
        NuvroEngine::Quaternion turn = NuvroEngine::Quaternion::identity();
        if (look.followsNormal)
        {
            const Vector3 normal = hit.normal();
            // The normal serves as the up axis, and a forward parallel to it gives no defined
            // turn. For a normal facing back, up takes forward's place.
            const Vector3 forward = normal == Vector3::back() ? Vector3::up() : Vector3::forward();
            turn = NuvroEngine::Quaternion::LookRotation(forward, normal);
        }
        marker->transform()->set_rotation(turn);
    }
    if (const char* const* sounds = TapSoundsOf(look.sounds); sounds != nullptr)
    {
        // The upper bound is exclusive. The draw comes before the player is looked up, so it uses
        // up a random number even when nothing plays, which matters to seeded runs.
        const char* picked = sounds[NuvroEngine::Random::Range(0, 4)];
        if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance(); player != nullptr && picked[0] != '\0')
            player->Play(Game::Core::SoundPlayRequest{std::string(kTapSoundPrefix) + picked, Game::Core::SoundGroup::EffectsGroup, std::string(), false,
                                                      false, true, 1.0f, 0.0f});
    }
}

void MapPathfinder::OnSwipe(NuvroEngine::Vector2 startScreen, NuvroEngine::Vector2 endScreen, Vector3 startWorld, Vector3 endWorld)
{
    Ref<GameEvents> hub = GameEvents::Current();
    // Stricter than a tap: even the pass-through button blocks a swipe, and a busy screen or the
    // overview drops it without stopping the avatar.
    if (Pinching || (TouchCamera != nullptr && TouchCamera->get_IsOverview()) || HeldButton != nullptr || !InputEnabled ||
        (get_Context() != nullptr && hub != nullptr && hub->IsScreenBusy()) || RewardScreenBusy())
        return;
    CloseFigurePanel();
    // Played before a road is looked for, so a swipe that leads nowhere is heard too.
    PlaySwipeSound();
    // Degrees from the x axis towards z: a swipe from (0, 0, 0) to (0, 0, 1) gives 90, north on
    // the map. The screen angle is taken the same way from x and y, so (0, 0) to (100, 100) gives
    // 45.
    const float worldAngle = std::atan2(endWorld.z - startWorld.z, endWorld.x - startWorld.x) * MapNode::kDegreesPerRadian;
    const float screenAngle = std::atan2(endScreen.y - startScreen.y, endScreen.x - startScreen.x) * MapNode::kDegreesPerRadian;
    if (SwipeMode == 0)
        WalkInDirection(true, worldAngle);
    else if (SwipeMode == 2)
    {
        // The ground angle is tried only when the screen angle started no walk: with no road at 45
        // degrees, a swipe that points north on the ground still walks north.
        if (!WalkInDirection(true, screenAngle))
            WalkInDirection(true, worldAngle);
    }
    else
        WalkInDirection(true, screenAngle);
}

void MapPathfinder::CloseFigurePanel()
{
    // On a map without its context the panel stays as it is.
    if (get_Context() == nullptr)
        return;
    Ref<GameHud> hud = GameHud::Instance();
    if (NuvroEngine::Object::op_Implicit(hud.Get()) && NuvroEngine::Object::op_Implicit(hud->figurePanel.Get()))
        hud->figurePanel->Close();
}

void MapPathfinder::PlaySwipeSound()
{
    MapTuning* tuning = MapTuning::Installed();
    const std::vector<std::string> sounds = tuning != nullptr ? tuning->SwipeSounds() : std::vector<std::string>();
    Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance();
    if (sounds.empty() || player == nullptr)
        return;
    // The list is known not to be empty here, so the range holds at least index 0. The reference
    // points into the local copy of the list, which lives until the request has been built.
    const std::string& picked = sounds[static_cast<size_t>(NuvroEngine::Random::Range(0, static_cast<int32_t>(sounds.size())))];
    player->Play(Game::Core::SoundPlayRequest{std::string(kTapSoundPrefix) + picked, Game::Core::SoundGroup::EffectsGroup, std::string(), false, false, true,
                                              1.0f, 0.0f});
}

void MapPathfinder::OnPinchStarted()
{
    // OnSwipe ignores swipes while this is set; OnTapped does not look at it.
    Pinching = true;
}

void MapPathfinder::OnPinchEnded()
{
    Pinching = false;
}

void MapPathfinder::OnButtonPressed(Ref<Sprite2DToolkit::UIItemComponent> button)
{
    HeldButton = std::move(button);
}

void MapPathfinder::OnButtonReleased(Ref<Sprite2DToolkit::UIItemComponent>)
{
    // Stopping first leaves one pending routine and starts its wait anew at each release. Both
    // calls go by name, so the constant must match the coroutine's name.
    StopCoroutine(System::String::New(kClearHeldButtonRoutine));
    StartCoroutine(System::String::New(kClearHeldButtonRoutine));
}

// Keeps the button held past its release, through two frame ends, so that a tap or swipe reported
// just after the release still finds it and is judged by it.
ScriptRuntime::IEnumerator MapPathfinder::ClearHeldButtonLater()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    HeldButton = nullptr;
}

ScriptRuntime::IEnumerator MapPathfinder::EnableSmoothFollowLater()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // Looked up only after the wait, so a camera or follow that is gone by then just ends the
    // routine.
    if (TouchCamera != nullptr && TouchCamera->get_Follow() != nullptr)
        TouchCamera->get_Follow()->EnableSmoothFollow();
}
} // namespace Game::Map
