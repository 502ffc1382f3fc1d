/*
 * Gathers the views that texture mip streaming works from. Controllers register their instance IDs
 * with the manager, whose Update runs from an early-update slot of the player loop and adds one
 * view per usable controller to the global streaming data. When the quality level asks for all
 * cameras, a second pass adds those without a controller. The manager only appends: the views are
 * consumed and emptied elsewhere.
 */
#include "Runtime/Streaming/StreamingController.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/TextureStreamingData.h"
#include "Runtime/Transform/Transform.h"

TypeRecord StreamingController::s_Type;
TypeRecord StreamingManager::s_Type;

namespace
{
// The second value is the initialized flag that IsStreamingModuleInitialized reads; it starts
// false, and the descriptor is handed to the module callbacks at registration.
ModuleDescriptor s_StreamingModule = {"Streaming", false};

Vector3f TransformPosition(GameObject& gameObject)
{
    Nuvro::Component* transform = gameObject.GetTransformComponent();
    // A missing transform, or a component of another type, gives the world origin instead of
    // failing.
    return transform != nullptr && transform->Is<Transform>() ? static_cast<Transform*>(transform)->GetPosition() : Vector3f(0, 0, 0);
}

// The camera's own view: its projection, world position, field of view, size and the
// height of its pixel rectangle.
StreamingView CameraStreamingView(Camera& camera, float mipBias)
{
    StreamingView view;
    view.orthographic = camera.GetOrthographic() ? 1 : 0;
    const Vector3f position = camera.GetGameObject() != nullptr ? TransformPosition(*camera.GetGameObject()) : Vector3f(0, 0, 0);
    view.positionX = position.x;
    view.positionY = position.y;
    view.positionZ = position.z;
    view.fieldOfView = camera.GetFov();
    view.orthographicSize = camera.GetOrthographicSize();
    const float height = camera.GetPixelRect().height;
    // Truncated; a height outside the int range (never a real screen) counts as 0.
    view.height = height >= -2147483648.0f && height < 2147483648.0f ? int32_t(height) : 0;
    view.mipBias = mipBias;
    return view;
}

// A view from the game object's transform: a perspective of 60 degrees at its position,
// as high as the screen.
StreamingView TransformStreamingView(GameObject& gameObject, float mipBias)
{
    StreamingView view;
    const Vector3f position = TransformPosition(gameObject);
    view.positionX = position.x;
    view.positionY = position.y;
    view.positionZ = position.z;
    // The orthographic field keeps its default of 0, which makes this view a perspective one; the
    // size of 1 only fills the field.
    view.fieldOfView = 60.0f;
    view.orthographicSize = 1.0f;
    ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager the height is 0.
    view.height = screen != nullptr ? int32_t(float(screen->GetHeight())) : 0;
    view.mipBias = mipBias;
    return view;
}

void UpdateStreamingManager()
{
    // The manager is looked up on each call, so the callback holds no pointer that could go stale
    // and does nothing while none is installed.
    if (StreamingManager* manager = GetStreamingManager())
        manager->Update();
}

void AddCameraViews(const std::list<int32_t>& cameras, TextureStreamingData& data)
{
    for (int32_t id : cameras)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->Is<Camera>())
            continue;
        Camera& camera = *static_cast<Camera*>(object);
        GameObject* gameObject = camera.GetGameObject();
        // A camera with a controller belongs to the first pass of Update, which applies the
        // controller's bias; adding it here would give it a second view with bias 0. The test asks
        // only whether the component is there, so a disabled camera with a controller gets no view
        // from either pass.
        if (gameObject != nullptr && gameObject->QueryComponent<StreamingController>() != nullptr)
            continue;
        data.AddView(CameraStreamingView(camera, 0.0f));
    }
}
} // namespace

template<typename Fields>
void StreamingController::TransferFields(Fields& fields)
{
    // The one field list behind writing, reading, tree building and checked reading. A field added
    // here reaches all four in the same order.
    fields.Basic("m_StreamingMipmapBias", m_StreamingMipmapBias);
}

