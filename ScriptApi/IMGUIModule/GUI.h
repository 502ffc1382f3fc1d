#pragma once
// Immediate-mode controls drawn at the rectangles the caller gives: every control runs on
// every event of a GUI pass, asks for its control ID in the same order each time, draws
// itself on the repaint event and reacts to the mouse and keys through the hot and
// keyboard controls. Also windows, whose contents the engine's window manager asks for
// through CallWindowDelegate, the current skin and the changed flag.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class GUIContent;
class GUISkin;
class GUIStyle;
class Material;
class Texture;
enum class FocusType : int32_t;

enum class TextureScaleMode : int32_t
{
    StretchToFill = 0,
    ScaleAndCrop = 1,
    ScaleToFit = 2,
};

class GUI : public ScriptRuntime::Object
{
public:
    // What a window runs for its contents, given the window's id.
    class WindowFunction : public ScriptRuntime::Object
    {
    public:
        void Invoke(int32_t id);
        ScriptRuntime::Delegate<void(int32_t)> m_Function;
    };

    static Ref<GUISkin> skin();
    // Null installs the default skin.
    static void set_skin(Ref<GUISkin> value);
    static bool changed();
    static void set_changed(bool value);

    static void Label(Rect position, Ref<System::String> text);
    static void Label(Rect position, Ref<System::String> text, Ref<GUIStyle> style);
    static void Label(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style);
    static void Box(Rect position, Ref<System::String> text);
    static void Box(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style);
    // True for the release inside after a press inside, and for a space key while the
    // button has keyboard focus.
    static bool Button(Rect position, Ref<System::String> text);
    static bool Button(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style);
    static bool DoButton(Rect position, int32_t id, Ref<GUIContent> content, Ref<GUIStyle> style);
    // True on every repaint while the mouse holds it down over it, and for the release
    // inside after a press inside.
    static bool DoRepeatButton(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style, FocusType focusType);
    // The value flipped in the cases a button clicks, else the value given.
    static bool Toggle(Rect position, bool value, Ref<GUIContent> content, Ref<GUIStyle> style);

    // A single-line text field without a length limit; the result is the edited text.
    static Ref<System::String> TextField(Rect position, Ref<System::String> text);
    static Ref<System::String> TextField(Rect position, Ref<System::String> text, Ref<GUIStyle> style);
    // Edits the content's text in place: a negative maximum length sets no limit; with a
    // secure text the on-screen keyboard hides what is typed and the field shows the mask
    // character in place of every character.
    static void DoTextField(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength, Ref<GUIStyle> style);
    static void DoTextField(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength, Ref<GUIStyle> style,
                            Ref<System::String> secureText);
    static void DoTextField(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength, Ref<GUIStyle> style,
                            Ref<System::String> secureText, char16_t maskChar);
    // The text field that opened the on-screen keyboard last, -1 before any did.
    static int32_t hotTextFieldID();

    // What is drawn until EndGroup is in the group's coordinates, shifted by the scroll
    // offset and clipped to the group; a style or content other than none draws behind it.
    static void BeginGroup(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style);
    static void BeginGroup(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style, Vector2 scrollOffset);
    static void EndGroup();

    // Textures (GUITextureDrawing.cpp), on the repaint event only: stretched over the
    // position, cropped or fitted into it keeping the image's aspect (0: the texture's
    // own), tinted, with borders and rounded corners. A null texture draws nothing.
    static void DrawTexture(Rect position, Ref<Texture> image, TextureScaleMode scaleMode);
    static void DrawTexture(Rect position, Ref<Texture> image, TextureScaleMode scaleMode, bool alphaBlend);
    static void DrawTexture(Rect position, Ref<Texture> image, TextureScaleMode scaleMode, bool alphaBlend, float imageAspect);
    static void DrawTexture(Rect position, Ref<Texture> image, TextureScaleMode scaleMode, bool alphaBlend, float imageAspect, Color color, float borderWidth,
                            float borderRadius);
    static void DrawTexture(Rect position, Ref<Texture> image, TextureScaleMode scaleMode, bool alphaBlend, float imageAspect, Color color,
                            Vector4 borderWidths, float borderRadius);
    static void DrawTexture(Rect position, Ref<Texture> image, TextureScaleMode scaleMode, bool alphaBlend, float imageAspect, Color color,
                            Vector4 borderWidths, Vector4 borderRadiuses);
    // The tint of everything drawn, of control backgrounds, and of text and images.
    static Color color();
    static void set_color(Color value);
    static Color backgroundColor();
    static void set_backgroundColor(Color value);
    static void set_contentColor(Color value);
    static Ref<Material> blendMaterial();
    static Ref<Material> blitMaterial();
    static Ref<Material> roundedRectMaterial();

