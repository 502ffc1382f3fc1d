#pragma once
// Test support: an active VR device whose eye view and projection matrices a test sets, so
// that stereo cameras render with known eyes. Installed for the object's lifetime.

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

    bool active = true;
    Matrix4x4f eyeViews[2] = {Matrix4x4f(Matrix4x4f::IdentityTag{}), Matrix4x4f(Matrix4x4f::IdentityTag{})};
    Matrix4x4f eyeProjections[2] = {Matrix4x4f(Matrix4x4f::IdentityTag{}), Matrix4x4f(Matrix4x4f::IdentityTag{})};

private:
    IVRDevice* m_Previous;
};
