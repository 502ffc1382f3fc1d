/*
 * Holds the script list of displays and the main display, and answers size and mouse queries
 * through engine calls. DisplayState makes a record on first use in each runtime generation,
 * filled with one placeholder Display so that main and displays have something to return at once.
 * RecreateDisplayList replaces both with objects built from native handles, keeping the main
 * display equal to the first entry. FireDisplaysUpdated only calls the subscribed handler and
 * changes no list.
 */
#include "ScriptApi/CoreModule/Display.h"

#include <mutex>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Calls/CoreModule/DisplayCalls.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::ScriptCall;

ScriptCall<DisplayCalls::GetRenderingExtImpl> s_DisplayGetRenderingExt;
ScriptCall<DisplayCalls::GetSystemExtImpl> s_DisplayGetSystemExt;
ScriptCall<DisplayCalls::RelativeMouseAtImpl> s_DisplayRelativeMouseAt;

// The class's statics, one record per start of the script runtime (an earlier start's
// record is retired untouched: its objects died with that runtime). The list and the
// main display are held through strong handles.
struct DisplayStatics
{
    uint64_t generation = 0;
    uint32_t displays = 0;
    uint32_t mainDisplay = 0;
    Display::DisplaysUpdatedDelegate onDisplaysUpdated;
    DisplayStatics* retired = nullptr;
};

// Guards the choice of the current record, so two threads asking first cannot both create one.
std::mutex s_DisplayStaticsLock;
DisplayStatics* s_DisplayStatics = nullptr;

void ReplaceHandle(uint32_t& handle, ScriptRuntime::Object* object)
{
    const uint32_t previous = handle;
    // The new handle is made before the old one is freed, so an object held by both never goes
    // without a strong handle. Zero means there was none to free.
    handle = ScriptRuntime::NewStrongHandle(object);
    if (previous != 0)
        ScriptRuntime::FreeHandle(previous);
}

DisplayStatics& DisplayState()
{
    std::lock_guard<std::mutex> lock(s_DisplayStaticsLock);
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (s_DisplayStatics == nullptr || s_DisplayStatics->generation != generation)
    {
        DisplayStatics* fresh = new DisplayStatics();
        fresh->generation = generation;
        fresh->retired = s_DisplayStatics;
        // Built with the lock held. The mutex is not recursive, so constructing a Display must not
        // lead back into DisplayState.
        Ref<ScriptRuntime::Array<Ref<Display>>> placeholderList = ScriptRuntime::NewArray<Ref<Display>>(1);
        (*placeholderList)[0] = ScriptRuntime::New<Display>();
        ReplaceHandle(fresh->displays, placeholderList.Get());
        ReplaceHandle(fresh->mainDisplay, (*placeholderList)[0].Get());
        // Published last, when both handles are set.
        s_DisplayStatics = fresh;
    }
    return *s_DisplayStatics;
}

template<typename T>
Ref<T> HandleTarget(uint32_t handle)
{
    // The cast is unchecked: T has to be the type that was stored under this handle.
    return Ref<T>(static_cast<T*>(ScriptRuntime::GetHandleTarget(handle)));
}

struct DisplaySize
{
    int32_t width = 0;
    int32_t height = 0;
};

DisplaySize SizeOf(InternalCall<void(System::IntPtr, int32_t*, int32_t*)>& call, System::IntPtr handle)
{
    // The size starts as 0 by 0, which is the answer if the call writes nothing.
    DisplaySize size;
    call(handle, &size.width, &size.height);
    return size;
}
} // namespace

// Each of the four getters asks the engine for both extents and keeps one. Nothing is cached, so a
// width and a height come from separate queries.
int32_t Display::renderingWidth() { return SizeOf(s_DisplayGetRenderingExt, m_DisplayHandle).width; }
int32_t Display::renderingHeight() { return SizeOf(s_DisplayGetRenderingExt, m_DisplayHandle).height; }
int32_t Display::systemWidth() { return SizeOf(s_DisplayGetSystemExt, m_DisplayHandle).width; }
int32_t Display::systemHeight() { return SizeOf(s_DisplayGetSystemExt, m_DisplayHandle).height; }

Vector3 Display::RelativeMouseAt(Vector3 inputMouseCoordinates)
{
    int32_t x = 0;
    int32_t y = 0;
    // The truncating conversion of the class library; out-of-range values would be
    // undefined in C++, so they are clamped to the 32-bit range first.
    auto truncate = [](float value) -> int32_t {
        // Only NaN differs from itself; it becomes 0.
        if (!(value == value))
            return 0;
        // As a float this limit rounds up to 2147483648. The largest float below it is 2147483520,
        // which still converts.
        if (value >= 2147483647.0f)
            return 2147483647;
        if (value <= -2147483648.0f)
            return -2147483647 - 1;
        // Drops the fraction towards zero: 12.9 gives 12 and -12.9 gives -12.
        return static_cast<int32_t>(value);
    };
    const int32_t index = s_DisplayRelativeMouseAt(truncate(inputMouseCoordinates.x), truncate(inputMouseCoordinates.y), &x, &y);
    // The z component carries the index returned by the engine, not a depth.
    return Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(index)};
}

Ref<Display> Display::main() { return HandleTarget<Display>(DisplayState().mainDisplay); }
Ref<ScriptRuntime::Array<Ref<Display>>> Display::displays() { return HandleTarget<ScriptRuntime::Array<Ref<Display>>>(DisplayState().displays); }
Display::DisplaysUpdatedDelegate& Display::onDisplaysUpdated() { return DisplayState().onDisplaysUpdated; }

void Display::RecreateDisplayList(Ref<ScriptRuntime::Array<System::IntPtr>> nativeDisplay)
{
    if (nativeDisplay.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const int32_t count = nativeDisplay->Length();
    // An empty array leaves the old list in place, since the main display is taken from entry 0.
    if (count == 0)
        return;
    Ref<ScriptRuntime::Array<Ref<Display>>> list = ScriptRuntime::NewArray<Ref<Display>>(count);
    // Every entry is a new object, in the order of the native handles. A Display that a script
    // already holds is not updated and keeps its old handle.
    for (int32_t i = 0; i < count; ++i)
        (*list)[i] = ScriptRuntime::New<Display>((*nativeDisplay)[i]);
    DisplayStatics& state = DisplayState();
    ReplaceHandle(state.displays, list.Get());
    ReplaceHandle(state.mainDisplay, (*list)[0].Get());
}

void Display::FireDisplaysUpdated()
{
    // The handler is copied first, so a subscriber that changes the event during the call does not
    // replace the delegate being run.
    const DisplaysUpdatedDelegate handler = onDisplaysUpdated();
    if (handler)
        handler();
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::Display, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Display")
{
    using NuvroEngine::Display;
    c.Field("m_DisplayHandle", &Display::m_DisplayHandle);
    c.Method("get_main", &Display::main);
    c.Method("RecreateDisplayList", &Display::RecreateDisplayList);
    c.Method("FireDisplaysUpdated", &Display::FireDisplaysUpdated);
}
