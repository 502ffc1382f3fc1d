// The scene controller's own life: waking (the avatar placed at its saved position, at a
// named spawn object or on the start node), the zones the avatar walks through, the
// close view's camera angles, the scene's nodes and the tap marker.

#include "Game/Map/GameContext.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/FrontEnd/Title/TitleMapView.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapOverlayRoot.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/PhysicsModule/Physics.h"

namespace Game::Map
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// Map scenes whose arrival the avatar greets with a voice line.
constexpr const char* kGreetedFromScenes[] = {"Harbour", "Market", "Park"};
// The layer whose objects never collide with each other.
constexpr const char* kNoSelfCollisionLayer = "MapCharacters";

// What the title reads of the map: the box of the zone the avatar stands in.
class ZoneTitleMapView final : public Game::FrontEnd::ITitleMapView
{
public:
    // Looks the controller up at each call and keeps no reference to it, so the view stays usable
    // across scene changes. Without a controller or a zone the title gets an empty box.
    NuvroEngine::Bounds CurrentArea() const override
    {
        Ref<GameContext> context = GameContext::Instance();
        Ref<MapZone> zone = context != nullptr ? context->GetCurrentZone() : nullptr;
        return zone != nullptr ? zone->Box : NuvroEngine::Bounds{};
    }
};
// Lives as long as the program, so the pointer handed out in Awake cannot dangle. OnDestroy
// compares this address to tell whether the view is still the installed one.
const ZoneTitleMapView s_ZoneTitleMapView;

// Returns a part of the caller's text without copying it, so the text must outlive the result.
// Only spaces and tabs are cut.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Accepts a number only if it takes up the whole trimmed text: "1.5" passes, "1.5x" does not. The
// value may already be written when false is returned, so callers must not use it then.
bool ParseFiniteFloat(std::string_view text, float& value)
{
    // from_chars does not skip leading blanks, so the space after a comma, as in "(1.0, 2.0,
    // 3.0)", has to go first.
    text = Trimmed(text);
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan" as valid numbers; the last test keeps them out of a
    // position.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

std::string ActiveSceneName()
{
    return System::String::Utf8Of(NuvroEngine::SceneManagement::SceneManager::GetActiveScene().name());
}
} // namespace

// Reads three numbers in round brackets separated by commas. The result is written only when all
// three are good, so on failure the caller's value stays as it was.
bool GameContext::TryParseVector3(const std::string& text, Vector3& result)
{
    if (text.size() < 2 || text.front() != '(' || text.back() != ')')
        return false;
    std::string_view inner(text.data() + 1, text.size() - 2);
    float parts[3];
    for (int i = 0; i < 3; ++i)
    {
        // The first two numbers must be followed by a comma and the third must not. "(1,2)" fails
        // at the second number and "(1,2,3,4)" at the third.
        const size_t comma = inner.find(',');
        if ((i < 2) != (comma != std::string_view::npos))
            return false;
        // For the third number no comma was found, and substr then takes everything that is left.
        if (!ParseFiniteFloat(inner.substr(0, comma), parts[i]))
            return false;
        inner = i < 2 ? inner.substr(comma + 1) : std::string_view();
    }
    result = Vector3{parts[0], parts[1], parts[2]};
    return true;
}

// Bad text gives the zero vector and a log line, so the caller cannot tell it from a real
// "(0,0,0)". PlaceAvatar calls TryParseVector3 instead, because it needs to know the difference.
Vector3 GameContext::ParseVector3(Ref<System::String> text)
{
    Vector3 result{0.0f, 0.0f, 0.0f};
    const std::string utf8 = System::String::Utf8Of(text);
    if (!TryParseVector3(utf8, result))
        NuvroEngine::Debug::Log(System::String::New(kBadPositionLog + utf8));
    return result;
}

