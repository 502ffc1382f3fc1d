#pragma once
// A script asset bundling the GUI's styles: twenty built-in ones, one per control part,
// custom styles and a font. Controls take their default styles from the current skin.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/TextRenderingModule/Font.h"

namespace NuvroEngine
{
class GUIStyle;

class GUISkin : public ScriptableObject
{
public:
    Ref<Font> font() { return m_Font; }
    void set_font(Ref<Font> value) { m_Font = std::move(value); }
    Ref<GUIStyle> box() { return m_box; }
    void set_box(Ref<GUIStyle> value) { m_box = std::move(value); }
    Ref<GUIStyle> button() { return m_button; }
    void set_button(Ref<GUIStyle> value) { m_button = std::move(value); }
    Ref<GUIStyle> label() { return m_label; }
    Ref<GUIStyle> toggle() { return m_toggle; }
    void set_toggle(Ref<GUIStyle> value) { m_toggle = std::move(value); }
    Ref<GUIStyle> window() { return m_window; }
    void set_window(Ref<GUIStyle> value) { m_window = std::move(value); }
    void set_label(Ref<GUIStyle> value) { m_label = std::move(value); }
    // Made current by the GUI when it becomes the skin of a pass.
    void MakeCurrent();
    static Ref<GUISkin> current();

    Ref<Font> m_Font;
    Ref<GUIStyle> m_box;
    Ref<GUIStyle> m_button;
    Ref<GUIStyle> m_toggle;
    Ref<GUIStyle> m_label;
    Ref<GUIStyle> m_textField;
    Ref<GUIStyle> m_textArea;
    Ref<GUIStyle> m_window;
    Ref<GUIStyle> m_horizontalSlider;
    Ref<GUIStyle> m_horizontalSliderThumb;
    Ref<GUIStyle> m_verticalSlider;
    Ref<GUIStyle> m_verticalSliderThumb;
    Ref<GUIStyle> m_horizontalScrollbar;
    Ref<GUIStyle> m_horizontalScrollbarThumb;
    Ref<GUIStyle> m_horizontalScrollbarLeftButton;
    Ref<GUIStyle> m_horizontalScrollbarRightButton;
    Ref<GUIStyle> m_verticalScrollbar;
    Ref<GUIStyle> m_verticalScrollbarThumb;
    Ref<GUIStyle> m_verticalScrollbarUpButton;
    Ref<GUIStyle> m_verticalScrollbarDownButton;
    Ref<GUIStyle> m_ScrollView;
    Ref<ScriptRuntime::Array<Ref<GUIStyle>>> m_CustomStyles;
};
} // namespace NuvroEngine
