#pragma once
// The script handle of a native GUI style record: its first field holds the record's
// address, which the engine's style calls and the script field serializer read. The
// record is made with the handle and freed when the handle dies. The handles of its
// states and offsets are made on first read and kept; each keeps the style alive.
// GUIStyleState is the handle of one state's look (background and text colour).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Font;
class GUIContent;
class GUIStyle;
class RectOffset;
class Texture2D;

enum class FontStyle : int32_t;
enum class TextAnchor : int32_t;

// What text does at the edge of its rectangle.
enum class TextClipping : int32_t
{
    Overflow = 0,
    Clip = 1,
};

class GUIStyleState : public ScriptRuntime::Object
{
public:
    // A state of its own: no background, opaque black text.
    void ctor();
    ~GUIStyleState() override;
    // The view of a state inside the style's record.
    static Ref<GUIStyleState> FromStyle(Ref<GUIStyle> style, System::IntPtr source);

    Ref<Texture2D> background();
    void set_background(Ref<Texture2D> value);
    void set_textColor(Color value);

    void* m_Ptr;
    Ref<GUIStyle> m_SourceStyle;
};

class GUIStyle : public ScriptRuntime::Object
{
public:
    void ctor();
    // A null style logs an error and the skin's error style is copied instead.
    void ctor(Ref<GUIStyle> other);
    ~GUIStyle() override;
    // The current skin's style of that name; without a skin an error and the error style.
    static Ref<GUIStyle> op_Implicit(Ref<System::String> styleName);
    Ref<System::String> ToString();

    Ref<System::String> name();
    void set_name(Ref<System::String> value);
    float fixedWidth();
    void set_fixedWidth(float value);
    float fixedHeight();
    void set_fixedHeight(float value);
    bool stretchWidth();
    void set_stretchWidth(bool value);
    bool stretchHeight();
    void set_stretchHeight(bool value);
    bool wordWrap();
    void set_wordWrap(bool value);
    int32_t imagePosition();
    void set_imagePosition(int32_t value);
    void set_alignment(TextAnchor value);
    void set_clipping(TextClipping value);
    void set_fontSize(int32_t value);
    void set_fontStyle(FontStyle value);
    // Views of the style's own states and offsets: what is set through them changes the
    // style. Setting an offset copies its values into the style.
    Ref<GUIStyleState> normal();
    Ref<GUIStyleState> active();
    Ref<RectOffset> margin();
    Ref<RectOffset> padding();
    // The same views without taking a reference, for the layout's per-entry reads.
    RectOffset& marginInPlace();
    RectOffset& paddingInPlace();
    void set_border(Ref<RectOffset> value);
    void set_margin(Ref<RectOffset> value);
    void set_padding(Ref<RectOffset> value);
    // The font's line height in whole points, halves to even.
    float lineHeight();

    // Null when the style has no font of its own.
    Ref<Font> font();
    Vector2 contentOffset();
    void set_contentOffset(Vector2 value);
    void set_Internal_clipOffset(Vector2 value);

    // Where the cursor before the character stands, and the character at a point.
    Vector2 GetCursorPixelPosition(Rect position, Ref<GUIContent> content, int32_t cursorStringIndex);
    int32_t GetCursorStringIndex(Rect position, Ref<GUIContent> content, Vector2 cursorPixelPosition);
    Vector2 CalcSize(Ref<GUIContent> content);
    // The content's size in this style within the constraints (0 leaves an axis free).
    Vector2 CalcSizeWithConstraints(Ref<GUIContent> content, Vector2 constraints);
    float CalcHeight(Ref<GUIContent> content, float width);
    void CalcMinMaxWidth(Ref<GUIContent> content, float& minWidth, float& maxWidth);
    // Wrapped text without a fixed height and with an image beside or below the text:
    // its height follows the width it is given.
    bool heightDependsOnWidth();

    // The empty content.
    void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, Ref<GUIContent> content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    // For a control ID other than -1 hover, active and keyboard focus come from the
    // control's state in the GUI and the flags but `on` are not used; -1 draws with the
    // flags as given.
    void Draw(Rect position, Ref<GUIContent> content, int32_t controlID);
    void Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on);
    void Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    // The content with the characters between the two indices selected and the cursor at
    // the first; the cursor shows in the first half of every blink period.
    void DrawWithTextSelection(Rect position, Ref<GUIContent> content, bool isActive, bool hasKeyboardFocus, int32_t firstSelectedCharacter,
                               int32_t lastSelectedCharacter, bool drawSelectionAsComposition, Color selectionColor);
    void DrawWithTextSelection(Rect position, Ref<GUIContent> content, bool isActive, bool hasKeyboardFocus, int32_t firstSelectedCharacter,
                               int32_t lastSelectedCharacter, bool drawSelectionAsComposition);
    // Active and focused as the control's state in the GUI says.
    void DrawWithTextSelection(Rect position, Ref<GUIContent> content, int32_t controlID, int32_t firstSelectedCharacter, int32_t lastSelectedCharacter,
                               bool drawSelectionAsComposition);
    void DrawWithTextSelection(Rect position, Ref<GUIContent> content, int32_t controlID, int32_t firstSelectedCharacter, int32_t lastSelectedCharacter);
    // The text cursor before the character at that index, on repaints only; the control
    // ID is not used.
    void DrawCursor(Rect position, Ref<GUIContent> content, int32_t controlID, int32_t character);
    // The cursor's colour now: the skin's while the blink shows it, else transparent.
    static Color CursorColor();
    // Whether controls with keyboard focus draw as focused.
    static bool showKeyboardFocus;

    // The tooltip shown while the mouse is over the rectangle.
    static void SetMouseTooltip(Ref<System::String> tooltip, Rect screenRect);

    // A plain style shared by everything that draws nothing of its own.
    static Ref<GUIStyle> none();

    void* m_Ptr;
    Ref<GUIStyleState> m_Normal;
    Ref<GUIStyleState> m_Active;
    Ref<RectOffset> m_Border;
    Ref<RectOffset> m_Margin;
    Ref<RectOffset> m_Padding;
};
} // namespace NuvroEngine
