#pragma once
// The scene objects the built-in splash shows: a splash camera, a root that carries the
// quad in front of it, and the quad with the splash texture. The splash's timing and head
// following work through this interface; EngineVRSplashSceneObjects makes them of game
// objects. Main thread.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// The texture the quad shows, as the plug-in and the quad's size need it.
struct VRSplashTexture
{
    void* object = nullptr; // the engine texture object
    int width = 0;
    int height = 0;
};

class VRSplashSceneObjects
{
public:
    virtual ~VRSplashSceneObjects() = default;

    // The game object "camera" at the position, clearing to the colour, and the root
    // "SplashRootObject" at the camera's world position.
    virtual void CreateCameraAndRoot(const Vector3f& cameraPosition, const ColorRGBAf& background) = 0;
    // False once the camera object is gone (destroyed by a scene change, or forgotten).
    virtual bool HasCamera() const = 0;
    // The texture the quad shows: the player settings' VR splash image, else the built-in
    // splash texture; false without either.
    virtual bool FindTexture(VRSplashTexture& texture) = 0;
    // The quad "Quad" under the root, keeping its world position, then at this local
    // position and scale.
    virtual void BuildQuad(const VRSplashTexture& texture, const Vector3f& localPosition, const Vector3f& localScale) = 0;
    virtual void DisableCamera() = 0;
    // Every vertex colour of the quad's mesh becomes (b, b, b, b).
    virtual void SetQuadBrightness(float brightness) = 0;
    // Solid-colour clear with this colour.
    virtual void SetCameraBackground(const ColorRGBAf& color) = 0;
    virtual Quaternionf GetCameraRotation() const = 0;
    virtual Vector3f GetRootPosition() const = 0;
    virtual Quaternionf GetRootRotation() const = 0;
    virtual void SetRootPose(const Vector3f& position, const Quaternionf& rotation) = 0;
    // Destroys the root and the quad under it.
    virtual void DestroyRoot() = 0;
    // Lets go of the camera and the root without destroying them (the scene that loads
    // next replaces them).
    virtual void Forget() = 0;
};
