#pragma once
// Test support: a rich-text component whose font asset, material and layout are a
// recording surface. Its text is the surface's text, so what a caller sets through
// either one reads back through both.

#include "ScriptApi/RichText/RecordingRichTextSurface.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace RichText
{
class RecordingRichText : public RichTextBase
{
public:
    IRichTextSurface* Surface() override { return &m_Recorded; }
    void set_text(ScriptRuntime::Ref<System::String> value) override
    {
        RichTextBase::set_text(value);
        m_Recorded.text = System::String::Utf8Of(value);
    }

    RecordingRichTextSurface& Recorded() { return m_Recorded; }

private:
    RecordingRichTextSurface m_Recorded;
};
} // namespace RichText
