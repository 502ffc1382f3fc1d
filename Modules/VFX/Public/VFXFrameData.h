#pragma once
// The per-frame record an effect hands to its expression evaluation and to its systems.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

struct VFXFrameData
{
    // The effect's matrices, held by whoever fills the record; the identity unless its
    // asset's expressions need them.
    const Matrix4x4f* worldToLocal = &Matrix4x4f::identity;
    const Matrix4x4f* localToWorld = &Matrix4x4f::identity;
    float deltaTime = 0.0f;
    float totalTime = 0.0f;
    uint32_t seed = 0;
    // The effect's xorshift128 state (four words); every Random expression advances it.
    uint32_t* randomState = nullptr;
    bool culled = false;
};

// The camera values the evaluator reads (the main camera's, or the defaults without one).
struct VFXMainCameraData
{
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    float fieldOfViewDegrees = 60.0f;
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    float aspect = 1.0f;
    float pixelWidth = 1920.0f;
    float pixelHeight = 1080.0f;
};

// The main camera's values (the first enabled camera tagged "MainCamera"), or the defaults.
VFXMainCameraData GetVFXMainCameraData();
// Whether gradients are converted from sRGB to linear.
bool IsVFXLinearColorSpace();
