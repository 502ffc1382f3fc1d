#pragma once
// The built-in splash's scene objects made of game objects: a "camera" with a Transform
// and a Camera, a "SplashRootObject", and a "Quad" with a mesh filter over a copy of the
// built-in quad mesh and a mesh renderer whose material draws the splash texture.

#include <cstdint>

#include "Modules/XR/VR/Splash/VRSplashSceneObjects.h"

class GameObject;
class Transform;

class EngineVRSplashSceneObjects : public VRSplashSceneObjects
{
public:
    ~EngineVRSplashSceneObjects() override;

    void CreateCameraAndRoot(const Vector3f& cameraPosition, const ColorRGBAf& background) override;
    bool HasCamera() const override;
    bool FindTexture(VRSplashTexture& texture) override;
    void BuildQuad(const VRSplashTexture& texture, const Vector3f& localPosition, const Vector3f& localScale) override;
    void DisableCamera() override;
    void SetQuadBrightness(float brightness) override;
    void SetCameraBackground(const ColorRGBAf& color) override;
    Quaternionf GetCameraRotation() const override;
    Vector3f GetRootPosition() const override;
    Quaternionf GetRootRotation() const override;
    void SetRootPose(const Vector3f& position, const Quaternionf& rotation) override;
    void DestroyRoot() override;
    void Forget() override;

    // The live objects (null once gone or forgotten).
    GameObject* GetCameraObject() const;
    GameObject* GetRootObject() const;
    GameObject* GetQuadObject() const;

private:
    Transform* CameraTransform() const;
    Transform* RootTransform() const;

    // Kept by instance ID: a scene change may destroy the objects under the splash.
    int32_t m_CameraID = 0;
    int32_t m_RootID = 0;
    int32_t m_QuadID = 0;
    // The quad's own mesh and material, which the splash made and frees.
    int32_t m_MeshID = 0;
    int32_t m_MaterialID = 0;
};
