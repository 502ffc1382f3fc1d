#pragma once
// What a control shows: a text, an image and a tooltip, read by the engine by field
// name. Controls given a plain string use one shared temporary content, cleared at the
// end of every GUI pass.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine
{
class GUIContent : public ScriptRuntime::Object
{
public:
    void ctor();
    void ctor(Ref<System::String> text);
    void ctor(Ref<System::String> text, Ref<Texture> image, Ref<System::String> tooltip);
    void ctor(Ref<GUIContent> source);

    Ref<System::String> text() { return m_Text; }
    void set_text(Ref<System::String> value) { m_Text = std::move(value); }
    void set_image(Ref<Texture> value) { m_Image = std::move(value); }
    Ref<System::String> tooltip() { return m_Tooltip; }
    void set_tooltip(Ref<System::String> value) { m_Tooltip = std::move(value); }

    // The content made with the empty text; controls compare against this very object.
    static Ref<GUIContent> empty();
    // The shared temporary content holding the text and the empty tooltip.
    static Ref<GUIContent> TempFromText(Ref<System::String> text);
    static void ClearTemporaries();

    Ref<System::String> m_Text;
    Ref<Texture> m_Image;
    Ref<System::String> m_Tooltip;
};
} // namespace NuvroEngine
