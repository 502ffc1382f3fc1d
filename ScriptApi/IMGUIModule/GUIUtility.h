#pragma once
// The GUI frame: the entry points the engine's GUI module calls around every OnGUI
// method (BeginGUI, EndGUI, EndGUIFromException and the capture and change marks),
// control IDs, the hot and keyboard controls and the default skin; the clip stack's face
// (GUIClip); and the exception that leaves a GUI pass early.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class GUISkin;

enum class FocusType : int32_t
{
    Native = 0,
    Keyboard = 1,
    Passive = 2,
};

// Raised by GUI code to leave the running GUI pass; the frame recognises it.
class AbortGUIPassException : public System::Exception
{
};

class GUIUtility : public ScriptRuntime::Object
{
public:
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t layoutType);
    static void EndGUI(int32_t layoutType);
    // True when the exception was the signal to leave the pass.
    static bool EndGUIFromException(Ref<System::Exception> exception);
    // Nothing in the engine installs the handlers these would call: each answers as a
    // call without a handler does.
    static bool EndContainerGUIFromException(Ref<System::Exception> exception);
    static bool ProcessEvent(int32_t instanceID, System::IntPtr nativeEventPtr);
    static void MarkGUIChanged() {}
    static void TakeCapture() {}
    static void RemoveCapture() {}

    static int32_t GetControlID(int32_t hint, FocusType focus, Rect rect);
    static int32_t GetControlID(int32_t hint, FocusType focus) { return GetControlID(hint, focus, Rect::zero()); }
    static int32_t GetControlID(FocusType focus, Rect rect) { return GetControlID(0, focus, rect); }
    static int32_t hotControl();
    static void set_hotControl(int32_t value);
    static int32_t keyboardControl();
    static void set_keyboardControl(int32_t value);
    static int32_t guiDepth();
    // Raises ArgumentException outside a GUI pass.
    static void RequireInsideGUIPass();
    // The engine's default skin for the current skin mode, null when it is no skin.
    static Ref<GUISkin> GetDefaultSkin();

    static int32_t skinMode();
    static int32_t rootInstanceID();
};

// Put on a GUI method, names the displays it draws on (bit n for display n).
class GUITargetAttribute : public ScriptRuntime::Object
{
public:
    // The attribute naming one display.
    void ctor(int32_t displayIndex);
    // The engine asks it for a behaviour class's OnGUI method: the mask of the method's
    // first attribute of exactly this class (those of the methods it overrides included);
    // -1, which stands for display 1, without a method or such an attribute.
    static int32_t GetGUITargetAttrValue(Ref<System::Type> type, Ref<System::String> methodName);

    int32_t displayMask;
};

class GUIClip : public ScriptRuntime::Object
{
public:
    static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset);
    static void Pop();
    static Rect visibleRect();
};
} // namespace NuvroEngine
