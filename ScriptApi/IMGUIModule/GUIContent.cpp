#include "ScriptApi/IMGUIModule/GUIContent.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine
{
namespace
{
// The shared contents of this start of the script runtime, made on first use.
struct ContentStatics
{
    Ref<GUIContent> tempText;
    Ref<GUIContent> tempImage;
    Ref<GUIContent> tempTextImage;
    Ref<GUIContent> empty;
    uint64_t generation = 0;
};
ContentStatics& ContentValues()
{
    static ContentStatics statics;
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (statics.generation != generation)
    {
        for (Ref<GUIContent>* content : {&statics.tempText, &statics.tempImage, &statics.tempTextImage, &statics.empty})
            (void)content->Detach();
        statics.generation = generation;
    }
    if (statics.tempText.Get() == nullptr)
    {
        statics.tempText = ScriptRuntime::New<GUIContent>();
        statics.tempImage = ScriptRuntime::New<GUIContent>();
        statics.tempTextImage = ScriptRuntime::New<GUIContent>();
        statics.empty = ScriptRuntime::New<GUIContent>(System::String::New(""));
    }
    return statics;
}
} // namespace

void GUIContent::ctor()
{
    m_Text = System::String::New("");
    m_Tooltip = System::String::New("");
}

void GUIContent::ctor(Ref<System::String> text) { ctor(std::move(text), nullptr, System::String::New("")); }

void GUIContent::ctor(Ref<System::String> text, Ref<Texture> image, Ref<System::String> tooltip)
{
    m_Text = std::move(text);
    m_Image = std::move(image);
    m_Tooltip = std::move(tooltip);
}

void GUIContent::ctor(Ref<GUIContent> source)
{
    if (source.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    ctor(source->m_Text, source->m_Image, source->m_Tooltip);
}

Ref<GUIContent> GUIContent::empty() { return ContentValues().empty; }

Ref<GUIContent> GUIContent::TempFromText(Ref<System::String> text)
{
    Ref<GUIContent> temp = ContentValues().tempText;
    temp->m_Text = std::move(text);
    temp->m_Tooltip = System::String::New("");
    return temp;
}

void GUIContent::ClearTemporaries()
{
    ContentStatics& statics = ContentValues();
    statics.tempText->m_Text = nullptr;
    statics.tempText->m_Tooltip = System::String::New("");
    statics.tempImage->m_Image = nullptr;
    statics.tempImage->m_Tooltip = System::String::New("");
    statics.tempTextImage->m_Text = nullptr;
    statics.tempTextImage->m_Image = nullptr;
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::GUIContent, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUIContent")
{
    using NuvroEngine::GUIContent;
    using NuvroEngine::Texture;
    using Text = ScriptRuntime::Ref<System::String>;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Text", &GUIContent::m_Text);
    c.Field("m_Image", &GUIContent::m_Image);
    c.Field("m_Tooltip", &GUIContent::m_Tooltip);
    c.Method(".ctor", static_cast<void (GUIContent::*)()>(&GUIContent::ctor));
    c.Method(".ctor", static_cast<void (GUIContent::*)(Text)>(&GUIContent::ctor));
    c.Method(".ctor", static_cast<void (GUIContent::*)(Text, ScriptRuntime::Ref<Texture>, Text)>(&GUIContent::ctor));
    c.Method(".ctor", static_cast<void (GUIContent::*)(ScriptRuntime::Ref<GUIContent>)>(&GUIContent::ctor));
    c.Method("get_text", &GUIContent::text);
    c.Method("set_text", &GUIContent::set_text);
    c.Method("set_image", &GUIContent::set_image);
    c.Method("get_tooltip", &GUIContent::tooltip);
    c.Method("set_tooltip", &GUIContent::set_tooltip);
    c.Method("get_empty", &GUIContent::empty);
    c.Method("TempFromText", &GUIContent::TempFromText);
    c.Method("ClearTemporaries", &GUIContent::ClearTemporaries);
}
