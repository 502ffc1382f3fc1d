/*
 * Lays out text through the engine and caches the outcome, so that asking again with the same text
 * and settings costs no new layout. The populate and preferred size methods all go through
 * PopulateIfChanged, which either returns the stored result or calls Regenerate. Regenerate drops
 * the cached lists, adjusts the settings to what the font supports and calls the engine. Vertices,
 * characters and lines are fetched only when first asked for after a layout, into lists that the
 * generator keeps for its whole life. The registrations at the end expose the types to scripts by
 * name.
 */
#include "ScriptApi/TextRenderingModule/TextGenerator.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/TextRenderingModule/TextGeneratorCalls.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using Self = ScriptRuntime::Object*;

// These handles are shared by all generators. Create returns the native pointer and Destroy takes
// it, while the other calls are passed the script object itself.
ScriptCall<TextGeneratorCalls::Internal_Create> s_Create;
ScriptCall<TextGeneratorCalls::Internal_Destroy> s_Destroy;
ScriptCall<TextGeneratorCalls::Populate_Internal_Injected> s_Populate;
ScriptCall<TextGeneratorCalls::GetVerticesInternal> s_GetVertices;
ScriptCall<TextGeneratorCalls::GetCharactersInternal> s_GetCharacters;
ScriptCall<TextGeneratorCalls::GetLinesInternal> s_GetLines;
ScriptCall<TextGeneratorCalls::get_characterCount> s_GetCharacterCount;
ScriptCall<TextGeneratorCalls::get_lineCount> s_GetLineCount;
ScriptCall<TextGeneratorCalls::get_rectExtents_Injected> s_GetRectExtents;

// The placeholder is filled from the single element array that OneArgument builds. The two
// warnings are given the font's name, the two errors the font object.
constexpr const char* kSizeAndStyleWarning = "Font size and style overrides are only supported for dynamic fonts. Font '{0}' is not dynamic.";
constexpr const char* kBestFitWarning = "Best fit is only supported for dynamic fonts. Font '{0}' is not dynamic.";
constexpr const char* kSizeError = "Font '{0}' is not dynamic, which is required to override its size";
constexpr const char* kStyleError = "Font '{0}' is not dynamic, which is required to override its style";

// Compares contents, so a new string object with equal characters still hits the cache. Null
// matches only null: going from null to an empty text counts as a change.
bool SameText(const System::String* left, const System::String* right)
{
    if (left == nullptr || right == nullptr)
        return left == right;
    return left->View() == right->View();
}

Ref<ObjectArguments> OneArgument(Ref<ScriptRuntime::Object> argument)
{
    Ref<ObjectArguments> arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(1);
    (*arguments.Get())[0] = std::move(argument);
    return arguments;
}

// A result can carry several bits at once, so testing it with == would miss a combination.
bool HasBit(TextGenerationResult result, TextGenerationResult bit)
{
    return (int32_t(result) & int32_t(bit)) != 0;
}

// Reserving the room up front lets later fills reuse the array until a text outgrows it.
template<typename T>
Ref<System::Collections::Generic::List<T>> NewList(int32_t capacity)
{
    auto list = ScriptRuntime::New<System::Collections::Generic::List<T>>();
    list->set_Capacity(capacity);
    return list;
}
} // namespace

// Compares each channel with a tolerance, so that rounding noise in a computed colour does not
// force a new layout.
bool TextGenerationSettings::CompareColors(Color left, Color right)
{
    return Mathf::Approximately(left.r, right.r) && Mathf::Approximately(left.g, right.g) && Mathf::Approximately(left.b, right.b) &&
           Mathf::Approximately(left.a, right.a);
}

bool TextGenerationSettings::CompareVector2(Vector2 left, Vector2 right)
{
    return Mathf::Approximately(left.x, right.x) && Mathf::Approximately(left.y, right.y);
}

