/*
 * Forwards edge reads, edge writes and rectangle shrinking to engine calls, passing the script
 * object itself rather than the raw block pointer. A constructor has to run first, because it sets
 * m_Ptr and m_OwnsBlock, and these two decide in both Destroy and the destructor whether the block
 * is freed. The registration at the end exposes the two fields and the edge accessors to the
 * runtime under their script names.
 */
#include "ScriptApi/CoreModule/RectOffset.h"

#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/RectOffsetCalls.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using OffsetReceiver = ScriptRuntime::Object*;
ScriptCall<RectOffsetCalls::InternalCreate> s_CreateRectOffset;
ScriptCall<RectOffsetCalls::InternalDestroy> s_DestroyRectOffset;
ScriptCall<RectOffsetCalls::get_left> s_GetOffsetLeft;
ScriptCall<RectOffsetCalls::set_left> s_SetOffsetLeft;
ScriptCall<RectOffsetCalls::get_right> s_GetOffsetRight;
ScriptCall<RectOffsetCalls::set_right> s_SetOffsetRight;
ScriptCall<RectOffsetCalls::get_top> s_GetOffsetTop;
ScriptCall<RectOffsetCalls::set_top> s_SetOffsetTop;
ScriptCall<RectOffsetCalls::get_bottom> s_GetOffsetBottom;
ScriptCall<RectOffsetCalls::set_bottom> s_SetOffsetBottom;
ScriptCall<RectOffsetCalls::get_horizontal> s_GetOffsetHorizontal;
ScriptCall<RectOffsetCalls::get_vertical> s_GetOffsetVertical;
ScriptCall<RectOffsetCalls::Remove_Injected> s_RemoveOffset;
} // namespace

void RectOffset::ctor()
{
    m_Ptr = s_CreateRectOffset();
    // Ownership is claimed for a non-zero block alone, so a create call that returns 0 leaves
    // nothing to free later.
    m_OwnsBlock = m_Ptr != 0;
}

void RectOffset::ctor(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    // The block has to exist before the setters run, since they write into it.
    ctor();
    set_left(left);
    set_right(right);
    set_top(top);
    set_bottom(bottom);
}

void RectOffset::ctor(Ref<ScriptRuntime::Object> sourceStyle, intptr_t source)
{
    // The view holds a reference to the style because the block belongs to it. With m_OwnsBlock
    // false, neither Destroy nor the destructor frees the block.
    m_SourceStyle = std::move(sourceStyle);
    m_Ptr = source;
    m_OwnsBlock = false;
}

RectOffset::~RectOffset()
{
    // A finaliser never throws: without the engine's call the block is left to it.
    if (m_OwnsBlock && m_Ptr != 0)
        if (auto* destroy = ScriptRuntime::FindScriptCall<RectOffsetCalls::InternalDestroy>())
            destroy(m_Ptr);
}

int32_t RectOffset::left() { return s_GetOffsetLeft(this); }
void RectOffset::set_left(int32_t value) { s_SetOffsetLeft(this, value); }
int32_t RectOffset::right() { return s_GetOffsetRight(this); }
void RectOffset::set_right(int32_t value) { s_SetOffsetRight(this, value); }
int32_t RectOffset::top() { return s_GetOffsetTop(this); }
void RectOffset::set_top(int32_t value) { s_SetOffsetTop(this, value); }
int32_t RectOffset::bottom() { return s_GetOffsetBottom(this); }
void RectOffset::set_bottom(int32_t value) { s_SetOffsetBottom(this, value); }
int32_t RectOffset::horizontal() { return s_GetOffsetHorizontal(this); }
int32_t RectOffset::vertical() { return s_GetOffsetVertical(this); }

Rect RectOffset::Remove(Rect rect)
{
    Rect result{};
    // Both rectangles go over as a pointer to their first float, so this call depends on Rect
    // keeping its floats side by side, starting with x.
    s_RemoveOffset(this, &rect.x, &result.x);
    return result;
}

void RectOffset::Destroy()
{
    if (m_Ptr == 0)
        return;
    if (m_OwnsBlock)
        s_DestroyRectOffset(m_Ptr);
    // Zeroing the pointer makes a second Destroy return early and keeps the destructor from
    // freeing the same block again. A view just forgets its pointer here.
    m_Ptr = 0;
}

Ref<System::String> RectOffset::ToString()
{
    // Offsets of 1, 2, 3 and 4 give "RectOffset (l:1 r:2 t:3 b:4)". The values are read through
    // the accessors, so this raises as they do once the block is gone.
    const std::string text = "RectOffset (l:" + std::to_string(left()) + " r:" + std::to_string(right()) + " t:" + std::to_string(top()) +
                             " b:" + std::to_string(bottom()) + ")";
    return System::String::New(text);
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::RectOffset, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "RectOffset")
{
    using NuvroEngine::RectOffset;
    c.Field("m_Ptr", &RectOffset::m_Ptr);
    c.Field("m_SourceStyle", &RectOffset::m_SourceStyle);
    c.Method("get_left", &RectOffset::left);
    c.Method("set_left", &RectOffset::set_left);
    c.Method("get_right", &RectOffset::right);
    c.Method("set_right", &RectOffset::set_right);
    c.Method("get_top", &RectOffset::top);
    c.Method("set_top", &RectOffset::set_top);
    c.Method("get_bottom", &RectOffset::bottom);
    c.Method("set_bottom", &RectOffset::set_bottom);
    c.Method("get_horizontal", &RectOffset::horizontal);
    c.Method("get_vertical", &RectOffset::vertical);
}
