/*
 * Takes a snapshot of the main camera for the effects and tells whether the project renders in
 * linear color space.
 */
#include "Modules/VFX/Public/VFXFrameData.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Transform/Transform.h"

VFXMainCameraData GetVFXMainCameraData()
{
    VFXMainCameraData data;
    Nuvro::Component* component = FindMainCamera();
    // The lookup returns a plain component, so its type is checked before the cast. Without a
    // camera the caller gets the default-constructed data.
    Camera* camera = component != nullptr && component->Is<Camera>() ? static_cast<Camera*>(component) : nullptr;
    if (camera == nullptr)
        return data;
    GameObject* gameObject = camera->GetGameObject();
    if (Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr)
        data.localToWorld = transform->GetLocalToWorldMatrix();
    data.fieldOfViewDegrees = camera->GetFov();
    data.nearPlane = camera->GetNear();
    data.farPlane = camera->GetFar();
    data.aspect = camera->GetAspect();
    const Rectf rect = camera->GetPixelRect();
    // The pixel rectangle holds floats; rounding yields whole pixel counts, for example 1919.6
    // becomes 1920.
    data.pixelWidth = std::round(rect.width);
    data.pixelHeight = std::round(rect.height);
    return data;
}

bool IsVFXLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}