// Takes over as the current controller, then sets up scene name, physics, music, avatar, HUD and
// camera in that order. The avatar must be placed after the name of the previous scene has been
// read, since that decides the greeting.
void GameContext::Awake()
{
    SetInstance(Ref<GameContext>(this));
    // The node list is stored with the scene as a field, so a loaded scene brings an empty
    // one: the scene's nodes are looked up anew on first use.
    MapNodes = nullptr;
    // Must be read before set_Current below overwrites it with this scene's name.
    const std::string previous = System::String::Utf8Of(get_Current());
    bool greeted = false;
    for (const char* name : kGreetedFromScenes)
        greeted = greeted || previous == name;
    set_Current(System::String::New(ActiveSceneName()));
    NuvroEngine::Application::set_targetFrameRate(kTargetFrameRate);
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(kNoSelfCollisionLayer));
    NuvroEngine::Physics::IgnoreLayerCollision(layer, layer, true);
    if (Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Instance(); manager != nullptr)
        manager->SetActiveState(true);
    Game::FrontEnd::ITitleMapView::SetCurrent(&s_ZoneTitleMapView);

    // Object B is switched off after the stop, which leaves A as the active side from which the
    // first music change starts.
    StopMusic();
    if (MusicObjectB != nullptr)
        MusicObjectB->SetActive(false);
    // Cleared first because PlaceAvatar sets it only when a spawn object was named; the saved
    // position and the plain start node leave it alone.
    ArrivedFromListedScene = false;
    PlaceAvatar(greeted);
    if (Ref<GameHud> hud = GameHud::Instance(); NuvroEngine::Object::op_Implicit(hud.Get()))
    {
        if (NuvroEngine::Object::op_Implicit(hud->figurePanel.Get()))
        {
            hud->figurePanel->Bind(Game::Figures::PlayerData::Instance(), true);
            hud->figurePanel->Close();
        }
        if (NuvroEngine::Object::op_Implicit(hud->coinCounter.Get()))
            hud->coinCounter->Bind(Game::Figures::PlayerData::Instance());
        if (NuvroEngine::Object::op_Implicit(hud->pausePanel.Get()))
            if (Ref<Game::FrontEnd::PauseMenu> menu = hud->pausePanel->GetComponent<Game::FrontEnd::PauseMenu>(); NuvroEngine::Object::op_Implicit(menu.Get()))
                menu->SetDebugObjectsActive(PauseButtonFlag);
    }

    const int32_t angles = CameraAngles != nullptr ? CameraAngles->Count() : 0;
    // Keeps the scene's default inside the list: with 4 angles a default of 7 becomes 3 and -1
    // becomes 0. An empty list is handled apart, since clamp needs an upper bound that is not
    // below the lower one.
    CameraAngleIndex = angles > 0 ? std::clamp(DefaultCameraAngle, 0, angles - 1) : 0;
    // A tween still running on the camera's transform is stopped, so that it does not work against
    // the angle set here.
    ApplyCameraAngle(true);
    // The item scene is left behind: the object it opened with goes.
    if (ItemSceneHandOver* handOver = ItemSceneHandOver::Installed(); handOver != nullptr)
        handOver->SetItem(nullptr);
}

// A named spawn object comes before the saved position, which is read only when no name is set.
// The start node is used when the chosen source is missing or unreadable. On each path the camera
// target is moved along with the avatar.
void GameContext::PlaceAvatar(bool greeted)
{
    Ref<NuvroEngine::Transform> avatar = PathFinder->transform();
    const std::string spawnName = SpawnObjectName();
    if (spawnName.empty())
    {
        const std::optional<std::string> saved = Game::Figures::SaveSystem::GetString(kAvatarPositionKey);
        Vector3 position{};
        if (saved.has_value() && TryParseVector3(*saved, position))
        {
            avatar->set_position(position);
            CameraTarget->set_position(avatar->position());
            return;
        }
        // A position that was never saved is normal and stays silent; only text that cannot be
        // read is logged.
        if (saved.has_value())
            NuvroEngine::Debug::Log(System::String::New(kBadPositionLog + *saved));
        PlaceAvatarOnStartNode();
        return;
    }
    Ref<NuvroEngine::GameObject> spawn = NuvroEngine::GameObject::Find(System::String::New(spawnName));
    if (spawn != nullptr)
    {
        avatar->set_position(spawn->transform()->position());
        CameraTarget->set_position(avatar->position());
    }
    else
        PlaceAvatarOnStartNode();
    // Also set when the named object was not found and the start node was used instead.
    ArrivedFromListedScene = greeted;
    // The name serves for one arrival. Left in place, it would override the saved position on the
    // next waking too.
    SetSpawnObjectName("");
}

// Unlike the other placements this one also tells PathFinder which node the avatar stands on. The
// camera target reads the avatar's position, so it has to be set after the move.
void GameContext::PlaceAvatarOnStartNode()
{
    PathFinder->transform()->set_position(StartNode->transform()->position());
    PathFinder->SetAvatarNode(StartNode);
    CameraTarget->set_position(PathFinder->transform()->position());
    SetStartedAtStartNode(StartNodeFlag);
}

