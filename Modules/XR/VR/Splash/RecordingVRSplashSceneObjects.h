/*
 * Fakes the splash's scene objects by copying what the splash sets into a State that the test
 * holds by reference. The test presets answers such as the camera rotation or the texture, runs
 * the splash, then reads the same State. The calls list gives the order of building, destroying
 * and forgetting; the setters leave only their last value.
 */
#pragma once
// Test support: the splash's scene objects as plain values, so a test can turn the head,
// read the quad and see what the splash did to its objects.

#include <string>
#include <vector>

#include "Modules/XR/VR/Splash/VRSplashSceneObjects.h"

class RecordingVRSplashSceneObjects : public VRSplashSceneObjects
{
public:
    struct State
    {
        // Camera, root and quad start absent and the brightness starts at 0.5, so a test can tell
        // a value the splash wrote from one it never touched.
        bool hasCamera = false;
        bool cameraEnabled = true;
        bool hasRoot = false;
        bool hasQuad = false;
        bool hasTexture = true;
        VRSplashTexture texture{nullptr, 2048, 1024};
        Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
        Quaternionf cameraRotation = Quaternionf::identity();
        ColorRGBAf background{0.0f, 0.0f, 0.0f, 0.0f};
        Vector3f rootPosition{0.0f, 0.0f, 0.0f};
        Quaternionf rootRotation = Quaternionf::identity();
        Vector3f quadPosition{0.0f, 0.0f, 0.0f};
        Vector3f quadScale{0.0f, 0.0f, 0.0f};
        float quadBrightness = 0.5f;
        std::vector<std::string> calls;
    };

    // The state outlives the objects, which the splash owns.
    explicit RecordingVRSplashSceneObjects(State& state) : m_State(state) {}

    // The root starts at the camera's position, as the interface asks. cameraEnabled and the
    // rotations keep what the test put there.
    void CreateCameraAndRoot(const Vector3f& cameraPosition, const ColorRGBAf& background) override
    {
        m_State.calls.push_back("CreateCameraAndRoot");
        m_State.hasCamera = m_State.hasRoot = true;
        m_State.cameraPosition = m_State.rootPosition = cameraPosition;
        m_State.background = background;
    }
    bool HasCamera() const override { return m_State.hasCamera; }
    bool FindTexture(VRSplashTexture& texture) override
    {
        // The texture is copied even when hasTexture is false, so the return value alone tells
        // whether it counts.
        texture = m_State.texture;
        return m_State.hasTexture;
    }
    void BuildQuad(const VRSplashTexture&, const Vector3f& localPosition, const Vector3f& localScale) override
    {
        m_State.calls.push_back("BuildQuad");
        m_State.hasQuad = true;
        m_State.quadPosition = localPosition;
        m_State.quadScale = localScale;
    }
    void DisableCamera() override { m_State.cameraEnabled = false; }
    void SetQuadBrightness(float brightness) override { m_State.quadBrightness = brightness; }
    void SetCameraBackground(const ColorRGBAf& color) override { m_State.background = color; }
    Quaternionf GetCameraRotation() const override { return m_State.cameraRotation; }
    Vector3f GetRootPosition() const override { return m_State.rootPosition; }
    Quaternionf GetRootRotation() const override { return m_State.rootRotation; }
    void SetRootPose(const Vector3f& position, const Quaternionf& rotation) override
    {
        m_State.rootPosition = position;
        m_State.rootRotation = rotation;
    }
    void DestroyRoot() override
    {
        m_State.calls.push_back("DestroyRoot");
        m_State.hasRoot = m_State.hasQuad = false;
    }
    // Unlike DestroyRoot this leaves hasQuad as it was, because nothing is destroyed here.
    void Forget() override
    {
        m_State.calls.push_back("Forget");
        m_State.hasCamera = m_State.hasRoot = false;
    }

private:
    State& m_State;
};
