#pragma once
// The block of built-in shader values every device keeps: vectors, camera and light
// matrices and built-in texture entries, in the order of BuiltinShaderParamNames.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

inline constexpr int kBuiltinVectorCount = 121;
inline constexpr int kBuiltinCameraMatrixCount = 21;
inline constexpr int kBuiltinTextureCount = 25;

// Camera matrices that the transform state writes.
enum BuiltinCameraMatrixIndex : int
{
    kBuiltinMatrixProjection = 0,   // the device projection
    kBuiltinMatrixView = 1,
    kBuiltinMatrixInverseView = 2,
    kBuiltinMatrixViewProjection = 3,
    // Maps GUI positions onto the GUI clip texture (the GUI's current clip rect).
    kBuiltinMatrixGUIClipTexture = 14,
};

enum BuiltinVectorIndex : int
{
    kBuiltinVectorLightPosition0 = 8,
    kBuiltinVectorStereoEyeIndex = 114,
};

struct BuiltinTextureEntry
{
    uint64_t words[3];
};

struct BuiltinShaderParams
{
    bool changed;
    float vectors[kBuiltinVectorCount][4];
    Matrix4x4f matrices[kBuiltinCameraMatrixCount];
    BuiltinTextureEntry textures[kBuiltinTextureCount];

    BuiltinShaderParams() { SetDefaults(); }
    // Everything zero except the light positions' first component (1.0); each texture
    // entry (0, 1, 0xFFFFFFFF00000000); not changed.
    void SetDefaults();
    // Writes one vector and marks the values changed; a negative slot, which no bound
    // program reads, writes nothing.
    void SetVector(int slot, const Vector4f& value);
    Matrix4x4f& GetMatrix(int index) { return matrices[index]; }
    const Matrix4x4f& GetMatrix(int index) const { return matrices[index]; }
};
