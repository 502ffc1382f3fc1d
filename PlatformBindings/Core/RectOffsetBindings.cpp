// The accessors of a script rectangle offset over its native block, and the call
// registration of the math families.

#include "Runtime/Memory/MemoryManager.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/ScriptValueConversions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "ScriptApi/Calls/CoreModule/RectOffsetCalls.h"

// Shrinks the rectangle by moving each edge inwards. The local bottom is the low y edge and takes
// m_Top; the local top is the high y edge and takes m_Bottom. Rect (10, 20, 100, 50) with left 1,
// right 2, top 3, bottom 4 gives (11, 23, 97, 43). Offsets larger than the rectangle give a
// negative width or height, as nothing is clamped.
Rectf RemoveRectOffset(const RectOffset& offset, const Rectf& rect)
{
    const float left = rect.x + static_cast<float>(offset.m_Left);
    const float bottom = rect.y + static_cast<float>(offset.m_Top);
    const float right = (rect.x + rect.width) - static_cast<float>(offset.m_Right);
    const float top = (rect.y + rect.height) - static_cast<float>(offset.m_Bottom);
    return Rectf(left, bottom, right - left, top - bottom);
}

namespace
{
// Maps a view handle to the offset it refers to; null until SetRectOffsetViewResolver installs
// one.
RectOffset* (*s_RectOffsetViewResolver)(intptr_t view) = nullptr;

// A negative handle is a view and not an address, so it must go through the resolver before being
// dereferenced.
bool IsRectOffsetView(intptr_t block) { return block < 0; }

// All four offsets 0.
intptr_t RectOffset_CUSTOM_InternalCreate()
{
    return reinterpret_cast<intptr_t>(NuvroNew<RectOffset>(kMemDefault));
}

void RectOffset_CUSTOM_InternalDestroy(intptr_t block)
{
    // A view does not own its offset, so destroying one frees nothing; other handles are released
    // under the same memory label that InternalCreate used.
    if (!IsRectOffsetView(block))
        NuvroDelete(reinterpret_cast<RectOffset*>(block), kMemDefault);
}

// The receiver's block; a null receiver or one whose block is gone raises.
RectOffset& OffsetOf(ScriptingObjectPtr self)
{
    RectOffset* block = ScriptValueConversions::GetWrappedValue<RectOffset>(self);
    const intptr_t value = reinterpret_cast<intptr_t>(block);
    // The wrapped value is tested as an integer before any access through it. A view with no
    // resolver installed becomes null and takes the same raising path as a missing block.
    if (IsRectOffsetView(value))
        block = s_RectOffsetViewResolver != nullptr ? s_RectOffsetViewResolver(value) : nullptr;
    return Scripting::RequireSelf(block);
}

// Each accessor resolves the receiver afresh, so a view goes through the resolver on every read
// and write, and setters change the resolved block in place.
int32_t RectOffset_Get_Custom_PropLeft(ScriptingObjectPtr self) { return OffsetOf(self).m_Left; }
void RectOffset_Set_Custom_PropLeft(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).m_Left = value; }
int32_t RectOffset_Get_Custom_PropRight(ScriptingObjectPtr self) { return OffsetOf(self).m_Right; }
void RectOffset_Set_Custom_PropRight(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).m_Right = value; }
int32_t RectOffset_Get_Custom_PropTop(ScriptingObjectPtr self) { return OffsetOf(self).m_Top; }
void RectOffset_Set_Custom_PropTop(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).m_Top = value; }
int32_t RectOffset_Get_Custom_PropBottom(ScriptingObjectPtr self) { return OffsetOf(self).m_Bottom; }
void RectOffset_Set_Custom_PropBottom(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).m_Bottom = value; }

// Sums wrap in 32 bits.
int32_t RectOffset_Get_Custom_PropHorizontal(ScriptingObjectPtr self)
{
    const RectOffset& offset = OffsetOf(self);
    // Added as unsigned because signed overflow is undefined in C++: 2147483647 + 1 comes out as
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(offset.m_Left) + static_cast<uint32_t>(offset.m_Right));
}

int32_t RectOffset_Get_Custom_PropVertical(ScriptingObjectPtr self)
{
    const RectOffset& offset = OffsetOf(self);
    return static_cast<int32_t>(static_cast<uint32_t>(offset.m_Top) + static_cast<uint32_t>(offset.m_Bottom));
}

void RectOffset_CUSTOM_Remove_Injected(ScriptingObjectPtr self, const float* rect, float* out)
{
    // The result is complete before the first write, so out may be the same memory as rect.
    const Rectf result = RemoveRectOffset(OffsetOf(self), Rectf(rect[0], rect[1], rect[2], rect[3]));
    out[0] = result.x;
    out[1] = result.y;
    out[2] = result.width;
    out[3] = result.height;
}

} // namespace

void RegisterRectOffsetInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(RectOffsetCalls, NUVRO_RECT_OFFSET_CALLS);
}

// Registers the four families declared here in one call; the Mathf and Vector3 calls have their
// own function, RegisterMathfInternalCalls.
void RegisterMathBindingsInternalCalls()
{
    RegisterQuaternionInternalCalls();
    RegisterMatrixInternalCalls();
    RegisterRandomInternalCalls();
    RegisterRectOffsetInternalCalls();
}

// Replaces the previous resolver; passing null makes later view accesses raise.
void SetRectOffsetViewResolver(RectOffset* (*resolver)(intptr_t view)) { s_RectOffsetViewResolver = resolver; }
