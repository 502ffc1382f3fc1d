#include "ScriptApi/CoreModule/RectOffset.h"

#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using OffsetReceiver = ScriptRuntime::Object*;
InternalCall<intptr_t()> s_CreateRectOffset("NuvroEngine.RectOffset::InternalCreate");
InternalCall<void(intptr_t)> s_DestroyRectOffset("NuvroEngine.RectOffset::InternalDestroy");
InternalCall<int32_t(OffsetReceiver)> s_GetOffsetLeft("NuvroEngine.RectOffset::get_left");
InternalCall<void(OffsetReceiver, int32_t)> s_SetOffsetLeft("NuvroEngine.RectOffset::set_left");
InternalCall<int32_t(OffsetReceiver)> s_GetOffsetRight("NuvroEngine.RectOffset::get_right");
InternalCall<void(OffsetReceiver, int32_t)> s_SetOffsetRight("NuvroEngine.RectOffset::set_right");
InternalCall<int32_t(OffsetReceiver)> s_GetOffsetTop("NuvroEngine.RectOffset::get_top");
InternalCall<void(OffsetReceiver, int32_t)> s_SetOffsetTop("NuvroEngine.RectOffset::set_top");
InternalCall<int32_t(OffsetReceiver)> s_GetOffsetBottom("NuvroEngine.RectOffset::get_bottom");
InternalCall<void(OffsetReceiver, int32_t)> s_SetOffsetBottom("NuvroEngine.RectOffset::set_bottom");
InternalCall<int32_t(OffsetReceiver)> s_GetOffsetHorizontal("NuvroEngine.RectOffset::get_horizontal");
InternalCall<int32_t(OffsetReceiver)> s_GetOffsetVertical("NuvroEngine.RectOffset::get_vertical");
InternalCall<void(OffsetReceiver, const float*, float*)> s_RemoveOffset("NuvroEngine.RectOffset::Remove_Injected");
} // namespace

void RectOffset::ctor()
{
    m_Ptr = s_CreateRectOffset();
    m_OwnsBlock = m_Ptr != 0;
}

void RectOffset::ctor(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    ctor();
    set_left(left);
    set_right(right);
    set_top(top);
    set_bottom(bottom);
}

void RectOffset::ctor(Ref<ScriptRuntime::Object> sourceStyle, intptr_t source)
{
    m_SourceStyle = std::move(sourceStyle);
    m_Ptr = source;
    m_OwnsBlock = false;
}

RectOffset::~RectOffset()
{
    // A finaliser never throws: without the engine's call the block is left to it.
    if (m_OwnsBlock && m_Ptr != 0)
        if (auto* destroy = ScriptRuntime::FindInternalCall<void(intptr_t)>("NuvroEngine.RectOffset::InternalDestroy"))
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
    s_RemoveOffset(this, &rect.x, &result.x);
    return result;
}

void RectOffset::Destroy()
{
    if (m_Ptr == 0)
        return;
    if (m_OwnsBlock)
        s_DestroyRectOffset(m_Ptr);
    m_Ptr = 0;
}

Ref<System::String> RectOffset::ToString()
{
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