// Decides whether a stored layout can be reused. Floats are compared with a tolerance, and
// integers, flags and enums exactly. The font goes through the engine's object equality instead of
// a comparison of references, and comes last, so it is reached only when the rest agrees.
bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
{
    return CompareColors(color, other.color) && fontSize == other.fontSize && Mathf::Approximately(scaleFactor, other.scaleFactor) &&
           bestFitMinSize == other.bestFitMinSize && bestFitMaxSize == other.bestFitMaxSize && Mathf::Approximately(lineSpacing, other.lineSpacing) &&
           fontStyle == other.fontStyle && richText == other.richText && anchor == other.anchor && alignToGeometry == other.alignToGeometry &&
           bestFit == other.bestFit && computeBounds == other.computeBounds && horizontalOverflowMode == other.horizontalOverflowMode &&
           verticalOverflowMode == other.verticalOverflowMode && CompareVector2(extents, other.extents) && CompareVector2(pivot, other.pivot) &&
           Object::op_Equality(font.Get(), other.font.Get());
}

Color32 UIVertex::defaultColor()
{
    return Color32{255, 255, 255, 255};
}

Vector4 UIVertex::defaultTangent()
{
    return Vector4{1.0f, 0.0f, 0.0f, -1.0f};
}

// A white vertex at the origin facing back. Code that builds vertices can start from this and set
// only what differs, as a quad builder does with the position.
UIVertex UIVertex::defaultVertex()
{
    return UIVertex{Vector3::zero(), Vector3::back(), defaultTangent(), defaultColor(), Vector2::zero(), Vector2::zero(), Vector2::zero(), Vector2::zero()};
}

void TextGenerator::ctor()
{
    // Room for 50 characters, which the other constructor turns into 51 character records and 204
    // vertices.
    ctor(50);
}

// Creates the native generator and the three lists that later layouts refill in place.
void TextGenerator::ctor(int32_t initialCapacity)
{
    m_NativePtr = s_Create();
    // Four vertices per character, with one character more than asked for, because the engine can
    // add a record for the end of the text.
    m_Vertices = NewList<UIVertex>((initialCapacity + 1) * 4);
    m_Characters = NewList<UICharInfo>(initialCapacity + 1);
    m_Lines = NewList<UILineInfo>(20);
}

TextGenerator::~TextGenerator()
{
    try
    {
        // Does nothing if the script has already disposed the generator. An exception leaving a
        // destructor would end the program, which is why script errors stop here.
        Dispose();
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        // A finaliser has no caller to hand the error to.
    }
}

// Can be called repeatedly: the zero pointer marks the generator as disposed, so the native object
// is destroyed once. The script lists are left as they are.
void TextGenerator::Dispose()
{
    if (m_NativePtr == 0)
        return;
    s_Destroy(m_NativePtr);
    m_NativePtr = 0;
}

// Makes the next populate lay out again even for equal text and settings. Until then the lists and
// the stored result stay readable.
void TextGenerator::Invalidate()
{
    m_Generated = false;
}

// True only for a plain Success. When the engine lays the text out but reports an ignored size or
// style override, this returns false although the vertices are there.
bool TextGenerator::Populate(Ref<System::String> text, const TextGenerationSettings& settings)
{
    return PopulateIfChanged(std::move(text), settings) == TextGenerationResult::Success;
}

// Errors are logged from the returned result, cached or new, so repeating a call with the same
// input logs them again without a new layout. NoFont returns false and logs nothing.
bool TextGenerator::PopulateAndLogErrors(Ref<System::String> text, const TextGenerationSettings& settings, Ref<GameObject> context)
{
    const TextGenerationResult result = PopulateIfChanged(std::move(text), settings);
    if (result == TextGenerationResult::Success)
        return true;
    // Not an else chain: a result with both bits set logs two errors.
    if (HasBit(result, TextGenerationResult::CustomSizeOnNonDynamicFont))
        Debug::LogErrorFormat(context, System::String::New(kSizeError), OneArgument(settings.font));
    if (HasBit(result, TextGenerationResult::CustomStyleOnNonDynamicFont))
        Debug::LogErrorFormat(context, System::String::New(kStyleError), OneArgument(settings.font));
    return false;
}

