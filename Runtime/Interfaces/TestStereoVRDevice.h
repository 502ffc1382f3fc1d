#pragma once
// Test support: an active VR device whose eye view and projection matrices, culling
// matrices (when given), eye textures and eye-texture descriptor a test sets, so that stereo cameras render with known eyes;
// it notes the stack targets handed to it and the frames it finished. Installed for the
// object's lifetime.

#include <string>
#include <vector>

#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Matrix4x4.h"

class TestStereoVRDevice : public IVRDevice
{
public:
    TestStereoVRDevice() : m_Previous(GetIVRDevice()) { SetIVRDevice(this); }
    ~TestStereoVRDevice() override { SetIVRDevice(m_Previous); }

    bool IsActive() const override { return active; }
    bool GetEyeViewMatrix(const Camera&, int eye, Matrix4x4f& out) override
    {
        out = eyeViews[eye == 1 ? 1 : 0];
        return true;
    }
    bool GetEyeProjectionMatrix(const Camera&, int eye, Matrix4x4f& out) override
    {
        out = eyeProjections[eye == 1 ? 1 : 0];
        return true;
    }

    bool GetCullingMatrices(const Camera&, Matrix4x4f& view, Matrix4x4f& projection, float& stereoValue) override
    {
        if (!hasCullingMatrices)
            return false;
        view = cullingView;
        projection = cullingProjection;
        stereoValue = 0.0f;
        return true;
    }

    void* GetEyeTexture(int32_t eye) override { return eyeTextures[eye == 1 ? 1 : 0]; }
    VREyeTextureDesc GetEyeTextureDesc() override { return eyeTextureDesc; }
    void CopyEyeTextures(void* source, int32_t flags) override
    {
        const VREyeTexturePair& pair = *static_cast<const VREyeTexturePair*>(source);
        copies.push_back({pair.left, pair.right, flags});
        calls.push_back("CopyEyeTextures");
    }
    void OnCameraTargetChanged(Camera* camera) override
    {
        cameraTold = camera;
        calls.push_back("OnCameraTargetChanged");
    }
    void BlitEyeTexturesToScreen() override { calls.push_back("BlitEyeTexturesToScreen"); }

    struct Copy
    {
        void* left;
        void* right;
        int32_t flags;
    };

    bool active = true;
    void* eyeTextures[2] = {nullptr, nullptr};
    VREyeTextureDesc eyeTextureDesc = kDefaultVREyeTextureDesc;
    std::vector<Copy> copies;
    std::vector<std::string> calls;
    Camera* cameraTold = nullptr;
    Matrix4x4f eyeViews[2] = {Matrix4x4f(Matrix4x4f::IdentityTag{}), Matrix4x4f(Matrix4x4f::IdentityTag{})};
    Matrix4x4f eyeProjections[2] = {Matrix4x4f(Matrix4x4f::IdentityTag{}), Matrix4x4f(Matrix4x4f::IdentityTag{})};
    bool hasCullingMatrices = false;
    Matrix4x4f cullingView = Matrix4x4f(Matrix4x4f::IdentityTag{});
    Matrix4x4f cullingProjection = Matrix4x4f(Matrix4x4f::IdentityTag{});

private:
    IVRDevice* m_Previous;
};
