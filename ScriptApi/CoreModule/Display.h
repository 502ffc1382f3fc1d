#pragma once
// The script class Display: the displays the engine reports at start-up, each by its
// engine handle, with their rendering and system sizes. Until the engine reports them
// the list holds one placeholder of handle 0, whose sizes read as 0.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Display : public ScriptRuntime::Object
{
public:
    using DisplaysUpdatedDelegate = ScriptRuntime::Delegate<void()>;

    void ctor() { m_DisplayHandle = System::IntPtr{nullptr}; }
    void ctor(System::IntPtr handle) { m_DisplayHandle = handle; }

    int32_t renderingWidth();
    int32_t renderingHeight();
    int32_t systemWidth();
    int32_t systemHeight();
    // (x, y, display index) of a screen point; x and y are truncated towards zero first.
    static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates);

    static Ref<Display> main();
    static Ref<ScriptRuntime::Array<Ref<Display>>> displays();
    // Empty stands for the null field.
    static DisplaysUpdatedDelegate& onDisplaysUpdated();

    // Called by the engine by name: one display per handle, the first the main one; an
    // empty array keeps the list, a null one raises NullReferenceException.
    static void RecreateDisplayList(Ref<ScriptRuntime::Array<System::IntPtr>> nativeDisplay);
    static void FireDisplaysUpdated();

    System::IntPtr m_DisplayHandle;
};
} // namespace NuvroEngine