// A failed layout is remembered like a good one, so the same failing input is not sent to the
// engine again until something changes or Invalidate is called.
TextGenerationResult TextGenerator::PopulateIfChanged(Ref<System::String> text, const TextGenerationSettings& settings)
{
    // The flag is tested first because before the first layout the stored text and settings
    // describe nothing that was laid out.
    if (m_Generated && SameText(text.Get(), m_LastText.Get()) && settings.Equals(m_LastSettings))
        return m_LastResult;
    m_LastResult = Regenerate(std::move(text), settings);
    return m_LastResult;
}

// Lays out without looking at the cache, then records the outcome for PopulateIfChanged and the
// getters.
TextGenerationResult TextGenerator::Regenerate(Ref<System::String> text, const TextGenerationSettings& settings)
{
    // Copied here because the text is moved into the engine call further down.
    m_LastText = text;
    m_Generated = true;
    // The lists still hold the previous layout; clearing these flags makes each getter fetch once
    // more.
    m_VerticesCached = false;
    m_CharactersCached = false;
    m_LinesCached = false;
    // Keeps the caller's settings, not the validated ones. With a font that is not dynamic and a
    // size of 20, the validated copy holds 0; storing that would never match the caller's 20, and
    // each call would lay out and warn again.
    m_LastSettings = settings;
    const TextGenerationSettings used = ValidatedSettings(settings);
    TextGenerationResult result = TextGenerationResult::Success;
    // Vertical overflow is passed before horizontal. Both are plain integers, so swapping them
    // would still compile.
    const bool laidOut = Populate_Internal(std::move(text), used.font, used.color, used.fontSize, used.scaleFactor, used.lineSpacing, used.fontStyle, used.richText,
                                           used.bestFit, used.bestFitMinSize, used.bestFitMaxSize, used.verticalOverflowMode, used.horizontalOverflowMode,
                                           used.computeBounds, used.anchor, used.extents, used.pivot, used.includeOutOfBounds, used.alignToGeometry, &result);
    // Taken from the return value and not from the result, since a layout can succeed and still
    // report bits.
    m_LastLayoutFailed = !laidOut;
    if (!laidOut)
        ClearAfterFailure();
    m_LastResult = result;
    return result;
}

void TextGenerator::ClearAfterFailure()
{
    // The engine keeps the records of its previous layout; they belong to other text.
    m_Vertices->Clear();
    m_Characters->Clear();
    m_Lines->Clear();
    // True here means that there is nothing to fetch. Left false, the next getter would refill the
    // emptied lists with the engine's old records.
    m_VerticesCached = true;
    m_CharactersCached = true;
    m_LinesCached = true;
}

// Returns the settings as the engine can honour them. A dynamic font passes through unchanged;
// otherwise size, style and best fit overrides are removed, each group with its own warning. It
// runs only for a real layout, so a cache hit does not repeat the warnings.
TextGenerationSettings TextGenerator::ValidatedSettings(const TextGenerationSettings& settings) const
{
    // The null test has to come first, because the second half reads through the font.
    if (NuvroEngine::Object::op_Inequality(settings.font.Get(), nullptr) && settings.font->dynamic())
        return settings;
    TextGenerationSettings copy = settings;
    if (copy.fontSize != 0 || copy.fontStyle != FontStyle::Normal)
    {
        // With no font there is no name to report, so the overrides are dropped silently and the
        // populate call reports NoFont.
        if (NuvroEngine::Object::op_Inequality(copy.font.Get(), nullptr))
            Debug::LogWarningFormat(copy.font, System::String::New(kSizeAndStyleWarning), OneArgument(copy.font->name()));
        // Size 0 and the Normal style are the values that the test above takes as no override.
        // Size 20 in bold therefore becomes 0 and Normal, with one warning for both.
        copy.fontSize = 0;
        copy.fontStyle = FontStyle::Normal;
    }
    if (copy.bestFit)
    {
        if (NuvroEngine::Object::op_Inequality(copy.font.Get(), nullptr))
            Debug::LogWarningFormat(copy.font, System::String::New(kBestFitWarning), OneArgument(copy.font->name()));
        copy.bestFit = false;
    }
    return copy;
}

