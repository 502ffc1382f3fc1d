#pragma once
// The base of the rich-text package's text components: the text and the settings game
// code sets, and the tag parser with the layout state its tags change. Layout and
// drawing are the package's and not built yet. Like the package's components it is a
// script behaviour, so it sits on game objects and is found there by type.

#include <cstdint>

#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/Containers/RichTagStack.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/RichTextSurface.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfo.h"

namespace RichText
{
// One element of the parsing buffer: a code point and the source characters it came from.
struct RichParsedChar
{
    int32_t unicode;
    int32_t stringIndex;
    int32_t length;
};

// One attribute of a tag; record 0 is the tag's name and value.
struct RichTagAttribute
{
    int32_t nameHash;
    int32_t valueHash;
    int32_t valueKind;
    int32_t valueStart;
    int32_t valueLength;
    int32_t unit;
};

enum class TagValueKind : int32_t
{
    None = 0,
    Number = 1,
    Text = 2,
    Color = 4,
};

enum class TagUnit : int32_t
{
    Pixels = 0,
    FontUnits = 1,
    Percent = 2,
};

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

    // Style flags: 1 bold, 2 italic, 4 underline, 8 lower case, 16 upper case, 32 small
    // caps, 64 strike-through, 128 superscript, 256 subscript, 512 highlight.
    int32_t fontStyle() const { return m_fontStyle; }
    void set_fontStyle(int32_t value);
    int32_t overflowMode() const { return m_overflowMode; }
    void set_overflowMode(int32_t value);
    // Tags are read only while this is on.
    bool richText() const { return m_isRichText; }
    void set_richText(bool value);
    bool isOrthographic() const { return m_isOrthographic; }
    void set_isOrthographic(bool value);

    // Tag parser. `startIndex` is the index just after the '<'; on a valid tag the result
    // is true and `endIndex` is the index of the '>'. A false result leaves the '<' as text.
    bool ParseTag(const ScriptRuntime::Array<RichParsedChar>& parsingBuffer, int32_t startIndex, int32_t& endIndex);
    // Puts every value the tags change back to where a layout pass starts.
    void ResetTagLayoutState();
    // 0-9 and A-F / a-f as their values; any other character reads as 15.
    static int32_t HexDigitValue(char16_t c);
    NuvroEngine::Color32 TagTextToColor(int32_t length) const;
    NuvroEngine::Color32 HexToColor(int32_t start, int32_t length) const;
    // -9999 when start is 0 (no value); `end` is where the number stopped.
    static float ParseNumber(const char16_t* chars, int32_t start, int32_t length, int32_t& end);
    static float ParseNumber(const char16_t* chars, int32_t start, int32_t length);
    // Fills tagNumberValues; -1 when the range holds more numbers than it has room for.
    int32_t ParseNumberList(int32_t start, int32_t length);

    // The weight table entry of the font in effect at weight / 100: its italic face while
    // italic is in effect (in the tags or the component's style), else its regular face.
    ScriptRuntime::Ref<RichFontAsset> SelectWeightTypeface(int32_t weight);
    // The characters of the last layout; empty without one.
    ScriptRuntime::Ref<System::String> GetLaidOutText() const;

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
    int32_t m_fontStyle;
    int32_t m_overflowMode;
    bool m_isRichText = true;
    bool m_isOrthographic;

    static constexpr int32_t kTagTextLength = 128;
    static constexpr int32_t kTagAttributeCount = 8;
    static constexpr int32_t kTagNumberCount = 16;
    char16_t tagTextBuffer[kTagTextLength]{};
    RichTagAttribute tagAttributes[kTagAttributeCount]{};
    float tagNumberValues[kTagNumberCount]{};
    bool noParseActive = false;
    bool inLayoutPass = false;
    int32_t passCharacterCount = 0;
    int32_t textElementType = 0;

    // Layout state the tags change; ResetTagLayoutState starts it over.
    NuvroEngine::Color32 tagColor{255, 255, 255, 255};
    NuvroEngine::Color32 underlineColor{255, 255, 255, 255};
    NuvroEngine::Color32 strikethroughColor{255, 255, 255, 255};
    NuvroEngine::Color32 highlightColor{255, 255, 255, 255};
    NuvroEngine::Vector4 highlightPadding{};
    float currentFontSize = 0.0f;
    float fontScale = 1.0f;
    float fontScaleMultiplier = 1.0f;
    float baselineOffset = 0.0f;
    int32_t currentFontWeight = 400;
    int32_t activeStyle = 0;
    // Nested opens of bold, italic, underline, strike-through, highlight, superscript, subscript.
    int32_t styleCounters[7]{};
    int32_t lineAlignment = 0;
    float tagCharacterSpacing = 0.0f;
    float tagMonoSpacing = 0.0f;
    float lineHeight = -32767.0f;
    float tagIndent = 0.0f;
    float tagLineIndent = 0.0f;
    float tagMarginLeft = 0.0f;
    float tagMarginRight = 0.0f;
    float width = -1.0f;
    float marginWidth = 0.0f;
    float advanceX = 0.0f;
    float lineOffset = 0.0f;
    int32_t pageNumber = 0;
    bool isNewPage = false;
    bool noBreakActive = false;
    NuvroEngine::Matrix4x4 tagTransform{};
    bool tagTransformActive = false;
    ScriptRuntime::Ref<RichFontAsset> currentFontAsset;

    RichTagStack<NuvroEngine::Color32> colorStack;
    RichTagStack<NuvroEngine::Color32> underlineColorStack;
    RichTagStack<NuvroEngine::Color32> strikethroughColorStack;
    RichTagStack<NuvroEngine::Color32> highlightColorStack;
    RichTagStack<float> sizeStack;
    RichTagStack<float> baselineOffsetStack;
    RichTagStack<int32_t> fontWeightStack;
    RichTagStack<int32_t> alignmentStack;
    RichTagStack<float> indentStack;
    RichTagStack<int32_t> actionStack;

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

private:
    bool ApplyTag(int32_t length, int32_t tagUnit);
    void AddStyle(int32_t style);
    void RemoveStyle(int32_t style);
    int32_t RemoveStyleCount(int32_t style);
    float PixelFactor() const { return m_isOrthographic ? 1.0f : 0.1f; }
    void RecomputeFontScale();
    bool TagValueIsSafeResourceName() const;
};
} // namespace RichText
