/*
 * Builds a map scene around one GameContext and leaves it asleep, so a test can still adjust the
 * scene before Awake runs. SetUp installs the fake engine calls first and then creates the
 * controller's scene objects; TearDown drops the fixture's references to the scene before it
 * removes the fakes. Tests drive the controller through m_Context and check the recorded calls in
 * frameRates, multiTouch and unloads, or the audio source states. The helpers go through
 * m_Context, so after RenewController they act on the new controller.
 */
#pragma once
// Test support: the map's scene controller in a scene of its own on the real player loop.
// The avatar is a path finder without a graph, the touch camera an inactive rig, the
// music sources fakes over the audio module's test calls (each on an object of its own),
// the saves in memory and the active scene a map of a fixed name. Wake() sets the
// controller's object active, which runs its Awake. Nodes are made with MakeNode.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/Title/TitleMapView.h"
#include "Game/Map/MapOverlayRoot.h"
#include "Game/Map/MapTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/AudioModule/TestAudioCalls.h"
#include "ScriptApi/Calls/ScriptCallTypes.h"

namespace Game::Map
{
class MapControllerTest : public MapSceneTest
{
protected:
    static constexpr const char* kSceneName = GameContext::kMapSceneName;

    // The base scene comes first because the Make calls below rely on it. The saves, tuning and
    // fakes are in place before the controller component is created.
    void SetUp() override
    {
        MapSceneTest::SetUp();
        MapOverlayRoot::ResetStatics();
        m_Saves = std::make_unique<Game::Figures::TestSaveSystem>();
        m_Tuning = std::make_unique<TestMapTuning>();
        m_Tuning->defaultMapSceneName = "Default Map";
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The audio fakes are built over m_Fakes, so m_Fakes must exist first and must outlive
        // them.
        m_Audio = std::make_unique<NuvroEngine::TestAudioCalls>(*m_Fakes);
        // The handle 3 is arbitrary here: the name lookup below ignores its argument and gives
        // kSceneName for whatever handle it gets.
        m_Fakes->Add<void(int32_t*)>("NuvroEngine.SceneManagement.SceneManager::GetActiveScene_Injected", [](int32_t* handle) { *handle = 3; }).Static();
        m_Fakes->Add<ScriptRuntime::Object*(int32_t)>("NuvroEngine.SceneManagement.Scene::GetNameInternal", [this](int32_t) -> ScriptRuntime::Object* {
                   // The call hands back a raw pointer, so the member keeps the string referenced
                   // after the lambda returns.
                   m_SceneNameText = System::String::New(kSceneName);
                   return m_SceneNameText.Get();
               })
            .Static();
        m_Fakes->Add<void(int32_t)>("NuvroEngine.Application::set_targetFrameRate(System.Int32)", [this](int32_t rate) { frameRates.push_back(rate); }).Static();
        m_Fakes->Add<void(bool)>("NuvroEngine.Input::set_multiTouchEnabled(System.Boolean)", [this](bool enabled) { multiTouch.push_back(enabled); }).Static();
        // Every layer name maps to layer 12, so tests cannot tell layers apart by number.
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object*) { return 12; }).Static();
        m_Fakes->Add<void(int32_t, int32_t, bool)>("NuvroEngine.Physics::IgnoreLayerCollision(System.Int32,System.Int32,System.Boolean)").Static();
        // The engine's box test: the borders belong to the box.
        m_Fakes->Add<bool(const AABB*, const Vector3f*)>(
                   "NuvroEngine.Bounds::Contains_Injected(NuvroEngine.Bounds&,NuvroEngine.Vector3&)",
                   [](const AABB* engineBox, const Vector3f* enginePoint) {
                       // The engine's records have the script side's layout.
                       const auto* box = reinterpret_cast<const NuvroEngine::Bounds*>(engineBox);
                       const auto* point = reinterpret_cast<const NuvroEngine::Vector3*>(enginePoint);
                       // The comparison includes the border: with centre 0 and extent 5 on an
                       // axis, 5 is inside and 5.1 is outside. A point must pass on all three
                       // axes.
                       return std::fabs(point->x - box->center.x) <= box->extents.x && std::fabs(point->y - box->center.y) <= box->extents.y &&
                              std::fabs(point->z - box->center.z) <= box->extents.z;
                   })
            .Static();
        // The resources hold nothing unless a test installs its table.
        m_Fakes->Add<ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*)>(
                   "NuvroEngine.Resources::Load", [](ScriptRuntime::Object*, ScriptRuntime::Object*) -> ScriptRuntime::Object* { return nullptr; })
            .Static();
        // Only the pointer is recorded. The asset itself is left alone, so a test can compare the
        // entry with the object it expected to be unloaded.
        m_Fakes->Add<void(ScriptRuntime::Object*)>("NuvroEngine.Resources::UnloadAsset", [this](ScriptRuntime::Object* asset) { unloads.push_back(asset); })
            .Static();

        m_ControllerObject = Make("Map Controller");
        // Deactivated before the component is added, since adding it to an active object would run
        // Awake before the fields below are filled in.
        m_ControllerObject->SetActive(false);
        m_Context = m_ControllerObject->AddComponent<GameContext>();
        m_Avatar = Make("Avatar")->AddComponent<TestMapPathfinderBase>();
        m_Context->PathFinder = m_Avatar;
        m_Context->CameraTarget = Make("Camera Target")->transform();
        Ref<NuvroEngine::GameObject> rig = Make("Camera Rig");
        // The rig is inactive for the same reason: the touch camera component is added without
        // being woken.
        rig->SetActive(false);
        m_Context->TouchCamera = rig->AddComponent<TouchCameraController>();
        // Gives three distinct angles: (30, 0, 0), (40, 45, 0) and (50, 90, 0), so a test can tell
        // from the rotation which entry was used.
        for (int i = 0; i < 3; ++i)
            m_Context->CameraAngles->Add(NuvroEngine::Vector3{30.0f + 10.0f * static_cast<float>(i), 45.0f * static_cast<float>(i), 0.0f});
        m_Context->StartNode = MakeNode("Start Node", {5.0f, 0.0f, 5.0f});
        m_Context->MusicObjectA = Make("Music A");
        m_Context->MusicObjectB = Make("Music B");
        m_Context->MusicSourceA = NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioSource>();
        m_Context->MusicSourceB = NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioSource>();
    }
    void TearDown() override
    {
        // The time scale and the two current instances below are global state, so they are put
        // back here to keep one test from affecting the next.
        NuvroEngine::Time::set_timeScale(1.0f);
        Game::FrontEnd::ITitleMapView::SetCurrent(nullptr);
        Game::FrontEnd::ITitleTransitionManager::SetInstance(nullptr);
        // The fixture's own references go before the base tears the scene down, while the fakes
        // are still installed for engine calls made during that teardown.
        m_Context = nullptr;
        m_Avatar = nullptr;
        m_ControllerObject = nullptr;
        m_Tuning->locationStages.clear();
        MapSceneTest::TearDown();
        m_SceneNameText = nullptr;
        // Reverse order of creation: the audio fakes refer to m_Fakes and so must go before it.
        m_Audio.reset();
        m_Fakes.reset();
        m_Tuning.reset();
        m_Saves.reset();
        MapOverlayRoot::ResetStatics();
    }

    // Whatever Awake should see on m_Context has to be set before this call.
    void Wake() { m_ControllerObject->SetActive(true); }
    // The resources a test installs, holding the inactive dialogue player prefab the
    // controller loads.
    void InstallDialoguePlayer()
    {
        Game::Core::TestResourceTable::Install();
        ScriptRuntime::Ref<NuvroEngine::GameObject> prefab = Make("DialoguePlayer");
        prefab->SetActive(false);
        Game::Core::TestResourceTable::AddObject(GameContext::kDialoguePlayerPath, prefab);
    }
    // A touch camera in the overview that looks straight down: screen (x, y) is the
    // ground's (x / 100, y / 100). The tap marker is a plain object.
    void UseTopDownCamera()
    {
        // Call this after SetUp, as it fills in the touch camera made there. The projection
        // ignores the screen depth and always gives height 7: screen (250, 400) becomes world
        // (2.5, 7, 4).
        m_Fakes->Add<float(ScriptRuntime::Object*)>("NuvroEngine.Camera::get_nearClipPlane()", [](ScriptRuntime::Object*) { return 0.3f; });
        m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::ScreenToWorldPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](ScriptRuntime::Object*, const Vector3f* screen, int32_t, Vector3f* world) {
                const auto* in = reinterpret_cast<const NuvroEngine::Vector3*>(screen);
                *reinterpret_cast<NuvroEngine::Vector3*>(world) = NuvroEngine::Vector3{in->x / 100.0f, 7.0f, in->y / 100.0f};
            });
        m_Context->TouchCamera->Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        // The camera's transform belongs to an object made with the rig's object as its parent, so
        // it stays with the rig when the controller is renewed.
        m_Context->TouchCamera->CameraTransform = Make("Map Camera", m_Context->TouchCamera->gameObject())->transform();
        m_Context->TouchCamera->IsOverview = true;
        m_Context->TapMarkerObject = Make("Tap Marker");
    }
    // Ends the controller and makes the next one, asleep, over the same scene pieces.
    void RenewController()
    {
        // Keeps the old component referenced past the destruction of its object, because its
        // fields are still read below.
        Ref<GameContext> previous = m_Context;
        NuvroEngine::Object::DestroyImmediate(m_ControllerObject.Get());
        m_ControllerObject = Make("Next Map Controller");
        // Asleep again, so a test calls Wake once more to start the new controller.
        m_ControllerObject->SetActive(false);
        m_Context = m_ControllerObject->AddComponent<GameContext>();
        // The references are shared, not cloned, so changes the first controller made to these
        // objects are visible to the next one. Fields not listed here, such as TapMarkerObject,
        // keep the new component's own values.
        m_Context->PathFinder = previous->PathFinder;
        m_Context->CameraTarget = previous->CameraTarget;
        m_Context->TouchCamera = previous->TouchCamera;
        m_Context->CameraAngles = previous->CameraAngles;
        m_Context->StartNode = previous->StartNode;
        m_Context->Zones = previous->Zones;
        m_Context->MusicObjectA = previous->MusicObjectA;
        m_Context->MusicObjectB = previous->MusicObjectB;
        m_Context->MusicSourceA = previous->MusicSourceA;
        m_Context->MusicSourceB = previous->MusicSourceB;
    }
    ScriptRuntime::Ref<TestMapNode> MakeNode(const std::string& name, NuvroEngine::Vector3 position, bool temporary = false)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> object = Make(name);
        // The position is set before the node component is added, so it is already right for code
        // that runs as the component is added. The temporary flag is set only afterwards.
        object->transform()->set_position(position);
        ScriptRuntime::Ref<TestMapNode> node = object->AddComponent<TestMapNode>();
        node->temporary = temporary;
        return node;
    }
    ScriptRuntime::Ref<MapZone> AddZone(int32_t id, NuvroEngine::Vector3 centre, NuvroEngine::Vector3 size)
    {
        ScriptRuntime::Ref<MapZone> zone = ScriptRuntime::New<MapZone>();
        zone->ZoneId = id;
        zone->Box = NuvroEngine::Bounds::New(centre, size);
        const int32_t count = static_cast<int32_t>(m_Context->Zones->Length());
        // The script array has a fixed length, so adding a zone copies the old entries into an
        // array one longer and puts the new zone last. With two zones present, the new one gets
        // index 2. A reference taken earlier to the old array does not show it.
        ScriptRuntime::Ref<GameContext::ZoneArray> zones = ScriptRuntime::NewArray<ScriptRuntime::Ref<MapZone>>(count + 1);
        for (int32_t i = 0; i < count; ++i)
            (*zones)[i] = (*m_Context->Zones)[i];
        (*zones)[count] = zone;
        m_Context->Zones = zones;
        return zone;
    }
    ScriptRuntime::Ref<NuvroEngine::AudioClip> Clip()
    {
        ScriptRuntime::Ref<NuvroEngine::AudioClip> clip = NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioClip>();
        // Held by the fixture, so the clip stays referenced even when the test keeps only a raw
        // pointer to it.
        m_Clips.push_back(clip);
        return clip;
    }
    // Looks the source up through m_Context on each call. RenewController carries the sources
    // over, so the state read afterwards is that of the same source.
    NuvroEngine::TestAudioCalls::SourceState& SourceA() { return m_Audio->Of(m_Context->MusicSourceA.Get()); }
    NuvroEngine::TestAudioCalls::SourceState& SourceB() { return m_Audio->Of(m_Context->MusicSourceB.Get()); }
    NuvroEngine::Vector3 AvatarPosition() { return m_Avatar->transform()->position(); }

    // Member function bodies can use this alias although it is declared last, but return types
    // above it must spell out ScriptRuntime::Ref.
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;

    std::unique_ptr<Game::Figures::TestSaveSystem> m_Saves;
    std::unique_ptr<TestMapTuning> m_Tuning;
    // Declared before m_Audio, so the default destruction order also removes the audio fakes
    // first.
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<NuvroEngine::TestAudioCalls> m_Audio;
    ScriptRuntime::Ref<System::String> m_SceneNameText;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_ControllerObject;
    ScriptRuntime::Ref<GameContext> m_Context;
    ScriptRuntime::Ref<TestMapPathfinderBase> m_Avatar;
    std::vector<ScriptRuntime::Ref<NuvroEngine::AudioClip>> m_Clips;
    // These three lists grow in call order and are not cleared by Wake or RenewController, so
    // entries from a first controller stay ahead of those from the next.
    std::vector<int32_t> frameRates;
    std::vector<bool> multiTouch;
    std::vector<ScriptRuntime::Object*> unloads;
};
} // namespace Game::Map
