#pragma once
// The base of the rich-text package's text components, as far as game code uses it: the
// text. Parsing, layout and drawing are the package's and not built yet; this base keeps
// the text and notes a change, so the components that set texts can be built and tested.
// Like the package's components it is a script behaviour, so it sits on game objects and
// is found there by type.

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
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
};
} // namespace RichText
