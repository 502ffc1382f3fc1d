/*
 * Forwards the script font class and two legacy text setters to the engine, and registers them
 * with the script runtime. Getters and setters are thin: each passes its own object first to a
 * typed engine call. Control runs the other way for texture rebuilds, where the engine calls in
 * and the static listeners and the font's own handler are run in turn. The listener list is shared
 * by all fonts, while the handler belongs to one font.
 */
#include "ScriptApi/TextRenderingModule/Font.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/TextRenderingModule/FontCalls.h"
#include "ScriptApi/Calls/TextRenderingModule/GUITextCalls.h"
#include "ScriptApi/Calls/TextRenderingModule/TextMeshCalls.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Material.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using Self = ScriptRuntime::Object*;

ScriptCall<FontCalls::Internal_CreateFont> s_CreateFont;
ScriptCall<FontCalls::get_material> s_GetMaterial;
ScriptCall<FontCalls::get_dynamic> s_GetDynamic;
ScriptCall<FontCalls::get_fontSize> s_GetFontSize;
ScriptCall<FontCalls::HasCharacter> s_HasCharacter;
ScriptCall<GUITextCalls::set_text> s_GUITextSetText;
ScriptCall<TextMeshCalls::set_text> s_TextMeshSetText;

// The downcast is unchecked, so the object a ScriptException carries has to be a
// System::Exception.
void LogRaised(const ScriptRuntime::ScriptException& exception)
{
    Debug::LogException(Ref<System::Exception>(static_cast<System::Exception*>(exception.GetException())));
}
} // namespace

void Font::ctor()
{
    // The null is the name string; the engine gets this handle to put the native font behind.
    s_CreateFont(this, nullptr);
}

Ref<Material> Font::material()
{
    return CastTo<Material>(s_GetMaterial(this));
}

bool Font::dynamic()
{
    return s_GetDynamic(this);
}

int32_t Font::fontSize()
{
    return s_GetFontSize(this);
}

bool Font::HasCharacter(char16_t character)
{
    // char16_t is unsigned, so widening keeps the value: 0xFFFF arrives as 65535, not -1.
    return s_HasCharacter(this, int32_t(character));
}

// Made once and never destroyed: the handlers' targets belong to the script runtime,
// which may be gone by the time the process's statics are destroyed.
Font::TextureRebuiltEvent& Font::TextureRebuilt()
{
    // A function-local static is initialised once even if several threads make the first call
    // together.
    static auto* s_TextureRebuilt = new TextureRebuiltEvent();
    return *s_TextureRebuilt;
}

void Font::InvokeTextureRebuilt_Internal(Ref<Font> font)
{
    // The try sits inside the loop body, so a raise ends one listener's turn and not the walk.
    // Only script exceptions are caught; other C++ exceptions pass through.
    TextureRebuilt().ForEachHandler([&font](const TextureRebuiltEvent::Handler& handler) {
        try
        {
            handler(font);
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            LogRaised(exception);
        }
    });
    // Tested after the loop on purpose of order: listeners are told even when the font is null,
    // and only then does the call raise.
    if (font.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Runs outside the try above, so an exception from the font's own handler reaches the caller.
    // An empty handler is skipped.
    if (font->m_TextureRebuildHandler)
        font->m_TextureRebuildHandler();
}

void TraverseFont(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The handler is not registered as a field below, so its references are reported to the
    // runtime here.
    static_cast<Font*>(object)->m_TextureRebuildHandler.VisitReferences(visitor);
}

void TextMesh::set_text(Ref<System::String> value)
{
    s_TextMeshSetText(this, value.Get());
}

void GUIText::set_text(Ref<System::String> value)
{
    s_GUITextSetText(this, value.Get());
}
} // namespace NuvroEngine

using NuvroEngine::Component;
using NuvroEngine::Font;
using NuvroEngine::FontStyle;
using NuvroEngine::GUIElement;
using NuvroEngine::GUIText;
using NuvroEngine::TextAnchor;
using NuvroEngine::TextMesh;
using NuvroEngine::TraverseFont;
constexpr const char* kTextRenderingModule = "NuvroEngine.TextRenderingModule.dll";

NUVRO_SCRIPT_STRUCT(FontStyle, kTextRenderingModule, "NuvroEngine", "FontStyle")
{
    // The values combine as bits: Bold 1 with Italic 2 gives BoldAndItalic 3.
    c.EnumValue("Normal", FontStyle::Normal);
    c.EnumValue("Bold", FontStyle::Bold);
    c.EnumValue("Italic", FontStyle::Italic);
    c.EnumValue("BoldAndItalic", FontStyle::BoldAndItalic);
}
NUVRO_SCRIPT_STRUCT(TextAnchor, kTextRenderingModule, "NuvroEngine", "TextAnchor")
{
    // Values run row by row, three to a row: LowerCenter is row 2, column 1, so 2 * 3 + 1 = 7.
    c.EnumValue("UpperLeft", TextAnchor::UpperLeft);
    c.EnumValue("UpperCenter", TextAnchor::UpperCenter);
    c.EnumValue("UpperRight", TextAnchor::UpperRight);
    c.EnumValue("MiddleLeft", TextAnchor::MiddleLeft);
    c.EnumValue("MiddleCenter", TextAnchor::MiddleCenter);
    c.EnumValue("MiddleRight", TextAnchor::MiddleRight);
    c.EnumValue("LowerLeft", TextAnchor::LowerLeft);
    c.EnumValue("LowerCenter", TextAnchor::LowerCenter);
    c.EnumValue("LowerRight", TextAnchor::LowerRight);
}
NUVRO_SCRIPT_CLASS(Font, NuvroEngine::Object, kTextRenderingModule, "NuvroEngine", "Font")
{
    c.Method(".ctor", &Font::ctor);
    c.Method("get_material", &Font::material);
    c.Method("get_dynamic", &Font::dynamic);
    c.Method("get_fontSize", &Font::fontSize);
    c.Method("HasCharacter", &Font::HasCharacter);
    c.Method("InvokeTextureRebuilt_Internal", &Font::InvokeTextureRebuilt_Internal);
    c.Traverse(&TraverseFont);
}
NUVRO_SCRIPT_CLASS(TextMesh, Component, kTextRenderingModule, "NuvroEngine", "TextMesh")
{
    c.Method("set_text", &TextMesh::set_text);
}
NUVRO_SCRIPT_CLASS(GUIText, GUIElement, kTextRenderingModule, "NuvroEngine", "GUIText")
{
    c.Method("set_text", &GUIText::set_text);
}
