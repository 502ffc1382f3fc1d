#pragma once
// A script asset bundling the GUI's styles: twenty built-in ones, one per control part,
// custom styles and a font. Controls take their default styles from the current skin,
// and styles are found in it by name (ignoring case) through a cache built from the
// built-in styles, then the custom ones, so a custom style shadows a built-in one of the
// same name.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/TextRenderingModule/Font.h"

namespace NuvroEngine
{
class GUISettings;
class GUIStyle;

class GUISkin : public ScriptableObject
{
public:
    using StyleArray = ScriptRuntime::Array<Ref<GUIStyle>>;
    // Keyed by the upper-case form of the name.
    using StyleCache = System::Collections::Generic::Dictionary<Ref<System::String>, Ref<GUIStyle>>;

    // A new skin holds one custom style slot, empty.
    void ctor();
    void OnEnable() { Apply(); }
    void Apply();
    void BuildStyleCache();
    // Null when the skin has no style of that name, or the skin is destroyed (logged).
    Ref<GUIStyle> FindStyle(Ref<System::String> styleName);
    // Never null: an unknown name logs a warning and answers the error style.
    Ref<GUIStyle> GetStyle(Ref<System::String> styleName);

    // Walks the styles found by name in the order they were entered (the cache as it was
    // when the walk began).
    class StyleEnumerator : public ScriptRuntime::Object
    {
    public:
        bool MoveNext();
        // Raises past either end.
        Ref<GUIStyle> Current();
        void Reset() { m_Index = -1; }

        Ref<StyleCache> m_Styles;
        int32_t m_Index = -1;
    };
    // Builds the cache when there is none.
    Ref<StyleEnumerator> GetEnumerator();

    Ref<Font> font() { return m_Font; }
    // On the current skin the GUI's default font changes at once.
    void set_font(Ref<Font> value);
    Ref<GUIStyle> box() { return m_box; }
    void set_box(Ref<GUIStyle> value) { SetStyle(m_box, std::move(value)); }
    Ref<GUIStyle> button() { return m_button; }
    void set_button(Ref<GUIStyle> value) { SetStyle(m_button, std::move(value)); }
    Ref<GUIStyle> toggle() { return m_toggle; }
    void set_toggle(Ref<GUIStyle> value) { SetStyle(m_toggle, std::move(value)); }
    Ref<GUIStyle> label() { return m_label; }
    void set_label(Ref<GUIStyle> value) { SetStyle(m_label, std::move(value)); }
    Ref<GUIStyle> textField() { return m_textField; }
    void set_textField(Ref<GUIStyle> value) { SetStyle(m_textField, std::move(value)); }
    Ref<GUIStyle> textArea() { return m_textArea; }
    void set_textArea(Ref<GUIStyle> value) { SetStyle(m_textArea, std::move(value)); }
    Ref<GUIStyle> window() { return m_window; }
    void set_window(Ref<GUIStyle> value) { SetStyle(m_window, std::move(value)); }
    Ref<GUIStyle> horizontalSlider() { return m_horizontalSlider; }
    void set_horizontalSlider(Ref<GUIStyle> value) { SetStyle(m_horizontalSlider, std::move(value)); }
    Ref<GUIStyle> horizontalSliderThumb() { return m_horizontalSliderThumb; }
    void set_horizontalSliderThumb(Ref<GUIStyle> value) { SetStyle(m_horizontalSliderThumb, std::move(value)); }
    Ref<GUIStyle> verticalSlider() { return m_verticalSlider; }
    void set_verticalSlider(Ref<GUIStyle> value) { SetStyle(m_verticalSlider, std::move(value)); }
    Ref<GUIStyle> verticalSliderThumb() { return m_verticalSliderThumb; }
    void set_verticalSliderThumb(Ref<GUIStyle> value) { SetStyle(m_verticalSliderThumb, std::move(value)); }
    Ref<GUIStyle> horizontalScrollbar() { return m_horizontalScrollbar; }
    void set_horizontalScrollbar(Ref<GUIStyle> value) { SetStyle(m_horizontalScrollbar, std::move(value)); }
    Ref<GUIStyle> horizontalScrollbarThumb() { return m_horizontalScrollbarThumb; }
    void set_horizontalScrollbarThumb(Ref<GUIStyle> value) { SetStyle(m_horizontalScrollbarThumb, std::move(value)); }
    Ref<GUIStyle> horizontalScrollbarLeftButton() { return m_horizontalScrollbarLeftButton; }
    void set_horizontalScrollbarLeftButton(Ref<GUIStyle> value) { SetStyle(m_horizontalScrollbarLeftButton, std::move(value)); }
    Ref<GUIStyle> horizontalScrollbarRightButton() { return m_horizontalScrollbarRightButton; }
    void set_horizontalScrollbarRightButton(Ref<GUIStyle> value) { SetStyle(m_horizontalScrollbarRightButton, std::move(value)); }
    Ref<GUIStyle> verticalScrollbar() { return m_verticalScrollbar; }
    void set_verticalScrollbar(Ref<GUIStyle> value) { SetStyle(m_verticalScrollbar, std::move(value)); }
    Ref<GUIStyle> verticalScrollbarThumb() { return m_verticalScrollbarThumb; }
    void set_verticalScrollbarThumb(Ref<GUIStyle> value) { SetStyle(m_verticalScrollbarThumb, std::move(value)); }
    Ref<GUIStyle> verticalScrollbarUpButton() { return m_verticalScrollbarUpButton; }
    void set_verticalScrollbarUpButton(Ref<GUIStyle> value) { SetStyle(m_verticalScrollbarUpButton, std::move(value)); }
    Ref<GUIStyle> verticalScrollbarDownButton() { return m_verticalScrollbarDownButton; }
    void set_verticalScrollbarDownButton(Ref<GUIStyle> value) { SetStyle(m_verticalScrollbarDownButton, std::move(value)); }
    Ref<GUIStyle> scrollView() { return m_ScrollView; }
    void set_scrollView(Ref<GUIStyle> value) { SetStyle(m_ScrollView, std::move(value)); }
    Ref<StyleArray> customStyles() { return m_CustomStyles; }
    void set_customStyles(Ref<StyleArray> value);

    // Made with the skin; a skin stored without settings gets the defaults.
    Ref<GUISettings> settings();

    // Made current by the GUI when it becomes the skin of a pass; then the skin-changed
    // handlers run.
    void MakeCurrent();
    static Ref<GUISkin> current();
    // What an unknown style name answers: red normal text, stretching in height.
    static Ref<GUIStyle> error();
    static ScriptRuntime::Event<>& skinChanged();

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
    Ref<StyleArray> m_CustomStyles;
    Ref<StyleCache> m_Styles;
    Ref<GUISettings> m_Settings;

private:
    void SetStyle(Ref<GUIStyle>& field, Ref<GUIStyle> value)
    {
        field = std::move(value);
        Apply();
    }
};
} // namespace NuvroEngine