// Measures by laying out a changed copy of the settings. That layout replaces the generator's
// current one, so a later populate with the original settings lays out again unless they already
// matched the copy.
float TextGenerator::GetPreferredWidth(Ref<System::String> text, const TextGenerationSettings& settings)
{
    TextGenerationSettings measured = settings;
    // Mode 1 lets the text overflow, so lines do not wrap and the width is that of the longest
    // line.
    measured.horizontalOverflowMode = 1;
    measured.verticalOverflowMode = 1;
    measured.computeBounds = true;
    PopulateIfChanged(std::move(text), measured);
    return rectExtents().width;
}

float TextGenerator::GetPreferredHeight(Ref<System::String> text, const TextGenerationSettings& settings)
{
    TextGenerationSettings measured = settings;
    measured.verticalOverflowMode = 1;
    measured.computeBounds = true;
    PopulateIfChanged(std::move(text), measured);
    return rectExtents().height;
}

// Returns the generator's own list, not a copy, so a caller that keeps it sees it change after a
// later layout.
Ref<System::Collections::Generic::List<UIVertex>> TextGenerator::verts()
{
    if (!m_VerticesCached)
    {
        GetVertices(m_Vertices);
        // Set only after the fetch, so if the call raises, the next request tries again.
        m_VerticesCached = true;
    }
    return m_Vertices;
}

// Fetched separately from the vertices, so a caller that needs only characters does not pay for
// copying the quads.
Ref<System::Collections::Generic::List<UICharInfo>> TextGenerator::characters()
{
    if (!m_CharactersCached)
    {
        GetCharacters(m_Characters);
        m_CharactersCached = true;
    }
    return m_Characters;
}

// Same scheme as the vertices: one fetch per layout, into the list made by the constructor.
Ref<System::Collections::Generic::List<UILineInfo>> TextGenerator::lines()
{
    if (!m_LinesCached)
    {
        GetLines(m_Lines);
        m_LinesCached = true;
    }
    return m_Lines;
}

// Fills a list owned by the caller straight from the engine, leaving the cached list and its flag
// alone.
void TextGenerator::GetVertices(Ref<List<UIVertex>> vertices)
{
    s_GetVertices(this, vertices.Get());
}

void TextGenerator::GetCharacters(Ref<List<UICharInfo>> characters)
{
    s_GetCharacters(this, characters.Get());
}

void TextGenerator::GetLines(Ref<List<UILineInfo>> lines)
{
    s_GetLines(this, lines.Get());
}

int32_t TextGenerator::characterCount()
{
    // Asked all the same, so that a disposed generator raises as the engine does.
    const int32_t count = s_GetCharacterCount(this);
    // After a failed layout the engine still counts the records of the one before, so its number
    // is replaced by 0 to agree with the emptied lists.
    return m_LastLayoutFailed ? 0 : count;
}

int32_t TextGenerator::lineCount()
{
    // The call is made before the failure flag is looked at, for the same reason as in
    // characterCount.
    const int32_t count = s_GetLineCount(this);
    return m_LastLayoutFailed ? 0 : count;
}

Rect TextGenerator::rectExtents()
{
    Rect extents{};
    // The engine writes into the local Rect through its own type, so both types need the same
    // memory layout.
    s_GetRectExtents(this, AsEngine<Rectf>(&extents));
    return extents;
}

// Turns away a missing font before the engine is called, splits the two vectors into floats and
// converts the engine's unsigned bits to the result enum.
bool TextGenerator::Populate_Internal(Ref<System::String> text, Ref<Font> font, Color color, int32_t fontSize, float scaleFactor, float lineSpacing,
                                      FontStyle style, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
                                      int32_t verticalOverflow, int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor, Vector2 extents, Vector2 pivot,
                                      bool generateOutOfBounds, bool alignByGeometry, TextGenerationResult* result)
{
    if (NuvroEngine::Object::op_Equality(font.Get(), nullptr))
    {
        *result = TextGenerationResult::NoFont;
        return false;
    }
    // The engine reports through an unsigned integer, and the casts below keep its bits, so
    // combined flags survive the conversion.
    uint32_t error = 0;
    const bool laidOut = Populate_Internal(std::move(text), std::move(font), color, fontSize, scaleFactor, lineSpacing, style, richText, resizeTextForBestFit,
                                           resizeTextMinSize, resizeTextMaxSize, verticalOverflow, horizontalOverflow, updateBounds, anchor, extents.x, extents.y,
                                           pivot.x, pivot.y, generateOutOfBounds, alignByGeometry, &error);
    *result = TextGenerationResult(int32_t(error));
    return laidOut;
}

