#pragma once
// The script classes Sprite and SortingLayer. A sprite answers its geometry, texture
// placement and packing from the engine; the script side adds one rule: a sprite packed
// tightly into an atlas has no texture rectangle of its own (the zero rectangle). The
// static utilities lay out sliced images for the UI package.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Texture2D;

class Sprite : public Object
{
public:
    Bounds bounds();
    Rect rect();
    // Left, bottom, right, top.
    Vector4 border();
    Ref<Texture2D> texture();
    float pixelsPerUnit();
    Ref<Texture2D> associatedAlphaSplitTexture();
    // In pixels.
    Vector2 pivot();
    bool packed();
    // 1: packed as a rectangle; anything else: packed tightly.
    int32_t packingMode();
    Rect textureRect();
    // A new array on every read.
    Ref<ScriptRuntime::Array<Vector2>> vertices();
    Ref<ScriptRuntime::Array<uint16_t>> triangles();
    Ref<ScriptRuntime::Array<Vector2>> uv();

    // A null sprite raises NullReferenceException.
    static Vector4 GetInnerUVs(Sprite* sprite);
    static Vector4 GetOuterUVs(Sprite* sprite);
    static Vector4 GetPadding(Sprite* sprite);
    // The border's width and height: (left + right, bottom + top).
    static Vector2 GetMinSize(Sprite* sprite);

private:
    Rect GetTextureRect();
    Vector4 GetInnerUVs();
    Vector4 GetOuterUVs();
    Vector4 GetPadding();
};

struct SortingLayer
{
    int32_t m_Id;

    static int32_t GetLayerValueFromID(int32_t id);
};
} // namespace NuvroEngine
