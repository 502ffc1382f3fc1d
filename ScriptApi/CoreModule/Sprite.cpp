/*
 * Answers a sprite's properties by forwarding each to an engine call, keeping no copy of the
 * results on the script side. Values made of floats are written by the engine into a local that
 * Filled provides, while scalars and object references come back as return values. The static
 * utilities take a sprite that may be null, check it through Required and then go on to the
 * instance methods. The sorting layer lookup at the end uses the same call mechanism but needs no
 * object.
 */
#include "ScriptApi/CoreModule/Sprite.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/SortingLayerCalls.h"
#include "ScriptApi/Calls/CoreModule/SpriteCalls.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::ScriptCall;
using ObjectPointer = ScriptRuntime::Object*;
using ObjectRef = Ref<ScriptRuntime::Object>;

// One call object per engine function, shared by all sprites and private to this source. Those
// whose names end in _Injected deliver their result through a float pointer and go through Filled;
// the others return it directly.
ScriptCall<SpriteCalls::get_bounds_Injected> s_GetBounds;
ScriptCall<SpriteCalls::get_rect_Injected> s_GetRect;
ScriptCall<SpriteCalls::get_border_Injected> s_GetBorder;
ScriptCall<SpriteCalls::get_texture> s_GetTexture;
ScriptCall<SpriteCalls::get_pixelsPerUnit> s_GetPixelsPerUnit;
ScriptCall<SpriteCalls::get_associatedAlphaSplitTexture> s_GetAlphaSplitTexture;
ScriptCall<SpriteCalls::get_pivot_Injected> s_GetPivot;
ScriptCall<SpriteCalls::GetPacked> s_GetPacked;
ScriptCall<SpriteCalls::GetPackingMode> s_GetPackingMode;
ScriptCall<SpriteCalls::GetTextureRect_Injected> s_GetTextureRect;
ScriptCall<SpriteCalls::GetInnerUVs_Injected> s_GetInnerUVs;
ScriptCall<SpriteCalls::GetOuterUVs_Injected> s_GetOuterUVs;
ScriptCall<SpriteCalls::GetPadding_Injected> s_GetPadding;
ScriptCall<SpriteCalls::get_vertices> s_GetVertices;
ScriptCall<SpriteCalls::get_triangles> s_GetTriangles;
ScriptCall<SpriteCalls::get_uv> s_GetUV;
ScriptCall<SortingLayerCalls::GetLayerValueFromID> s_GetLayerValueFromID;

// A packing mode of 1 is a rectangle; the others pack tightly.
constexpr int32_t kPackedAsRectangle = 1;

// T has to consist of nothing but floats in the order the engine writes them, because the call
// sees only a float pointer and no size. For a Vector2 it fills two floats, for a Rect or Vector4
// four. Pairing a call with a smaller T would let it write past the local.
template<typename T>
T Filled(InternalCall<void(ObjectPointer, float*)>& call, Sprite* sprite)
{
    // Value-initialised, so the result is not indeterminate if the call leaves a component
    // unwritten.
    T value{};
    call(sprite, reinterpret_cast<float*>(&value));
    return value;
}

// Turns a possibly null pointer into a reference. It relies on the raise not returning, since the
// dereference below follows directly. Script code sees the same exception as for a member access
// on null.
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
    // The call's result is less specific than Texture2D, and nothing here verifies the type; the
    // cast depends on the engine call yielding a texture.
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
    // The engine answers with a number, and only exactly 1 counts as packed.
    return s_GetPacked(this) == 1;
}

int32_t Sprite::packingMode()
{
    return s_GetPackingMode(this);
}

Rect Sprite::textureRect()
{
    // The packing mode is asked for only when the sprite is packed. Packed with mode 0 gives the
    // zero rectangle; packed with mode 1, or not packed in whatever mode, gives the engine's
    // rectangle.
    if (packed() && packingMode() != kPackedAsRectangle)
        return Rect{0.0f, 0.0f, 0.0f, 0.0f};
    return GetTextureRect();
}

Ref<ScriptRuntime::Array<Vector2>> Sprite::vertices()
{
    // The element type in the cast must match the array the engine builds: Vector2 here and for
    // uv, 16-bit indices for triangles.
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

// The raw engine query without the packing rule. It is private, so outside callers go through
// textureRect, which applies the rule first.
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

// Overloads the private instance method of the same name; the call on the checked reference takes
// no argument and so picks that one.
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

// With a border of left 4, bottom 2, right 6 and top 3 the result is (10, 5). Every border() here
// is a separate engine call.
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
    // The id is the struct's only registered member; the lookup above takes its id as an argument
    // and doesn't read this field.
    c.Field("m_Id", &NuvroEngine::SortingLayer::m_Id);
}
