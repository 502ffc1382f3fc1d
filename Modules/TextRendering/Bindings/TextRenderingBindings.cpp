/*
 * Bridges script calls to native text objects. A call first turns the script object into its
 * native generator, font or mesh, then forwards plain values to it and copies results back through
 * out-pointers or into script lists. Generators are owned by script code through a raw address,
 * while fonts and meshes are reached through their script wrappers. Control also runs the other
 * way: registration installs a callback through which a font with a rebuilt texture calls into the
 * script class.
 */
#include "Modules/TextRendering/Bindings/TextRenderingBindings.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextMesh.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingLists.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material/Material.h"
#include "ScriptApi/Calls/TextRenderingModule/FontCalls.h"
#include "ScriptApi/Calls/TextRenderingModule/TextGeneratorCalls.h"
#include "ScriptApi/Calls/TextRenderingModule/TextMeshCalls.h"

namespace
{
using Scripting::GetNativeSelf;
using Self = ScriptingObjectPtr;
using TextRendering::TextGenerator;

constexpr const char* kTextRenderingAssembly = "NuvroEngine.TextRenderingModule.dll";

// Text generators. A script generator keeps its native generator's address in its first
// field; a disposed one holds 0 there.
TextGenerator* GeneratorOrNull(Self self)
{
    // The first field lies directly behind the object header, hence the offset of one
    // ScriptRuntime::Object. A null script object gives null instead of being read.
    return self != nullptr ? *reinterpret_cast<TextGenerator* const*>(reinterpret_cast<const char*>(self) + sizeof(ScriptRuntime::Object)) : nullptr;
}

// Raises the same exception for a null script object and for a disposed generator. The dereference
// at the end relies on RaiseException not returning.
TextGenerator& GeneratorOf(Self self)
{
    TextGenerator* generator = GeneratorOrNull(self);
    if (generator == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("_nuvro_self"));
    return *generator;
}

// The script side owns the returned address and has to hand it to TextGenerator_Internal_Destroy.
// Both functions use the kMemFont label, and the two must stay matched.
intptr_t TextGenerator_Internal_Create()
{
    return reinterpret_cast<intptr_t>(NuvroNew<TextGenerator>(kMemFont));
}

// Takes the address by value, so it cannot zero the script object's field; the caller has to do
// that. An address of 0 is ignored.
void TextGenerator_Internal_Destroy(intptr_t generator)
{
    if (generator != 0)
        NuvroDelete(reinterpret_cast<TextGenerator*>(generator), kMemFont);
}

bool TextGenerator_Populate_Internal_Injected(Self self, Self text, Self font, const ColorRGBAf* color, int32_t fontSize, float scale, float lineSpacing,
                                              int32_t fontStyle, bool richText, bool bestFit, int32_t bestFitMinSize, int32_t bestFitMaxSize,
                                              int32_t heightMode, int32_t widthMode, bool measureBounds, int32_t anchor, float extentsX, float extentsY,
                                              float pivotX, float pivotY, bool keepOverflowingLines, bool alignByGlyphBounds, uint32_t* errorFlags)
{
    TextGenerator& generator = GeneratorOf(self);
    // The layout reads the script string's UTF-16 code units in place; a null text is empty.
    const System::String* string = static_cast<const System::String*>(text);
    const std::u16string_view units = string != nullptr ? string->View() : std::u16string_view();
    TextRendering::TextGenerationSettings settings;
    settings.text = reinterpret_cast<const uint16_t*>(units.data());
    // Counts UTF-16 code units rather than characters: a character outside the basic plane, stored
    // as a surrogate pair, adds 2.
    settings.length = int32_t(units.size());
    // A missing font is passed on as null rather than raised here, so the layout has to deal with
    // it.
    settings.font = Scripting::GetNativeOrNull<TextRendering::Font>(font);
    // The layout turns the colour into the vertices' 8-bit form.
    if (color != nullptr)
        settings.color = *color;
    settings.fontSize = fontSize;
    settings.scale = scale;
    settings.lineSpacing = lineSpacing;
    settings.fontStyle = fontStyle;
    settings.richText = richText;
    settings.bestFit = bestFit;
    settings.bestFitMinSize = bestFitMinSize;
    settings.bestFitMaxSize = bestFitMaxSize;
    settings.heightMode = heightMode;
    settings.widthMode = widthMode;
    settings.measureBounds = measureBounds;
    settings.anchor = anchor;
    settings.extents = Vector2f(extentsX, extentsY);
    settings.pivot = Vector2f(pivotX, pivotY);
    settings.keepOverflowingLines = keepOverflowingLines;
    settings.alignByGlyphBounds = alignByGlyphBounds;
    // The flags start at 0 and are handed back whether or not Populate succeeds, so the caller can
    // read the reason next to a false result.
    uint32_t errors = 0;
    const bool valid = generator.Populate(settings, errors);
    if (errorFlags != nullptr)
        *errorFlags = errors;
    return valid;
}

void TextGenerator_get_rectExtents_Injected(Self self, Rectf* extents)
{
    // The generator is resolved before the out-pointer is tested, so a disposed generator raises
    // even when extents is null.
    const Rectf rect = GeneratorOf(self).GetRectExtents();
    if (extents != nullptr)
        *extents = rect;
}

int32_t TextGenerator_get_characterCount(Self self) { return GeneratorOf(self).GetCharacterCount(); }
int32_t TextGenerator_get_lineCount(Self self) { return GeneratorOf(self).GetLineCount(); }

// Whether the object is a script list whose items are elementSize bytes wide: records go
// into the list's own item array, so a list of another element type is never written.
bool IsListOfRecords(ScriptingObjectPtr list, int elementSize)
{
    if (!Scripting::IsScriptingList(list))
        return false;
    const ScriptingClassPtr listClass = Scripting::GetObjectClass(list);
    // A type with no generic argument, or with more than one, is refused before its element width
    // is looked at.
    return listClass->genericArguments.size() == 1 && Scripting::GetClassArrayElementSize(listClass->genericArguments[0]) == elementSize;
}

// The records of the generator's last successful layout, whether or not the generator
// is valid now.
template<typename Record>
void CopyRecordsIntoList(const std::vector<Record>& records, ScriptingObjectPtr list, const char* nullMessage)
{
    // Null is tested first so that it gets the caller's own message instead of the one about the
    // wrong kind of list.
    if (list == nullptr)
        Scripting::RaiseArgumentException("%s", nullMessage);
    if (!IsListOfRecords(list, int(sizeof(Record))))
        Scripting::RaiseArgumentException("%s", "The list does not hold records of this kind");
    // The records are copied as raw bytes, so Record must keep the same field order and padding as
    // the script struct. When no item storage comes back, nothing is copied.
    if (void* items = Scripting::PrepareListForWrite(list, int32_t(records.size()), int(sizeof(Record))))
        std::memcpy(items, records.data(), sizeof(Record) * records.size());
}

void TextGenerator_GetVerticesInternal(Self self, ScriptingObjectPtr list)
{
    // The vector's element type selects Record, and through it the item width the list must have;
    // the character and line versions work the same way.
    CopyRecordsIntoList(GeneratorOf(self).GetVertices(), list, "The vertices list cannot be null");
}

void TextGenerator_GetCharactersInternal(Self self, ScriptingObjectPtr list)
{
    CopyRecordsIntoList(GeneratorOf(self).GetCharacters(), list, "The characters list cannot be null");
}

void TextGenerator_GetLinesInternal(Self self, ScriptingObjectPtr list)
{
    CopyRecordsIntoList(GeneratorOf(self).GetLines(), list, "The lines list cannot be null");
}

// Fonts.
TextRendering::Font& FontOf(Self self) { return GetNativeSelf<TextRendering::Font>(self); }

// Here self is a script object that has no native font yet, which is why it is not resolved
// through FontOf. The font is given its defaults, loaded and named before it is connected, so the
// script object is never tied to a half-prepared font.
void Font_Internal_CreateFont(Self self, ScriptingStringPtr name)
{
    ScriptStringArgument text(name);
    TextRendering::Font* font = NewObject<TextRendering::Font>(kMemBaseObject);
    // The defaults set the case mode to 0, which makes the font static, so the OnLoaded call that
    // follows opens no faces and builds no atlas.
    font->ResetToDefaults();
    font->OnLoaded(kDefaultAwakeFromLoad);
    font->SetName(text.GetString().c_str());
    Scripting::ConnectScriptingWrapper(self, font);
}

ScriptingObjectPtr Font_get_material(Self self)
{
    Material* material = FontOf(self).m_DefaultMaterial;
    return material != nullptr ? Scripting::GetScriptingWrapper(material) : nullptr;
}

bool Font_get_dynamic(Self self) { return FontOf(self).IsDynamic(); }
int32_t Font_get_fontSize(Self self) { return FontOf(self).m_FontSize; }
// Negative codes are refused before the cast: -1 would become 4294967295, and a dynamic font
// answers true for every code from 32 up.
bool Font_HasCharacter(Self self, int32_t code) { return code >= 0 && FontOf(self).HasCharacter(uint32_t(code)); }

// Text meshes.
void TextMesh_set_text(Self self, ScriptingStringPtr value)
{
    TextRendering::TextMesh& mesh = GetNativeSelf<TextRendering::TextMesh>(self);
    ScriptStringArgument text(value);
    mesh.SetText(text.GetString());
}

// The script font's rebuild event: its static listeners, then the font's own handler;
// nothing while the text module's script classes are not loaded.
void InvokeScriptTextureRebuilt(TextRendering::Font& font)
{
    const ScriptRuntime::Image* image = ScriptRuntime::FindImage(kTextRenderingAssembly);
    ScriptingClassPtr fontClass = image != nullptr ? ScriptRuntime::FindClass(image, "NuvroEngine", "Font") : nullptr;
    if (fontClass == nullptr)
        return;
    ScriptMethodCall call(fontClass, "InvokeTextureRebuilt_Internal");
    // A script class without this method is passed over quietly, like a missing class.
    if (call.GetMethod() == nullptr)
        return;
    // The font travels as an argument, so the script method can tell its listeners which font
    // changed.
    call.AddObject(Scripting::GetScriptingWrapper(&font));
    call.Invoke();
}

// Constructing the static instance during static initialisation hands over the registration
// function; the calls themselves are registered when that function runs.
struct TextRenderingCallsRegistrar
{
    TextRenderingCallsRegistrar() { AddInternalCallRegistrar(&RegisterTextRenderingInternalCalls); }
} s_TextRenderingCallsRegistrar;
} // namespace

void RegisterTextRenderingInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(TextGeneratorCalls, NUVRO_TEXT_GENERATOR_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(FontCalls, NUVRO_FONT_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(TextMeshCalls, NUVRO_TEXT_MESH_CALLS);
    // The font code has a single slot for this event, so installing another function replaces this
    // one. The slot keeps Font.cpp free of any dependency on the script runtime.
    TextRendering::SetFontTextureRebuiltEvent(&InvokeScriptTextureRebuilt);
}
