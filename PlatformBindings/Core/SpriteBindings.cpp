/*
 * Serves the script Sprite's calls by reading values from the native sprite behind the script
 * object. Every call first resolves its receiver to the sprite access interface, raising a script
 * exception when that fails. Small structures are written float by float to an address the caller
 * supplies, textures come back as script wrappers, and vertex data is copied into new script
 * arrays. Nothing here changes the sprite.
 */
#include "PlatformBindings/Core/SpriteBindings.h"

#include <cstring>
#include <memory>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/2D/SpriteAccess.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "PlatformBindings/Core/BindingHelpers.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/CoreModule/SpriteCalls.h"

namespace
{
using SpriteCallResult = ScriptRuntime::Ref<ScriptRuntime::Object>;

// Returns a reference, so the callers need no null check of their own: a receiver that cannot be
// resolved leaves through an exception.
const SpriteAccess& SpriteOf(ScriptingObjectPtr self)
{
    // The cast is checked at run time, because a script object may stand for a native object that
    // is no sprite.
    const SpriteAccess* sprite = dynamic_cast<const SpriteAccess*>(Scripting::RequireNativeObject(self));
    if (sprite == nullptr)
        Scripting::RaiseException(Scripting::CreateNullReferenceException());
    return *sprite;
}

void WriteFour(float* out, float a, float b, float c, float d)
{
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

void WriteRect(float* out, const Rectf& rect)
{
    WriteFour(out, rect.x, rect.y, rect.width, rect.height);
}

void WriteVector4(float* out, const Vector4f& value)
{
    WriteFour(out, value.x, value.y, value.z, value.w);
}

int32_t Sprite_GetPacked(ScriptingObjectPtr self)
{
    return int32_t(SpriteOf(self).GetRenderData().settings & 1u);
}

// With settings 2, binary 10, the shift gives 1 and so the mode is 1, while GetPacked reads the
// low bit and gives 0.
int32_t Sprite_GetPackingMode(ScriptingObjectPtr self)
{
    return int32_t((SpriteOf(self).GetRenderData().settings >> 1) & 1u);
}

void Sprite_GetTextureRect_Injected(ScriptingObjectPtr self, float* out)
{
    WriteRect(out, SpriteOf(self).GetRenderData().textureRect);
}

void Sprite_GetInnerUVs_Injected(ScriptingObjectPtr self, float* out)
{
    WriteVector4(out, SpriteOf(self).GetInnerUVs());
}

void Sprite_GetOuterUVs_Injected(ScriptingObjectPtr self, float* out)
{
    WriteVector4(out, SpriteOf(self).GetOuterUVs());
}

void Sprite_GetPadding_Injected(ScriptingObjectPtr self, float* out)
{
    WriteVector4(out, SpriteOf(self).GetPadding());
}

void Sprite_get_bounds_Injected(ScriptingObjectPtr self, float* out)
{
    const AABB bounds = SpriteOf(self).GetBounds();
    // Six floats go out, centre first and then extents, so the caller's buffer needs room for all
    // six. The extents are passed on as stored.
    const float values[6] = {bounds.m_Center.x, bounds.m_Center.y, bounds.m_Center.z, bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z};
    std::memcpy(out, values, sizeof(values));
}

void Sprite_get_rect_Injected(ScriptingObjectPtr self, float* out)
{
    WriteRect(out, SpriteOf(self).GetRect());
}

void Sprite_get_border_Injected(ScriptingObjectPtr self, float* out)
{
    WriteVector4(out, SpriteOf(self).GetBorder());
}

SpriteCallResult WrapperOfInstanceID(int32_t instanceID)
{
    // A reference that leads to no object gives null, which must be caught before a wrapper is
    // asked for.
    Object* native = DerefInstanceID(instanceID);
    return SpriteCallResult(native != nullptr ? Scripting::GetScriptingWrapper(native) : nullptr);
}

SpriteCallResult Sprite_get_texture(ScriptingObjectPtr self)
{
    return WrapperOfInstanceID(SpriteOf(self).GetRenderData().textureInstanceID);
}

SpriteCallResult Sprite_get_associatedAlphaSplitTexture(ScriptingObjectPtr self)
{
    return WrapperOfInstanceID(SpriteOf(self).GetRenderData().alphaTextureInstanceID);
}

float Sprite_get_pixelsPerUnit(ScriptingObjectPtr self)
{
    return SpriteOf(self).GetPixelsPerUnit();
}

// The rectangle's position plays no part, so the result is measured from the rectangle's own
// corner.
void Sprite_get_pivot_Injected(ScriptingObjectPtr self, float* out)
{
    const SpriteAccess& sprite = SpriteOf(self);
    const Rectf& rect = sprite.GetRect();
    const Vector2f pivot = sprite.GetNormalizedPivot();
    // A width of 64 with a pivot x of 0.25 gives 16.
    out[0] = rect.width * pivot.x;
    out[1] = rect.height * pivot.y;
}

// A new script array of the element class holding a copy of the values.
template<typename Value>
SpriteCallResult CopyToArray(ScriptRuntime::Class* elementClass, const std::vector<Value>& values)
{
    // Without an element class no array can be made, so the result is an empty reference and not
    // an empty array.
    if (elementClass == nullptr)
        return SpriteCallResult();
    // The element class must have the same size and layout as Value, because the values are copied
    // below as raw bytes.
    ScriptRuntime::ArrayObject* array = ScriptRuntime::AllocateArray(elementClass, int64_t(values.size()));
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (!values.empty())
        std::memcpy(array->Data(), values.data(), values.size() * sizeof(Value));
    return SpriteCallResult(array);
}

ScriptRuntime::Class* Vector2Class()
{
    return ScriptRuntime::FindClass(ScriptRuntime::FindImage("NuvroEngine.CoreModule.dll"), "NuvroEngine", "Vector2");
}

// The shared vertex data is held for the copy, so that a renderer dropping it meanwhile
// cannot free it.
std::shared_ptr<const SpriteVertexData> HeldVertices(ScriptingObjectPtr self)
{
    std::shared_ptr<const SpriteVertexData> held = SpriteOf(self).GetRenderData().vertices;
    // A sprite without vertex data gets an empty set, so the three array calls return arrays of
    // length 0 and need no null check.
    return held != nullptr ? held : std::make_shared<const SpriteVertexData>();
}

SpriteCallResult Sprite_get_vertices(ScriptingObjectPtr self)
{
    // The temporary shared pointer lives until the end of the full expression, so it outlasts the
    // copy.
    return CopyToArray(Vector2Class(), HeldVertices(self)->positions);
}

SpriteCallResult Sprite_get_uv(ScriptingObjectPtr self)
{
    return CopyToArray(Vector2Class(), HeldVertices(self)->uvs);
}

SpriteCallResult Sprite_get_triangles(ScriptingObjectPtr self)
{
    // The indices are 16-bit values, so the element class is the one for uint16_t and not a class
    // found by name.
    return CopyToArray(ScriptRuntime::ClassOf<uint16_t>(), HeldVertices(self)->indices);
}

} // namespace

void RegisterSpriteInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(SpriteCalls, NUVRO_SPRITE_CALLS);
}