void GameContext::OnDestroy()
{
    // Another view may have been installed since Awake, and that one must stay.
    if (&Game::FrontEnd::ITitleMapView::Current() == &s_ZoneTitleMapView)
        Game::FrontEnd::ITitleMapView::SetCurrent(nullptr);
    if (Ref<GameEvents> hub = GameEvents::Current(); NuvroEngine::Object::op_Implicit(hub.Get()))
    {
        // The hub can outlive this controller, so its handlers are taken off here. They are built
        // anew from the same object and method, which is what identifies them for removal.
        hub->remove_ScreenEvent(GameEvents::Handler(Ref<GameContext>(this), &GameContext::OnDayChanged));
        hub->remove_StateEvent(GameEvents::Handler(Ref<GameContext>(this), &GameContext::OnDayChanged));
    }
    m_ZoneChanged.Clear();
    m_MarkerFocused.Clear();
    m_Leaving.Clear();
    if (Ref<MapOverlayRoot> overlay = MapOverlayRoot::Instance(); overlay != nullptr)
        overlay->gameObject()->SetActive(false);
    SetInstance(nullptr);
}

// Runs the zone check at most once per interval and only while tracking is on. Exactly
// kZoneCheckInterval seconds after the last check is still too early.
void GameContext::Update()
{
    if (!ZoneTracking)
        return;
    const float now = NuvroEngine::Time::time();
    if (now - LastZoneCheck <= kZoneCheckInterval)
        return;
    LastZoneCheck = now;
    UpdateZone();
}

// Falls back to the first slot when no zone has the current id, so the caller gets a zone even
// before one was entered. The result is null if there are no zones or that first slot is empty.
Ref<MapZone> GameContext::GetCurrentZone() const
{
    if (Zones == nullptr || Zones->Length() == 0)
        return nullptr;
    for (int32_t i = 0; i < static_cast<int32_t>(Zones->Length()); ++i)
        if ((*Zones)[i] != nullptr && (*Zones)[i]->ZoneId == CurrentZone)
            return (*Zones)[i];
    return (*Zones)[0];
}

// Counts a zone with id 0 as well, which UpdateZone skips.
bool GameContext::IsInAnyZone(Vector3 point) const
{
    if (Zones != nullptr)
        for (int32_t i = 0; i < static_cast<int32_t>(Zones->Length()); ++i)
            if ((*Zones)[i] != nullptr && (*Zones)[i]->Box.Contains(point))
                return true;
    return false;
}

// Leaving all boxes changes nothing: the last zone stays current until the avatar enters another
// one. A zone with id 0 is never entered this way.
void GameContext::UpdateZone()
{
    if (Zones == nullptr)
        return;
    const Vector3 avatar = PathFinder->transform()->position();
    // The walk goes on after a hit: of overlapping boxes the last that differs wins.
    for (int32_t i = 0; i < static_cast<int32_t>(Zones->Length()); ++i)
    {
        const Ref<MapZone>& zone = (*Zones)[i];
        if (zone == nullptr || zone->ZoneId == 0 || zone->ZoneId == CurrentZone || !zone->Box.Contains(avatar))
            continue;
        // Set before the event, so that listeners who ask for the current zone get the new one.
        // With zone 1 current and the avatar in the boxes of 2 and then 3, one pass raises the
        // event for 2 and for 3, and ends on 3.
        CurrentZone = zone->ZoneId;
        m_ZoneChanged.Invoke(CurrentZone);
    }
}

// Searches the scene on the first call and keeps the list until Awake drops it. A node that
// appears after the search is not added here.
const Ref<GameContext::NodeList>& GameContext::get_MapNodes()
{
    if (MapNodes.Get() != nullptr)
        return MapNodes;
    MapNodes = ScriptRuntime::New<NodeList>();
    Ref<ScriptRuntime::Array<Ref<MapNodeBase>>> found = NuvroEngine::Object::FindObjectsOfType<MapNodeBase>();
    if (found != nullptr)
        for (int32_t i = 0; i < static_cast<int32_t>(found->Length()); ++i)
            MapNodes->Add((*found)[i]);
    return MapNodes;
}

