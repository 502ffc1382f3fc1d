#pragma once
// The automatic layout of GUI passes. During the layout event every control drawn
// through the layout calls records an entry and gets a placeholder rectangle; at the end
// of that event the tree is measured and placed once; on every later event of the frame
// the same calls, made in the same order, get the rectangles placed for them. One
// recorded tree per GUI root and one per window.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUILayoutEntries.h"

namespace NuvroEngine
{
class GUIContent;
class GUIStyle;

class GUILayoutCache : public ScriptRuntime::Object
{
public:
    void ctor();

    Ref<GUILayoutGroup> rootGroup;
    // Innermost open group last.
    Ref<System::Collections::Generic::List<Ref<GUILayoutGroup>>> groupStack;
    Ref<GUILayoutGroup> windows;
};

class GUILayoutUtility : public ScriptRuntime::Object
{
public:
    static Ref<GUILayoutCache> SelectCache(int32_t id, bool isWindow);
    static void Begin(int32_t instanceId);
    static void OpenWindowLayout(int32_t windowId, Ref<GUIStyle> style, GUILayoutOptions options);
    static void Layout();
    static void LayoutToScreen();
    static void LayoutWindows(Ref<GUILayoutGroup> windows);
    static void LayoutWindowGroup(Ref<GUILayoutGroup> group);
    // The group's class must be the layout group or derive from it.
    static Ref<GUILayoutGroup> OpenLayoutGroup(Ref<GUIStyle> style, GUILayoutOptions options, Ref<System::Type> groupType);
    static void CloseLayoutGroup();
    // An area: a group the caller places, kept with the root's windows and laid out on
    // its own; it becomes the group the following controls are added to.
    static Ref<GUILayoutGroup> OpenLayoutArea(Ref<GUIStyle> style, Ref<System::Type> groupType);
    // Closes the innermost area; with no group open the stack's empty error.
    static void CloseLayoutArea();
    static Ref<GUILayoutGroup> CreateGroup(Ref<System::Type> groupType);

    static Rect GetRect(const Ref<GUIContent>& content, const Ref<GUIStyle>& style, const GUILayoutOptions& options);
    static Rect GetRect(float width, float height, Ref<GUIStyle> style, GUILayoutOptions options);
    static Rect GetLastRect();
    // Every read turns its stretching off again.
    static Ref<GUIStyle> spaceStyle();

    static Rect Internal_GetWindowRect(int32_t windowId);
    static void Internal_MoveWindow(int32_t windowId, Rect r);

    // The cache every layout call works on.
    static Ref<GUILayoutCache> current();
};

// The window behind a window whose contents are laid out automatically.
class GUILayoutWindow : public ScriptRuntime::Object
{
public:
    void DoWindow(int32_t windowId);

    Ref<GUI::WindowFunction> function;
    Rect screenRect;
    GUILayoutOptions options;
    Ref<GUIStyle> style;
};
} // namespace NuvroEngine
