#pragma once
// The script handle of a native GUI style record: its first field holds the record's
// address, which the engine's style calls and the script field serializer read. The
// record is made with the handle and freed when the handle dies.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class GUIContent;
class RectOffset;

class GUIStyle : public ScriptRuntime::Object
{
public:
    void ctor();
    void ctor(Ref<GUIStyle> other);
    ~GUIStyle() override;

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
    // Views of the style's own offsets: what is set through them changes the style.
    Ref<RectOffset> margin();
    Ref<RectOffset> padding();

    // The content's size in this style within the constraints (0 leaves an axis free).
    Vector2 CalcSizeWithConstraints(Ref<GUIContent> content, Vector2 constraints);
    float CalcHeight(Ref<GUIContent> content, float width);
    void CalcMinMaxWidth(Ref<GUIContent> content, float& minWidth, float& maxWidth);
    // Wrapped text without a fixed height and with an image beside or below the text:
    // its height follows the width it is given.
    bool heightFollowsWidth();

    void Draw(Rect position, Ref<GUIContent> content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    // Hover, active and keyboard focus come from the control's state in the GUI.
    void Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on);
    // The tooltip shown while the mouse is over the rectangle.
    static void SetMouseTooltip(Ref<System::String> tooltip, Rect screenRect);

    // A plain style shared by everything that draws nothing of its own.
    static Ref<GUIStyle> none();

    void* m_Ptr;
};
} // namespace NuvroEngine