void StreamingController::WriteToStream(StreamWriteTransfer& transfer)
{
    // The base class's data comes first in all four transfer methods, so what is written and what
    // is read stay in step.
    Behaviour::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void StreamingController::ReadFromStream(StreamReadTransfer& transfer)
{
    Behaviour::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void StreamingController::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void StreamingController::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

void StreamingController::RegisterWithManager()
{
    GetBehaviourManager().AddBehaviour(m_UpdateNode, kEngineBehaviourExecutionOrder);
    // The manager gets the instance ID, not a pointer, so a controller that is destroyed cannot
    // leave a dangling entry; Update resolves the ID each frame.
    if (StreamingManager* manager = GetStreamingManager())
        manager->AddController(GetInstanceID());
}

void StreamingController::UnregisterFromManager()
{
    // Leaves the behaviour list even when no manager exists to take the ID from.
    m_UpdateNode.RemoveFromList();
    if (StreamingManager* manager = GetStreamingManager())
        manager->RemoveController(GetInstanceID());
}

StreamingManager::StreamingManager(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode)
{
    // From here on the views come from Update, so the streaming data must stop gathering every
    // camera by itself, or cameras would be counted twice.
    GetTextureStreamingData().gathersAllCameras = false;
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateUpdateStreamingManager, &UpdateStreamingManager);
}

StreamingManager::~StreamingManager()
{
    // The frame must not reach a manager that is gone.
    StreamingManager* installed = GetStreamingManager();
    // The slot is cleared only while it still holds this file's callback and no other manager is
    // installed. If a second manager has already taken over, the callback stays, since it serves
    // whichever manager is current.
    if (GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdateUpdateStreamingManager] == &UpdateStreamingManager && (installed == this || installed == nullptr))
        SetPlayerLoopCallback(kPlayerLoopEarlyUpdateUpdateStreamingManager, nullptr);
}

void StreamingManager::Update()
{
    TextureStreamingData& data = GetTextureStreamingData();
    // Outside play mode, or with streaming unsupported or switched off, no views are added.
    if (!data.supported || !data.enabled || !IsPlayModeActive())
        return;
    for (int32_t id : m_Controllers)
    {
        Object* object = Object::IDToPointer(id);
        // An ID may no longer name a live controller; such entries are skipped, not removed.
        if (object == nullptr || !object->Is<StreamingController>())
            continue;
        StreamingController& controller = *static_cast<StreamingController*>(object);
        GameObject* gameObject = controller.GetGameObject();
        if (gameObject == nullptr)
            continue;
        Camera* camera = gameObject->QueryComponent<Camera>();
        // Three cases: no camera on the object gives a 60-degree view from its transform, an
        // enabled camera gives its own view, and a disabled camera gives none. A controller with
        // bias 1 passes that 1 into whichever view is made.
        if (camera == nullptr)
            data.AddView(TransformStreamingView(*gameObject, controller.GetStreamingMipmapBias()));
        else if (camera->GetEnabled())
            data.AddView(CameraStreamingView(*camera, controller.GetStreamingMipmapBias()));
    }
    QualitySettings* quality = GetQualitySettingsPtr();
    RenderManager* renderManager = GetRenderManager();
    // Both managers may be missing, in which case the controllers' views stand alone.
    if (quality != nullptr && quality->GetCurrent().streamingMipmapsAddAllCameras && renderManager != nullptr)
    {
        AddCameraViews(renderManager->GetOnscreenCameras(), data);
        AddCameraViews(renderManager->GetOffscreenCameras(), data);
    }
}

StreamingManager* GetStreamingManager()
{
    Object* manager = GetManagerFromContext(kStreamingManager);
    // The type check guards the downcast: an object of another class in the manager slot counts as
    // no manager.
    return manager != nullptr && manager->Is<StreamingManager>() ? static_cast<StreamingManager*>(manager) : nullptr;
}

void RegisterStreamingModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_StreamingModule);
    RegisterStreamingClasses();
}

void RegisterStreamingClasses()
{
    // The long number is the persistent type ID, in the same position as in other class
    // registrations, so changing it would change the class's identity.
    RegisterObjectClass({&StreamingController::s_Type, Behaviour::GetTypeStatic(), "StreamingController", "", "Streaming", 1542919678,
                         sizeof(StreamingController), &ProduceObjectOfType<StreamingController>});
    RegisterObjectClass({&StreamingManager::s_Type, GlobalGameManager::GetTypeStatic(), "StreamingManager", "", "Streaming", 1403656975,
                         sizeof(StreamingManager), &ProduceObjectOfType<StreamingManager>});
}

bool IsStreamingModuleInitialized()
{
    return s_StreamingModule.initialized;
}

namespace
{
// Constructing this static declares the module under its name with the function that registers its
// callbacks and classes.
ModuleDeclaration s_StreamingDeclaration("Streaming", &RegisterStreamingModule);
} // namespace
