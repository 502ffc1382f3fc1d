#pragma once
// The base of the rich-text package's text components, as far as game code uses it: the
// text. Parsing, layout and drawing are the package's and not built yet; this base keeps
// the text and notes a change, so the components that set texts can be built and tested.
// Like the package's components it is a script behaviour, so it sits on game objects and
// is found there by type.

#include <cstdint>

#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/RichTextSurface.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfo.h"

namespace RichText
{
class RichTextBase : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<System::String> text() const { return m_text; }
    // An unchanged text does nothing; another marks the text's properties changed.
    virtual void set_text(ScriptRuntime::Ref<System::String> value);
    bool havePropertiesChanged() const { return m_havePropertiesChanged; }
    NuvroEngine::Color color() const { return m_fontColor; }
    // An unchanged colour does nothing; another marks the text's properties changed.
    void set_color(NuvroEngine::Color value);
    // Layout settings; a changed value marks the text's properties changed.
    ScriptRuntime::Ref<RichFontAsset> font() const { return m_fontAsset; }
    void set_font(ScriptRuntime::Ref<RichFontAsset> value);
    ScriptRuntime::Ref<NuvroEngine::Material> fontSharedMaterial() const { return m_sharedMaterial; }
    void set_fontSharedMaterial(ScriptRuntime::Ref<NuvroEngine::Material> value);
    float fontSize() const { return m_fontSize; }
    void set_fontSize(float value);
    // The package's alignment options: horizontal flags in the low byte, vertical above.
    int32_t alignment() const { return m_textAlignment; }
    void set_alignment(int32_t value);
    bool enableAutoSizing() const { return m_enableAutoSizing; }
    void set_enableAutoSizing(bool value);
    float fontSizeMin() const { return m_fontSizeMin; }
    void set_fontSizeMin(float value);
    float fontSizeMax() const { return m_fontSizeMax; }
    void set_fontSizeMax(float value);
    bool enableWordWrapping() const { return m_enableWordWrapping; }
    void set_enableWordWrapping(bool value);
    // Width and height of the rectangle the text is laid out in.
    NuvroEngine::Vector2 rectSize() const { return m_rectSize; }
    void set_rectSize(NuvroEngine::Vector2 value);

    // The font asset, font material and layout of the component, or null while the
    // component has none of them (this base holds only the text).
    virtual IRichTextSurface* Surface() { return nullptr; }
    // The mesh the text's first material draws; the drawing components supply their own.
    virtual ScriptRuntime::Ref<NuvroEngine::Mesh> mesh() { return m_mesh; }
    // The records of the last layout, null until a drawing component makes them.
    ScriptRuntime::Ref<RichTextInfo> textInfo() const { return m_textInfo; }

    ScriptRuntime::Ref<System::String> m_text;
    bool m_havePropertiesChanged;
    NuvroEngine::Color m_fontColor;
    ScriptRuntime::Ref<RichTextInfo> m_textInfo;
    ScriptRuntime::Ref<NuvroEngine::Mesh> m_mesh;
    ScriptRuntime::Ref<RichFontAsset> m_fontAsset;
    ScriptRuntime::Ref<NuvroEngine::Material> m_sharedMaterial;
    float m_fontSize;
    int32_t m_textAlignment;
    bool m_enableAutoSizing;
    float m_fontSizeMin;
    float m_fontSizeMax;
    bool m_enableWordWrapping;
    NuvroEngine::Vector2 m_rectSize;
};
} // namespace RichText