// Returns null if no node qualifies. Of two nodes at the same distance the one earlier in the list
// wins, because a later one has to be strictly nearer.
Ref<MapNodeBase> GameContext::FindNearestNode(bool activeOnly, Vector3 point)
{
    const Ref<NodeList>& nodes = get_MapNodes();
    Ref<MapNodeBase> nearest;
    float nearestSquared = 0.0f;
    for (int32_t i = 0; i < nodes->Count(); ++i)
    {
        const Ref<MapNodeBase>& node = (*nodes)[i];
        if (node == nullptr)
            continue;
        // Squared distances order the nodes just as the real ones would, without a square root per
        // node.
        const float squared = Vector3::SqrMagnitude(node->NodeTransform()->position() - point);
        // Whether the node may be taken is asked only of a node that would be the nearest.
        if ((nearest == nullptr || squared < nearestSquared) && !node->IsTemporaryNode() &&
            (!activeOnly || node->gameObject()->activeInHierarchy()))
        {
            // The distance is updated only for an accepted node, so a temporary or inactive node
            // close by cannot hide a usable one further off.
            nearest = node;
            nearestSquared = squared;
        }
    }
    return nearest;
}

// Without a list, or with an index outside it, the close view keeps the rotation it has.
void GameContext::ApplyCameraAngle(bool killTweens)
{
    if (CameraAngles == nullptr || CameraAngleIndex < 0 || CameraAngleIndex >= CameraAngles->Count())
        return;
    TouchCamera->set_CloseViewRotation((*CameraAngles)[CameraAngleIndex]);
    if (killTweens)
        Tweening::TweenHost::KillTarget(TouchCamera->transform(), false);
}

void GameContext::AdvanceCameraAngle()
{
    const int32_t count = CameraAngles != nullptr ? CameraAngles->Count() : 0;
    // Wraps at the end: with 3 angles the index goes 0, 1, 2, 0. With no angles it stays at 0.
    CameraAngleIndex = CameraAngleIndex + 1 >= count ? 0 : CameraAngleIndex + 1;
    ApplyCameraAngle(false);
}

// Listeners hear of every call, even one without a marker; the camera target moves only if the
// marker has an owner to move to.
void GameContext::FocusMarker(Ref<Game::FrontEnd::MenuPanel> marker, bool first, bool second)
{
    if (!m_MarkerFocused.IsEmpty())
        m_MarkerFocused.Invoke(marker, first, second);
    if (marker != nullptr && marker->Owner != nullptr)
        Tweening::Move(CameraTarget, marker->Owner->transform()->position(), kMarkerFocusSeconds);
}

// Closes the taps behind itself, so further calls are dropped until EnableTapsAfterDelay opens
// them again. Once the map is being left nothing is shown.
void GameContext::ShowMarkerAt(Vector3 point)
{
    if (!TapsEnabled || Leaving)
        return;
    TapsEnabled = false;
    StartCoroutine(System::String::New(kEnableTapsRoutine));
    TapMarkerObject->transform()->set_position(point);
    // The parent may be switched off, and a child under an inactive parent would not be visible
    // however active it is itself.
    if (Ref<NuvroEngine::Transform> parent = TapMarkerObject->transform()->parent(); parent != nullptr)
        parent->gameObject()->SetActive(true);
    if (TapMarker != nullptr)
        TapMarker->gameObject()->SetActive(true);
    if (TapMarkerInner != nullptr)
        TapMarkerInner->SetActive(true);
    if (TapMarkerAnimator != nullptr)
        TapMarkerAnimator->Play(System::String::New(kMarkerShowState));
    FocusMarker(TapMarker, true, true);
}

ScriptRuntime::IEnumerator GameContext::EnableTapsAfterDelay()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kTapReopenDelay);
    TapsEnabled = true;
}

void GameContext::UpdateMarkerAnimation()
{
    // A hidden marker is left alone, so this can be called whether or not a tap is being shown.
    if (TapMarkerObject == nullptr || TapMarker == nullptr || !TapMarker->gameObject()->activeSelf() || TapMarkerAnimator == nullptr)
        return;
    NuvroEngine::AnimatorStateInfo state = TapMarkerAnimator->GetCurrentAnimatorStateInfo(0);
    // The show and hide animations are left to play out; the idle one is started only when the
    // animator is in neither of them.
    if (!state.IsName(System::String::New(kMarkerShowState)) && !state.IsName(System::String::New(kMarkerHideState)))
        TapMarkerAnimator->Play(System::String::New(kMarkerIdleState));
}
} // namespace Game::Map
