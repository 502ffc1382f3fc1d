#pragma once
// Controls without rectangles: each call asks the automatic layout for its rectangle
// and hands it to the control of the same name in GUI. Also groups that stack their
// contents horizontally or vertically, fixed and flexible spaces, windows whose
// contents are laid out, and the sizing options.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/IMGUIModule/GUILayoutEntries.h"

namespace NuvroEngine
{
class GUIContent;
class GUIStyle;

class GUILayout : public ScriptRuntime::Object
{
public:
    using Text = Ref<System::String>;

    static void Label(Text text, GUILayoutOptions options);
    static void Label(Text text, Ref<GUIStyle> style, GUILayoutOptions options);
    static void Label(Ref<GUIContent> content, Ref<GUIStyle> style, GUILayoutOptions options);
    static void Box(Text text, GUILayoutOptions options);
    static void Box(Ref<GUIContent> content, Ref<GUIStyle> style, GUILayoutOptions options);
    static bool Button(Text text, GUILayoutOptions options);
    static bool Button(Text text, Ref<GUIStyle> style, GUILayoutOptions options);
    static bool Button(Ref<GUIContent> content, Ref<GUIStyle> style, GUILayoutOptions options);
    static bool Toggle(bool value, Text text, GUILayoutOptions options);
    // A slider as wide and high as a short sample text in the slider style; the new value.
    static float HorizontalSlider(float value, float leftValue, float rightValue, GUILayoutOptions options);
    static float HorizontalSlider(float value, float leftValue, float rightValue, Ref<GUIStyle> slider, Ref<GUIStyle> thumb, GUILayoutOptions options);

    // A gap of this size along the current group's axis; no margins or spacing around it.
    static void Space(float pixels);
    // A gap that takes nearly all the free space along the current group's axis.
    static void FlexibleSpace();

    static void BeginHorizontal(GUILayoutOptions options);
    static void BeginHorizontal(Ref<GUIStyle> style, GUILayoutOptions options);
    static void BeginHorizontal(Ref<GUIContent> content, Ref<GUIStyle> style, GUILayoutOptions options);
    static void EndHorizontal();
    static void BeginVertical(GUILayoutOptions options);
    static void BeginVertical(Ref<GUIStyle> style, GUILayoutOptions options);
    static void BeginVertical(Ref<GUIContent> content, Ref<GUIStyle> style, GUILayoutOptions options);
    static void EndVertical();

    // An area at a fixed screen rectangle, laid out on its own; the style draws behind it.
    static void BeginArea(Rect screenRect);
    static void BeginArea(Rect screenRect, Ref<GUIStyle> style);
    static void BeginArea(Rect screenRect, Ref<GUIContent> content, Ref<GUIStyle> style);
    static void EndArea();
    // A scroll view over what is laid out until EndScrollView, in the skin's scroll bar and
    // scroll view styles unless given; the result is the scroll position to keep.
    static Vector2 BeginScrollView(Vector2 scrollPosition, GUILayoutOptions options);
    static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical, Ref<GUIStyle> horizontalScrollbar,
                                   Ref<GUIStyle> verticalScrollbar, Ref<GUIStyle> background, GUILayoutOptions options);
    // The form without an argument lets the wheel scroll the view.
    static void EndScrollView() { EndScrollView(true); }
    static void EndScrollView(bool handleScrollWheel);

    // A window in the skin's window style whose contents are laid out; its new rectangle.
    static Rect Window(int32_t id, Rect screenRect, Ref<GUI::WindowFunction> function, Text text, GUILayoutOptions options);

    static Ref<GUILayoutOption> Width(float width);
    static Ref<GUILayoutOption> Height(float height);
    static Ref<GUILayoutOption> MinWidth(float minWidth);
    static Ref<GUILayoutOption> MaxWidth(float maxWidth);
    static Ref<GUILayoutOption> MinHeight(float minHeight);
    static Ref<GUILayoutOption> MaxHeight(float maxHeight);
    static Ref<GUILayoutOption> ExpandWidth(bool expand);
    static Ref<GUILayoutOption> ExpandHeight(bool expand);

private:
    static void BeginGroup(bool vertical, Ref<GUIContent> content, Ref<GUIStyle> style, GUILayoutOptions options);
};

// Options built from a C++ list, for callers that are not script code.
GUILayoutOptions MakeLayoutOptions(std::initializer_list<Ref<GUILayoutOption>> options);
} // namespace NuvroEngine
