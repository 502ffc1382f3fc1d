#pragma once
// The script front of the engine's text generator ("NuvroEngine.TextRenderingModule.dll").
// It lays a string out natively into quads of four vertices, per-character cursor records
// and per-line records, and keeps what makes repeated layouts cheap: the text and settings
// of the last layout (an equal request is answered without the engine), three lists
// refilled from the engine only when read after a new layout, and the settings a font
// that is not dynamic cannot honour turned off before the engine sees them.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/TextRenderingModule/Font.h"

namespace NuvroEngine
{
class GameObject;

// Bits of a layout's outcome; 0 is success.
enum class TextGenerationResult : int32_t
{
    Success = 0,
    // A size was asked of a font that is not dynamic; its own size was used.
    CustomSizeOnNonDynamicFont = 1,
    // A style was asked of a font that is not dynamic; the normal style was used.
    CustomStyleOnNonDynamicFont = 2,
    // The font is null or destroyed.
    NoFont = 4,
};

struct TextGenerationSettings
{
    Ref<Font> font;
    Color color;
    // 0 is the font's own size.
    int32_t fontSize;
    float lineSpacing;
    bool richText;
    float scaleFactor;
    FontStyle fontStyle;
    TextAnchor anchor;
    bool alignToGeometry;
    bool bestFit;
    int32_t bestFitMinSize;
    int32_t bestFitMaxSize;
    // The measured size is reported in the extents for each axis that overflows.
    bool computeBounds;
    // 0 bounded by the extents, 1 overflowing them.
    int32_t verticalOverflowMode;
    int32_t horizontalOverflowMode;
    Vector2 extents;
    Vector2 pivot;
    bool includeOutOfBounds;

    static bool CompareColors(Color left, Color right);
    static bool CompareVector2(Vector2 left, Vector2 right);
    // Field by field, floats approximately, the font as engine objects compare;
    // includeOutOfBounds takes no part.
    bool Equals(const TextGenerationSettings& other) const;
};

// The records the engine writes into the lists, element by element as raw bytes.
struct UIVertex
{
    Vector3 position;
    Vector3 normal;
    Vector4 tangent;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector2 uv2;
    Vector2 uv3;

    static Color32 defaultColor();
    static Vector4 defaultTangent();
    static UIVertex defaultVertex();
};
static_assert(sizeof(UIVertex) == 76, "the engine copies vertices as 76-byte records");

struct UICharInfo
{
    Vector2 position;
    float width;
};
static_assert(sizeof(UICharInfo) == 12, "the engine copies characters as 12-byte records");

struct UILineInfo
{
    int32_t firstCharIndex;
    int32_t height;
    float top;
    float leading;
};
static_assert(sizeof(UILineInfo) == 16, "the engine copies lines as 16-byte records");

class TextGenerator : public ScriptRuntime::Object
{
public:
    template<typename T>
    using List = System::Collections::Generic::List<T>;

    // Room for 50 characters.
    void ctor();
    void ctor(int32_t initialCapacity);
    // The finaliser: releases an undisposed generator.
    ~TextGenerator() override;
    // Releases the engine's generator once.
    void Dispose();
    // The next populate call lays out again, even with the same request.
    void Invalidate();

    bool Populate(Ref<System::String> text, const TextGenerationSettings& settings);
    // Logs an error per ignored override, with the context object.
    bool PopulateAndLogErrors(Ref<System::String> text, const TextGenerationSettings& settings, Ref<GameObject> context);
    // The last result, without the engine, when the text and settings equal the last ones.
    TextGenerationResult PopulateIfChanged(Ref<System::String> text, const TextGenerationSettings& settings);
    TextGenerationResult Regenerate(Ref<System::String> text, const TextGenerationSettings& settings);
    // The size of the text laid out unbounded: in both directions for the width, below
    // the extents' width (still wrapping) for the height. The layout replaces the current one.
    float GetPreferredWidth(Ref<System::String> text, const TextGenerationSettings& settings);
    float GetPreferredHeight(Ref<System::String> text, const TextGenerationSettings& settings);

    // The generator's own lists, refilled first when a layout came since they were read.
    Ref<List<UIVertex>> verts();
    Ref<List<UICharInfo>> characters();
    Ref<List<UILineInfo>> lines();
    void GetVertices(Ref<List<UIVertex>> vertices);
    void GetCharacters(Ref<List<UICharInfo>> characters);
    void GetLines(Ref<List<UILineInfo>> lines);

    // 0 after a failed layout.
    int32_t characterCount();
    int32_t characterCountVisible() { return characterCount() - 1; }
    int32_t lineCount();
    Rect rectExtents();

    // The null-font check, then the engine's layout; result is written in both cases.
    bool Populate_Internal(Ref<System::String> text, Ref<Font> font, Color color, int32_t fontSize, float scaleFactor, float lineSpacing, FontStyle style,
                           bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverflow,
                           int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor, Vector2 extents, Vector2 pivot, bool generateOutOfBounds,
                           bool alignByGeometry, TextGenerationResult* result);
    // The same layout without the font check, the result as an unsigned number.
    bool Populate_Internal(Ref<System::String> text, Ref<Font> font, Color color, int32_t fontSize, float scaleFactor, float lineSpacing, FontStyle style,
                           bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverflow,
                           int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor, float extentsX, float extentsY, float pivotX, float pivotY,
                           bool generateOutOfBounds, bool alignByGeometry, uint32_t* result);

    intptr_t m_NativePtr;
    Ref<System::String> m_LastText;
    TextGenerationSettings m_LastSettings;
    bool m_Generated;
    TextGenerationResult m_LastResult;
    Ref<List<UIVertex>> m_Vertices;
    Ref<List<UICharInfo>> m_Characters;
    Ref<List<UILineInfo>> m_Lines;
    bool m_VerticesCached;
    bool m_CharactersCached;
    bool m_LinesCached;
    // The last layout failed: its lists are empty and its counts 0, whatever the engine
    // kept from an earlier one.
    bool m_LastLayoutFailed;

private:
    // A copy without what a font that is not dynamic cannot do, with a warning per change.
    TextGenerationSettings ValidatedSettings(const TextGenerationSettings& settings) const;
    void ClearAfterFailure();
};
} // namespace NuvroEngine