bool TextGenerator::Populate_Internal(Ref<System::String> text, Ref<Font> font, Color color, int32_t fontSize, float scaleFactor, float lineSpacing,
                                      FontStyle style, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
                                      int32_t verticalOverflow, int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor, float extentsX, float extentsY,
                                      float pivotX, float pivotY, bool generateOutOfBounds, bool alignByGeometry, uint32_t* result)
{
    // The references and the colour are parameters of this method, so the raw pointers passed here
    // stay valid until the call returns.
    return s_Populate(this, text.Get(), font.Get(), AsEngine<ColorRGBAf>(&color), fontSize, scaleFactor, lineSpacing, int32_t(style), richText,
                      resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize, verticalOverflow, horizontalOverflow, updateBounds, int32_t(anchor), extentsX,
                      extentsY, pivotX, pivotY, generateOutOfBounds, alignByGeometry, result);
}
} // namespace NuvroEngine

using NuvroEngine::TextGenerationResult;
using NuvroEngine::TextGenerationSettings;
using NuvroEngine::TextGenerator;
using NuvroEngine::UICharInfo;
using NuvroEngine::UILineInfo;
using NuvroEngine::UIVertex;
constexpr const char* kTextGeneratorModule = "NuvroEngine.TextRenderingModule.dll";

