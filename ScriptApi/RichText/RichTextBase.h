#pragma once
// The base of the rich-text package's text components, as far as game code uses it: the
// text. Parsing, layout and drawing are the package's and not built yet; this base keeps
// the text and notes a change, so the components that set texts can be built and tested.

#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace RichText
{
class RichTextBase : public NuvroEngine::Behaviour
{
public:
    ScriptRuntime::Ref<System::String> text() const { return m_text; }
    // An unchanged text does nothing; another marks the text's properties changed.
    virtual void set_text(ScriptRuntime::Ref<System::String> value);
    bool havePropertiesChanged() const { return m_havePropertiesChanged; }
    NuvroEngine::Color color() const { return m_fontColor; }
    // An unchanged colour does nothing; another marks the text's properties changed.
    void set_color(NuvroEngine::Color value);

    ScriptRuntime::Ref<System::String> m_text;
    bool m_havePropertiesChanged;
    NuvroEngine::Color m_fontColor;
};
} // namespace RichText
