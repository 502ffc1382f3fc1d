#pragma once
// The GUI frame: the entry points the engine's GUI module calls around every OnGUI
// method (BeginGUI, EndGUI, EndGUIFromException and the capture and change marks),
// control IDs, the hot and keyboard controls and the default skin; the clip stack's face
// (GUIClip); and the exception that leaves a GUI pass early.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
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
    // Each calls its handlers (below) when there are any; without handlers nothing
    // happens and a bool answer is false. Nothing in the engine installs them.
    static bool EndContainerGUIFromException(Ref<System::Exception> exception);
    static bool ProcessEvent(int32_t instanceID, System::IntPtr nativeEventPtr);
    static void MarkGUIChanged();
    static void TakeCapture();
    static void RemoveCapture();

    // The handlers of the entry points above: every handler runs in the order added, and
    // a bool answer is the last handler's.
    static ScriptRuntime::Event<>& onCaptureTaken();
    static ScriptRuntime::Event<>& onCaptureReleased();
    static ScriptRuntime::Event<>& onGUIChanged();
    static std::vector<ScriptRuntime::Delegate<bool(int32_t, System::IntPtr)>>& eventProcessor();
    static std::vector<ScriptRuntime::Delegate<bool(Ref<System::Exception>)>>& containerExceptionHandler();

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

    // The state object a control keeps between passes: the one stored under its ID when
    // it is of exactly the class asked for, otherwise a new one made with the class's
    // parameterless constructor, which replaces whatever the ID held.
    static Ref<ScriptRuntime::Object> GetControlState(Ref<System::Type> type, int32_t controlID);
    static Ref<ScriptRuntime::Object> GetControlState(ScriptRuntime::Class* klass, int32_t controlID);
    template<typename T>
    static Ref<T> GetControlState(int32_t controlID)
    {
        return Ref<T>(static_cast<T*>(GetControlState(ScriptRuntime::ClassOf<T>(), controlID).Get()));
    }

    // The platform's copy buffer.
    static Ref<System::String> systemCopyBuffer();
    static void set_systemCopyBuffer(Ref<System::String> value);
    // Tells the input system that a text field takes the keyboard's input.
    static void set_textFieldInput(bool value);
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
