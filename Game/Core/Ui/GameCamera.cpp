/*
 * Keeps the camera behaviour that last woke in a static reference and hands out one transform per
 * anchor point of its view. Awake fills the anchor list from children already placed and fetches
 * the engine camera; GetAnchor searches that list before it makes and stores a new anchor, so
 * Awake has to run first. The static helpers pick an engine camera by culling mask and carry a
 * position from one camera's world to another's. The attachment coroutine reaches its anchor
 * through the static reference once its wait is over.
 */
#include "Game/Core/Ui/GameCamera.h"

#include <string>

#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

namespace
{
Ref<GameCamera> s_GameCameraInstance;
}

Ref<GameCamera> GameCamera::Instance()
{
    return s_GameCameraInstance;
}

void GameCamera::ResetStatics()
{
    s_GameCameraInstance = nullptr;
}

Ref<NuvroEngine::Camera> GameCamera::FindCameraFor(const Ref<NuvroEngine::GameObject>& gameObject)
{
    // A layer number becomes a mask with one bit: layer 5 gives 1 << 5 = 32. The shift is done
    // unsigned so that layer 31 reaches the top bit without overflowing a signed int.
    return FindCameraRendering(static_cast<int32_t>(1u << static_cast<uint32_t>(gameObject->layer())));
}

Ref<NuvroEngine::Camera> GameCamera::FindCameraRendering(int32_t mask)
{
    // Masks are compared as unsigned bits and tested against zero, not for being positive, because
    // a mask with the top bit set is negative as an int32_t.
    const uint32_t bits = static_cast<uint32_t>(mask);
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::Camera>>> cameras = NuvroEngine::Camera::allCameras();
    for (int64_t i = 0; i < cameras->Length(); ++i)
        if ((*cameras)[i] != nullptr && (static_cast<uint32_t>((*cameras)[i]->cullingMask()) & bits) != 0)
            return (*cameras)[i];
    return nullptr;
}

NuvroEngine::Vector3 GameCamera::ConvertPosition(const Ref<NuvroEngine::Camera>& from, const Ref<NuvroEngine::Camera>& to, NuvroEngine::Vector3 position)
{
    if (from == nullptr || to == nullptr)
    {
        NuvroEngine::Debug::Log(System::String::New(kMissingCameraText));
        return position;
    }
    // The whole screen point, z included, goes into the second conversion.
    return to->ScreenToWorldPoint(from->WorldToScreenPoint(position));
}

const char* GameCamera::AnchorName(Anchor point)
{
    static constexpr const char* kNames[] = {"LowerLeft", "LowerCenter", "LowerRight", "MiddleLeft", "MiddleCenter",
                                             "MiddleRight", "UpperLeft", "UpperCenter", "UpperRight"};
    const int index = static_cast<int>(point);
    // The enum's number is the index, so the table must keep the enum's order. A value outside 0
    // to 8 gives an empty name instead of reading past the table.
    return index >= 0 && index < 9 ? kNames[index] : "";
}

NuvroEngine::Vector3 GameCamera::ScreenToWorld(float x, float y, float z)
{
    return viewCamera->ScreenToWorldPoint(NuvroEngine::Vector3{x, y, z});
}

GameCamera::TransformRef GameCamera::GetAnchor(Anchor point)
{
    // A stored anchor is returned as it is; creation below happens only for a point with no entry.
    for (const auto& [held, anchor] : m_Anchors)
        if (held == point)
            return anchor;
    Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(
        System::String::New(std::string(kAnchorNamePrefix) + AnchorName(point) + kAnchorNameSuffix));
    TransformRef anchor = made->transform();
    TransformRef own = transform();
    // The parent is set first, so the local values below are relative to the camera and replace
    // whatever the reparenting left in them. A camera at local z -10 gives the anchor local z 10.
    anchor->SetParent(own);
    // The anchor sits at the depth of the camera's parent.
    anchor->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, -own->localPosition().z});
    anchor->set_localRotation(NuvroEngine::Quaternion::identity());
    anchor->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    Ref<Sprite2DToolkit::CameraAnchorComponent> component = made->AddComponent<Sprite2DToolkit::CameraAnchorComponent>();
    component->SetAnchorCamera(viewCamera);
    component->SetAnchorPoint(point);
    m_Anchors.emplace_back(point, anchor);
    return anchor;
}

void GameCamera::Awake()
{
    s_GameCameraInstance = this;
    viewCamera = gameObject()->GetComponent<NuvroEngine::Camera>();
    m_Anchors.clear();
    TransformRef own = transform();
    // The search also returns components deeper than the direct children, which is why each one's
    // parent is checked below.
    auto found = gameObject()->GetComponentsInChildren<Sprite2DToolkit::CameraAnchorComponent>(false);
    for (const Ref<Sprite2DToolkit::CameraAnchorComponent>& component : *found.Get())
    {
        TransformRef anchor = component->transform();
        if (anchor->parent().Get() != own.Get())
            continue;
        const Anchor point = component->AnchorPoint();
        bool taken = false;
        for (const auto& held : m_Anchors)
            taken = taken || held.first == point;
        // The duplicate's whole game object is destroyed, and it never enters the list, so
        // GetAnchor cannot return it.
        if (taken)
            NuvroEngine::Object::Destroy(component->gameObject().Get());
        else
            m_Anchors.emplace_back(point, anchor);
    }
}

void GameCamera::OnDestroy()
{
    // If another camera woke after this one, the static reference already points to that camera
    // and must survive the destruction of this one.
    if (s_GameCameraInstance.Get() == this)
        s_GameCameraInstance = nullptr;
}

ScriptRuntime::IEnumerator CenterAnchorAttachment::Start()
{
    // The camera is looked up only after the wait, so one that wakes during that second is still
    // found.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kDelaySeconds);
    Ref<NuvroEngine::GameObject> spawned = ObjectPool::Spawn(System::String::New(kAttachedPath), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f}, true);
    Ref<GameCamera> camera = GameCamera::Instance();
    if (camera == nullptr || spawned == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Ref<NuvroEngine::Transform> attached = spawned->transform();
    attached->SetParent(camera->MiddleCenterAnchor(), true);
    // Set after the parent, so the object ends exactly on the anchor wherever it was spawned.
    attached->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
}
} // namespace Game::Core

namespace
{
void TraverseGameCamera(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The list is a std::vector that is not registered as a field, so each transform it holds is
    // reported to the visitor here. The paired points are plain values and need no visit.
    for (auto& held : static_cast<Game::Core::GameCamera*>(object)->m_Anchors)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&held.second));
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Core::GameCamera, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "GameCamera")
{
    using Game::Core::GameCamera;
    c.Traverse(&TraverseGameCamera);
    c.Field("viewCamera", &GameCamera::viewCamera);
    c.Method("Awake", &GameCamera::Awake);
    c.Method("OnDestroy", &GameCamera::OnDestroy);
}

NUVRO_SCRIPT_CLASS(Game::Core::CenterAnchorAttachment, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "CenterAnchorAttachment")
{
    c.Method("Start", &Game::Core::CenterAnchorAttachment::Start);
}