    // Sliders and scrollbars (GUIScrolling.cpp): the thumb is dragged along the track; a
    // scrollbar's thumb is `size` long in value units, a press on its trough pages by
    // 0.9 of that towards the mouse and its arrow buttons step by 10, repeating while held.
    static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue, Ref<GUIStyle> slider, Ref<GUIStyle> thumb);
    static float Slider(Rect position, float value, float size, float start, float end, Ref<GUIStyle> slider, Ref<GUIStyle> thumb, bool horizontal,
                        int32_t id);
    // The thumb and buttons are the skin's styles named after the given style.
    static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue, Ref<GUIStyle> style);
    static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue, Ref<GUIStyle> style);
    static float Scroller(Rect position, float value, float size, float leftValue, float rightValue, Ref<GUIStyle> slider, Ref<GUIStyle> thumb,
                          Ref<GUIStyle> leftButton, Ref<GUIStyle> rightButton, bool horizontal);
    // True when the held arrow button of that scrollbar steps now.
    static bool ScrollerRepeatButton(int32_t scrollerID, Rect rect, Ref<GUIStyle> style);
    // What is drawn until EndScrollView is the view rectangle's content, clipped to the
    // position less the scroll bars shown and moved by the scroll position; the result is
    // the scroll position to keep (the wheel's change reaches it through the next call).
    static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   Ref<GUIStyle> horizontalScrollbar, Ref<GUIStyle> verticalScrollbar, Ref<GUIStyle> background);
    static void EndScrollView(bool handleScrollWheel);
    static bool usePageScrollbars();
    // Asks for one more repaint; nothing on the player.
    static void InternalRepaintEditorWindow();

    // Declares the window for this pass; the result is where it is now.
    static Rect Window(int32_t id, Rect clientRect, Ref<WindowFunction> function, Ref<System::String> text);
    static Rect Window(int32_t id, Rect clientRect, Ref<WindowFunction> function, Ref<GUIContent> title, Ref<GUIStyle> style);
    // Within a window's function: a press inside the rectangle (window coordinates) and
    // a drag move the window; without one, the whole window drags it.
    static void DragWindow(Rect position);
    static void DragWindow() { DragWindow(Rect{0.0f, 0.0f, 10000.0f, 10000.0f}); }
    // Runs a window's function under the window's skin, the previous skin restored after;
    // the contents drawn through the layout calls are laid out in the window's own tree.
    static void CallWindowDelegate(Ref<WindowFunction> function, int32_t id, int32_t instanceID, Ref<GUISkin> skin, int32_t forceRect, float width,
                                   float height, Ref<GUIStyle> style);

    static void GrabMouseControl(int32_t id);
    static bool HasMouseControl(int32_t id);
    static void ReleaseMouseControl();

    // The ID hints of the control kinds: the hash of a fixed name each.
    static int32_t boxHint();
    static int32_t buttonHint();
    static int32_t toggleHint();
    static int32_t repeatButtonHint();
    static int32_t groupHint();
    static int32_t sliderHint();
    static int32_t scrollViewHint();

    // The body buttons and toggles share: the value flipped for the release inside after
    // a press inside and for a space key with keyboard focus, else the value given.
    static bool DoControl(int32_t id, bool on, Ref<GUIContent> content, Ref<GUIStyle> style, Rect position);
};
} // namespace NuvroEngine