// The strings are the names that scripts see, and the numbers come from the C++ enum, so the two
// sides cannot drift apart in value.
NUVRO_SCRIPT_STRUCT(TextGenerationResult, kTextGeneratorModule, "NuvroEngine", "TextGenerationResult")
{
    c.EnumValue("Success", TextGenerationResult::Success);
    c.EnumValue("CustomSizeOnNonDynamicFont", TextGenerationResult::CustomSizeOnNonDynamicFont);
    c.EnumValue("CustomStyleOnNonDynamicFont", TextGenerationResult::CustomStyleOnNonDynamicFont);
    c.EnumValue("NoFont", TextGenerationResult::NoFont);
}
// Each field pairs a script name with a C++ member, so renaming the member alone leaves the script
// name unchanged.
NUVRO_SCRIPT_STRUCT(TextGenerationSettings, kTextGeneratorModule, "NuvroEngine", "TextGenerationSettings")
{
    c.Field("font", &TextGenerationSettings::font);
    c.Field("color", &TextGenerationSettings::color);
    c.Field("fontSize", &TextGenerationSettings::fontSize);
    c.Field("lineSpacing", &TextGenerationSettings::lineSpacing);
    c.Field("richText", &TextGenerationSettings::richText);
    c.Field("scaleFactor", &TextGenerationSettings::scaleFactor);
    c.Field("fontStyle", &TextGenerationSettings::fontStyle);
    c.Field("anchor", &TextGenerationSettings::anchor);
    c.Field("alignToGeometry", &TextGenerationSettings::alignToGeometry);
    c.Field("bestFit", &TextGenerationSettings::bestFit);
    c.Field("bestFitMinSize", &TextGenerationSettings::bestFitMinSize);
    c.Field("bestFitMaxSize", &TextGenerationSettings::bestFitMaxSize);
    c.Field("computeBounds", &TextGenerationSettings::computeBounds);
    c.Field("verticalOverflowMode", &TextGenerationSettings::verticalOverflowMode);
    c.Field("horizontalOverflowMode", &TextGenerationSettings::horizontalOverflowMode);
    c.Field("extents", &TextGenerationSettings::extents);
    c.Field("pivot", &TextGenerationSettings::pivot);
    c.Field("includeOutOfBounds", &TextGenerationSettings::includeOutOfBounds);
    c.Method("CompareColors", &TextGenerationSettings::CompareColors);
    c.Method("CompareVector2", &TextGenerationSettings::CompareVector2);
    c.Method("Equals", &TextGenerationSettings::Equals);
}
// Vertex, character and line records are copied whole into script lists, so scripts read these
// fields from copies and not from the engine's memory.
NUVRO_SCRIPT_STRUCT(UIVertex, kTextGeneratorModule, "NuvroEngine", "UIVertex")
{
    c.Field("position", &UIVertex::position);
    c.Field("normal", &UIVertex::normal);
    c.Field("tangent", &UIVertex::tangent);
    c.Field("color", &UIVertex::color);
    c.Field("uv0", &UIVertex::uv0);
    c.Field("uv1", &UIVertex::uv1);
    c.Field("uv2", &UIVertex::uv2);
    c.Field("uv3", &UIVertex::uv3);
}
NUVRO_SCRIPT_STRUCT(UICharInfo, kTextGeneratorModule, "NuvroEngine", "UICharInfo")
{
    c.Field("position", &UICharInfo::position);
    c.Field("width", &UICharInfo::width);
}
// firstCharIndex points into the character records; a line ends where the next one starts, or at
// the last record.
NUVRO_SCRIPT_STRUCT(UILineInfo, kTextGeneratorModule, "NuvroEngine", "UILineInfo")
{
    c.Field("firstCharIndex", &UILineInfo::firstCharIndex);
    c.Field("height", &UILineInfo::height);
    c.Field("top", &UILineInfo::top);
    c.Field("leading", &UILineInfo::leading);
}
NUVRO_SCRIPT_CLASS(TextGenerator, ScriptRuntime::Object, kTextGeneratorModule, "NuvroEngine", "TextGenerator")
{
    c.Field("m_NativePtr", &TextGenerator::m_NativePtr);
    c.Field("m_LastText", &TextGenerator::m_LastText);
    c.Field("m_LastSettings", &TextGenerator::m_LastSettings);
    c.Field("m_Generated", &TextGenerator::m_Generated);
    c.Field("m_LastResult", &TextGenerator::m_LastResult);
    c.Field("m_Vertices", &TextGenerator::m_Vertices);
    c.Field("m_Characters", &TextGenerator::m_Characters);
    c.Field("m_Lines", &TextGenerator::m_Lines);
    c.Field("m_VerticesCached", &TextGenerator::m_VerticesCached);
    c.Field("m_CharactersCached", &TextGenerator::m_CharactersCached);
    c.Field("m_LinesCached", &TextGenerator::m_LinesCached);
    c.Field("m_LastLayoutFailed", &TextGenerator::m_LastLayoutFailed);
    // Both constructors share one script name and differ only in parameters, so the casts are
    // needed to pick the overload.
    c.Method(".ctor", static_cast<void (TextGenerator::*)()>(&TextGenerator::ctor));
    c.Method(".ctor", static_cast<void (TextGenerator::*)(int32_t)>(&TextGenerator::ctor));
    c.Method("Dispose", &TextGenerator::Dispose);
    c.Method("Invalidate", &TextGenerator::Invalidate);
    c.Method("Populate", &TextGenerator::Populate);
    c.Method("PopulateAndLogErrors", &TextGenerator::PopulateAndLogErrors);
    c.Method("PopulateIfChanged", &TextGenerator::PopulateIfChanged);
    c.Method("Regenerate", &TextGenerator::Regenerate);
    c.Method("GetPreferredWidth", &TextGenerator::GetPreferredWidth);
    c.Method("GetPreferredHeight", &TextGenerator::GetPreferredHeight);
    // Getters are registered under the get_ names that script properties compile to, while the C++
    // methods go without the prefix.
    c.Method("get_verts", &TextGenerator::verts);
    c.Method("get_characters", &TextGenerator::characters);
    c.Method("get_lines", &TextGenerator::lines);
    c.Method("GetVertices", &TextGenerator::GetVertices);
    c.Method("GetCharacters", &TextGenerator::GetCharacters);
    c.Method("GetLines", &TextGenerator::GetLines);
    c.Method("get_characterCount", &TextGenerator::characterCount);
    c.Method("get_characterCountVisible", &TextGenerator::characterCountVisible);
    c.Method("get_lineCount", &TextGenerator::lineCount);
    c.Method("get_rectExtents", &TextGenerator::rectExtents);
}
