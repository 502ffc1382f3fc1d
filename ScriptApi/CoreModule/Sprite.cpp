#include "ScriptApi/CoreModule/Sprite.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ObjectPointer = ScriptRuntime::Object*;
using ObjectRef = Ref<ScriptRuntime::Object>;

InternalCall<void(ObjectPointer, float*)> s_GetBounds("NuvroEngine.Sprite::get_bounds_Injected(NuvroEngine.Bounds&)");
InternalCall<void(ObjectPointer, float*)> s_GetRect("NuvroEngine.Sprite::get_rect_Injected(NuvroEngine.Rect&)");
InternalCall<void(ObjectPointer, float*)> s_GetBorder("NuvroEngine.Sprite::get_border_Injected(NuvroEngine.Vector4&)");
InternalCall<ObjectRef(ObjectPointer)> s_GetTexture("NuvroEngine.Sprite::get_texture()");
InternalCall<float(ObjectPointer)> s_GetPixelsPerUnit("NuvroEngine.Sprite::get_pixelsPerUnit()");
InternalCall<ObjectRef(ObjectPointer)> s_GetAlphaSplitTexture("NuvroEngine.Sprite::get_associatedAlphaSplitTexture()");
InternalCall<void(ObjectPointer, float*)> s_GetPivot("NuvroEngine.Sprite::get_pivot_Injected(NuvroEngine.Vector2&)");
InternalCall<int32_t(ObjectPointer)> s_GetPacked("NuvroEngine.Sprite::GetPacked()");
InternalCall<int32_t(ObjectPointer)> s_GetPackingMode("NuvroEngine.Sprite::GetPackingMode()");
InternalCall<void(ObjectPointer, float*)> s_GetTextureRect("NuvroEngine.Sprite::GetTextureRect_Injected(NuvroEngine.Rect&)");
InternalCall<void(ObjectPointer, float*)> s_GetInnerUVs("NuvroEngine.Sprite::GetInnerUVs_Injected(NuvroEngine.Vector4&)");
InternalCall<void(ObjectPointer, float*)> s_GetOuterUVs("NuvroEngine.Sprite::GetOuterUVs_Injected(NuvroEngine.Vector4&)");
InternalCall<void(ObjectPointer, float*)> s_GetPadding("NuvroEngine.Sprite::GetPadding_Injected(NuvroEngine.Vector4&)");
InternalCall<ObjectRef(ObjectPointer)> s_GetVertices("NuvroEngine.Sprite::get_vertices()");
InternalCall<ObjectRef(ObjectPointer)> s_GetTriangles("NuvroEngine.Sprite::get_triangles()");
InternalCall<ObjectRef(ObjectPointer)> s_GetUV("NuvroEngine.Sprite::get_uv()");
InternalCall<int32_t(int32_t)> s_GetLayerValueFromID("NuvroEngine.SortingLayer::GetLayerValueFromID(System.Int32)");

// A packing mode of 1 is a rectangle; the others pack tightly.
constexpr int32_t kPackedAsRectangle = 1;

template<typename T>
T Filled(InternalCall<void(ObjectPointer, float*)>& call, Sprite* sprite)
{
    T value{};
    call(sprite, reinterpret_cast<float*>(&value));
    return value;
}

Sprite& Required(Sprite* sprite)
{
    if (sprite == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object.");
    return *sprite;
}
} // namespace

Bounds Sprite::bounds()
{
    return Filled<Bounds>(s_GetBounds, this);
}

Rect Sprite::rect()
{
    return Filled<Rect>(s_GetRect, this);
}

Vector4 Sprite::border()
{
    return Filled<Vector4>(s_GetBorder, this);
}

Ref<Texture2D> Sprite::texture()
{
    return ScriptRuntime::StaticRefCast<Texture2D>(s_GetTexture(this));
}

float Sprite::pixelsPerUnit()
{
    return s_GetPixelsPerUnit(this);
}

Ref<Texture2D> Sprite::associatedAlphaSplitTexture()
{
    return ScriptRuntime::StaticRefCast<Texture2D>(s_GetAlphaSplitTexture(this));
}

Vector2 Sprite::pivot()
{
    return Filled<Vector2>(s_GetPivot, this);
}

bool Sprite::packed()
{
    return s_GetPacked(this) == 1;
}

int32_t Sprite::packingMode()
{
    return s_GetPackingMode(this);
}

Rect Sprite::textureRect()
{
    if (packed() && packingMode() != kPackedAsRectangle)
        return Rect{0.0f, 0.0f, 0.0f, 0.0f};
    return GetTextureRect();
}

Ref<ScriptRuntime::Array<Vector2>> Sprite::vertices()
{
    return ScriptRuntime::StaticRefCast<ScriptRuntime::Array<Vector2>>(s_GetVertices(this));
}

Ref<ScriptRuntime::Array<uint16_t>> Sprite::triangles()
{
    return ScriptRuntime::StaticRefCast<ScriptRuntime::Array<uint16_t>>(s_GetTriangles(this));
}

Ref<ScriptRuntime::Array<Vector2>> Sprite::uv()
{
    return ScriptRuntime::StaticRefCast<ScriptRuntime::Array<Vector2>>(s_GetUV(this));
}

Rect Sprite::GetTextureRect()
{
    return Filled<Rect>(s_GetTextureRect, this);
}

Vector4 Sprite::GetInnerUVs()
{
    return Filled<Vector4>(s_GetInnerUVs, this);
}

Vector4 Sprite::GetOuterUVs()
{
    return Filled<Vector4>(s_GetOuterUVs, this);
}

Vector4 Sprite::GetPadding()
{
    return Filled<Vector4>(s_GetPadding, this);
}

Vector4 Sprite::GetInnerUVs(Sprite* sprite)
{
    return Required(sprite).GetInnerUVs();
}

Vector4 Sprite::GetOuterUVs(Sprite* sprite)
{
    return Required(sprite).GetOuterUVs();
}

Vector4 Sprite::GetPadding(Sprite* sprite)
{
    return Required(sprite).GetPadding();
}

Vector2 Sprite::GetMinSize(Sprite* sprite)
{
    Sprite& required = Required(sprite);
    return Vector2{required.border().x + required.border().z, required.border().y + required.border().w};
}

int32_t SortingLayer::GetLayerValueFromID(int32_t id)
{
    return s_GetLayerValueFromID(id);
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::Sprite, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Sprite") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::SortingLayer, "NuvroEngine.CoreModule.dll", "NuvroEngine", "SortingLayer")
{
    c.Field("m_Id", &NuvroEngine::SortingLayer::m_Id);
}
