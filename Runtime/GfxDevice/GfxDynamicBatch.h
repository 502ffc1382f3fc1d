#pragma once
// Dynamic batches: several small meshes transformed to world space on the CPU into one
// DynamicVBO chunk and drawn with one call. Quads are written as two triangles each.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

class VertexDeclaration;

struct GfxDynamicBatchSetup
{
    uint32_t firstValue = 0;
    uint32_t secondValue = 0;
    uint32_t vertexStride = 0;
    VertexDeclaration* declaration = nullptr;
    uint32_t vertexCapacity = 0;
    uint32_t indexCapacity = 0;
    int32_t topology = 0; // 0 triangles, 1 strip, 2 quads, ...
};

struct GfxDynamicBatchMesh
{
    Matrix4x4f localToWorld;
    const uint8_t* vertices = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    uint64_t sourceLayout = 0;   // PackBatchSourceLayout
    uint32_t transformFlags = 0; // BatchTransformFlags
    uint32_t color = 0;          // with kBatchTransformSprite: every vertex's colour
};

// The open batch of a device.
struct GfxDynamicBatchState
{
    bool open = false;
    double startTime = 0.0;
    GfxDynamicBatchSetup setup;
    uint8_t* vertices = nullptr;
    uint16_t* indices = nullptr;
    uint32_t meshCount = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
};
