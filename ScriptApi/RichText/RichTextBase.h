#pragma once
// The base of the rich-text package's text components, a maskable UI graphic: the text
// and every setting game code sets, each setter turning a change into the three change
// flags (properties, size, input parsing) and the graphic's dirty marks; the parsing
// buffer the text is converted into; the tag parser with the layout state its tags
// change; the measuring pass, its saved wrap states and the bounds of the last layout.
// Mesh generation belongs to the drawing components, which fill the virtual slots.

#include <cmath>
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptStringBuilder.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/Containers/RichTagStack.h"
#include "ScriptApi/RichText/Fonts/RichColorGradient.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/Materials/MaterialReference.h"
#include "ScriptApi/RichText/RichTextSurface.h"
#include "ScriptApi/RichText/Sprites/RichSpriteAnimator.h"
#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfo.h"
#include "ScriptApi/RichText/WordWrapState.h"
#include "ScriptApi/UI/MaskableGraphic.h"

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

// Where ConvertInputText takes the characters from.
enum class TextInputSource : int32_t
{
    TextField = 0,
    FormattedText = 1,
    DirectBuffer = 2,
    TextProperty = 3,
};

// Four corner colours: top-left, top-right, bottom-left, bottom-right.
struct RichVertexGradient
{
    NuvroEngine::Color topLeft;
    NuvroEngine::Color topRight;
    NuvroEngine::Color bottomLeft;
    NuvroEngine::Color bottomRight;

    static RichVertexGradient Of(NuvroEngine::Color color) { return {color, color, color, color}; }
};

enum class TagUnit : int32_t
{
    Pixels = 0,
    FontUnits = 1,
    Percent = 2,
};

class RichTextBase : public NuvroEngine::UI::MaskableGraphic
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    using MaterialArray = ScriptRuntime::Array<Ref<NuvroEngine::Material>>;
    using ParsingBuffer = ScriptRuntime::Array<RichParsedChar>;

    // The change flags a setter raises, and the graphic's marks it makes after them
    // (vertices, then layout, then material).
    enum ChangeFlag : int32_t
    {
        kPropertiesChanged = 1,
        kSizeRecalculation = 2,
        kInputParsing = 4,
    };
    enum DirtyMark : int32_t
    {
        kMarkVertices = 1,
        kMarkLayout = 2,
        kMarkMaterial = 4,
    };

    // Defaults of every setting, then the maskable graphic's own construction.
    void ctor();

    // The text. A text equal by value does nothing; another one is kept (also as the
    // last assigned text), is read from the text property without escapes and raises
    // every change flag.
    Ref<System::String> text() const { return m_text; }
    virtual void set_text(Ref<System::String> value);
    bool isRightToLeftText() const { return m_isRightToLeft; }
    void set_isRightToLeftText(bool value);

    Ref<RichFontAsset> font() const { return m_fontAsset; }
    void set_font(Ref<RichFontAsset> value);
    // The shared material as the component holds it; a new one goes to ApplySharedMaterial.
    Ref<NuvroEngine::Material> fontSharedMaterial() const { return m_sharedMaterial; }
    void set_fontSharedMaterial(Ref<NuvroEngine::Material> value);
    Ref<MaterialArray> fontSharedMaterials() { return CollectSharedMaterials(); }
    void set_fontSharedMaterials(Ref<MaterialArray> value);
    // An instance of the shared material. Setting it with a shared material assigned
    // compares instance ids, so a null value there raises the null-reference error.
    Ref<NuvroEngine::Material> fontMaterial() { return GetMaterial(m_sharedMaterial); }
    void set_fontMaterial(Ref<NuvroEngine::Material> value);
    Ref<MaterialArray> fontMaterials() { return GetMaterials(m_fontSharedMaterials); }
    void set_fontMaterials(Ref<MaterialArray> value);

    // The vertex colour is the graphic's colour.
    void set_color(NuvroEngine::Color value) override;
    float alpha() const { return m_Color.a; }
    void set_alpha(float value);
    bool enableVertexGradient() const { return m_enableVertexGradient; }
    void set_enableVertexGradient(bool value);
    RichVertexGradient colorGradient() const { return m_fontColorGradient; }
    void set_colorGradient(RichVertexGradient value);
    Ref<RichColorGradient> colorGradientPreset() const { return m_fontColorGradientPreset; }
    void set_colorGradientPreset(Ref<RichColorGradient> value);
    Ref<RichSpriteAsset> spriteAsset() const { return m_spriteAsset; }
    void set_spriteAsset(Ref<RichSpriteAsset> value);
    bool tintAllSprites() const { return m_tintAllSprites; }
    void set_tintAllSprites(bool value);
    bool overrideColorTags() const { return m_overrideHtmlColors; }
    void set_overrideColorTags(bool value);
    // Read back from the shared material when one is assigned; a new value is pushed to
    // the material before it is stored.
    NuvroEngine::Color32 faceColor();
    void set_faceColor(NuvroEngine::Color32 value);
    NuvroEngine::Color32 outlineColor();
    void set_outlineColor(NuvroEngine::Color32 value);
    float outlineWidth();
    void set_outlineWidth(float value);

    float fontSize() const { return m_fontSize; }
    // Also the base size relative size tags refer to, while auto-sizing is off.
    void set_fontSize(float value);
    float fontSizeBase() const { return m_fontSizeBase; }
    int32_t fontWeight() const { return m_fontWeight; }
    void set_fontWeight(int32_t value);
    float pixelsPerUnit();
    bool enableAutoSizing() const { return m_enableAutoSizing; }
    void set_enableAutoSizing(bool value);
    float fontSizeMin() const { return m_fontSizeMin; }
    void set_fontSizeMin(float value);
    float fontSizeMax() const { return m_fontSizeMax; }
    void set_fontSizeMax(float value);
    // Style flags: 1 bold, 2 italic, 4 underline, 8 lower case, 16 upper case, 32 small
    // caps, 64 strike-through, 128 superscript, 256 subscript, 512 highlight.
    int32_t fontStyle() const { return m_fontStyle; }
    void set_fontStyle(int32_t value);
    // Horizontal flags in the low byte, vertical above.
    int32_t alignment() const { return m_textAlignment; }
    void set_alignment(int32_t value);
    float characterSpacing() const { return m_characterSpacing; }
    void set_characterSpacing(float value);
    float wordSpacing() const { return m_wordSpacing; }
    void set_wordSpacing(float value);
    float lineSpacing() const { return m_lineSpacing; }
    void set_lineSpacing(float value);
    float lineSpacingAdjustment() const { return m_lineSpacingMax; }
    void set_lineSpacingAdjustment(float value);
    float paragraphSpacing() const { return m_paragraphSpacing; }
    void set_paragraphSpacing(float value);
    // A percentage the characters of an overflowing line may narrow before the size shrinks.
    float characterWidthAdjustment() const { return m_charWidthMaxAdj; }
    void set_characterWidthAdjustment(float value);
    bool enableWordWrapping() const { return m_enableWordWrapping; }
    void set_enableWordWrapping(bool value);
    float wordWrappingRatios() const { return m_wordWrappingRatios; }
    void set_wordWrappingRatios(float value);
    int32_t overflowMode() const { return m_overflowMode; }
    void set_overflowMode(int32_t value);
    bool isTextOverflowing() const { return m_firstOverflowCharacterIndex != -1; }
    int32_t firstOverflowCharacterIndex() const { return m_firstOverflowCharacterIndex; }
    // Linking another component unlinks the one linked before (and its own chain).
    RichTextBase* linkedTextComponent() const { return m_linkedTextComponent.Get(); }
    void set_linkedTextComponent(Ref<RichTextBase> value);
    bool isLinkedTextComponent() const { return m_isLinkedTextComponent; }
    void set_isLinkedTextComponent(bool value);
    bool isTextTruncated() const { return m_isTextTruncated; }
    bool enableKerning() const { return m_enableKerning; }
    void set_enableKerning(bool value);
    bool extraPadding() const { return m_enableExtraPadding; }
    void set_extraPadding(bool value);
    // Tags are read only while this is on.
    bool richText() const { return m_isRichText; }
    void set_richText(bool value);
    bool parseCtrlCharacters() const { return m_parseCtrlCharacters; }
    void set_parseCtrlCharacters(bool value);
    bool isOverlay() const { return m_isOverlay; }
    void set_isOverlay(bool value);
    bool isOrthographic() const { return m_isOrthographic; }
    void set_isOrthographic(bool value);
    bool enableCulling() const { return m_isCullingEnabled; }
    void set_enableCulling(bool value);
    bool ignoreRectMaskCulling() const { return m_ignoreRectMaskCulling; }
    void set_ignoreRectMaskCulling(bool value);
    bool ignoreVisibility() const { return m_ignoreCulling; }
    void set_ignoreVisibility(bool value);
    int32_t horizontalMapping() const { return m_horizontalMapping; }
    void set_horizontalMapping(int32_t value);
    int32_t verticalMapping() const { return m_verticalMapping; }
    void set_verticalMapping(int32_t value);
    float mappingUvLineOffset() const { return m_uvLineOffset; }
    void set_mappingUvLineOffset(float value);
    // 0 lays out without rendering.
    int32_t renderMode() const { return m_renderMode; }
    void set_renderMode(int32_t value);
    int32_t geometrySortingOrder() const { return m_geometrySortingOrder; }
    void set_geometrySortingOrder(int32_t value);
    bool vertexBufferAutoSizeReduction() const { return m_VertexBufferAutoSizeReduction; }
    void set_vertexBufferAutoSizeReduction(bool value);
    int32_t firstVisibleCharacter() const { return m_firstVisibleCharacter; }
    void set_firstVisibleCharacter(int32_t value);
    int32_t maxVisibleCharacters() const { return m_maxVisibleCharacters; }
    void set_maxVisibleCharacters(int32_t value);
    int32_t maxVisibleWords() const { return m_maxVisibleWords; }
    void set_maxVisibleWords(int32_t value);
    int32_t maxVisibleLines() const { return m_maxVisibleLines; }
    void set_maxVisibleLines(int32_t value);
    bool useMaxVisibleDescender() const { return m_useMaxVisibleDescender; }
    void set_useMaxVisibleDescender(bool value);
    int32_t pageToDisplay() const { return m_pageToDisplay; }
    void set_pageToDisplay(int32_t value);
    // Left, top, right, bottom.
    NuvroEngine::Vector4 margin() const { return m_margin; }
    void set_margin(NuvroEngine::Vector4 value);
    bool isVolumetricText() const { return m_isVolumetricText; }
    void set_isVolumetricText(bool value);
    // Width and height of the rectangle the text is laid out in.
    NuvroEngine::Vector2 rectSize() const { return m_rectSize; }
    void set_rectSize(NuvroEngine::Vector2 value);

    float fontScale() const { return fontScaleValue; }
    bool havePropertiesChanged() const { return m_havePropertiesChanged; }
    // A change also asks for the input to be parsed again and marks everything dirty.
    void set_havePropertiesChanged(bool value);
    // Whether the last layout drew bold characters (their padding is wider).
    bool isUsingBold() const { return m_isUsingBold; }
    bool propertiesChanged() const { return m_havePropertiesChanged; }
    bool sizeRecalculationRequired() const { return m_isCalculateSizeRequired; }
    bool inputParsingRequired() const { return m_isInputParsingRequired; }
    TextInputSource inputSource() const { return m_inputSource; }
    float flexibleHeight() const { return -1.0f; }
    float flexibleWidth() const { return -1.0f; }
    float minWidth() const { return 0.0f; }
    float minHeight() const { return 0.0f; }
    float maxWidth() const { return 0.0f; }
    float maxHeight() const { return 0.0f; }
    int32_t layoutPriority() const { return 0; }

    // Copies the preset's four corners into the gradient and marks the vertices; no flag.
    void SetColorGradientFromPreset(Ref<RichColorGradient> preset);
    // Lays the text out without producing geometry: the text is stored as it is, parsed
    // and built with the render mode at 0, then the render mode goes back to 255.
    void UpdateWithoutRendering(Ref<System::String> value);
    // The graphic's cross-fade, then the same fade for the drawing components' sub-meshes.
    void FadeColorTo(NuvroEngine::Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha) override;
    void FadeAlphaTo(float alpha, float duration, bool ignoreTimeScale) override;

    // The base draws nothing, so it joins no canvas: being enabled, disabled or moved
    // registers it nowhere. The drawing components take these over with their own.
    // A text without its engine object (destroyed, or never placed on a game object)
    // is not active: its setters store and raise their flags but mark nothing.
    bool IsActive() override { return m_CachedPtr != nullptr && MaskableGraphic::IsActive(); }
    void OnEnable() override {}
    void OnDisable() override {}
    void OnTransformParentChanged() override {}
    void OnBeforeTransformParentChanged() override {}
    void OnCanvasHierarchyChanged() override {}
    void OnRectTransformDimensionsChange() override {}

    // Text input (the parsing buffer).
    // Converts the string at once; the text property keeps its value.
    void SetText(Ref<System::String> value);
    void SetText(Ref<System::String> value, bool) { SetText(std::move(value)); }
    // Converts the builder's characters at once: every escape while control characters
    // are parsed, the line-break and style tags whether rich text is on or not.
    void SetText(Ref<System::Text::StringBuilder> value);
    // Writes the format with up to three numbers into the fixed formatted array: "{n}"
    // or "{n:d}" take argument n with d decimals (the count carries to later numbers);
    // a missing argument is 255. More than 255 characters, a null format or one ending
    // inside a placeholder raise their errors and change nothing.
    void SetText(Ref<System::String> format, float arg0);
    void SetText(Ref<System::String> format, float arg0, float arg1);
    void SetText(Ref<System::String> format, float arg0, float arg1, float arg2);
    void SetCharacters(Ref<ScriptRuntime::Array<char16_t>> characters);
    // A range past the array's end raises the index error.
    void SetCharacters(Ref<ScriptRuntime::Array<char16_t>> characters, int32_t start, int32_t length);
    // The range stops at the array's end.
    void SetCharacters(Ref<ScriptRuntime::Array<int32_t>> codePoints, int32_t start, int32_t length);
    // Rebuilds the parsing buffer from the input source and sizes the character storage.
    void ConvertInputText();
    // The string into the buffer: escapes only from stored text (input source 0), surrogate
    // pairs joined, the line-break and style tags expanded while rich text is on.
    void StringToCodePoints(Ref<System::String> source, Ref<ParsingBuffer>& buffer);
    void CopyFormattedCharsToBuffer(Ref<ParsingBuffer>& buffer);
    Ref<ParsingBuffer> parsingBuffer() const { return m_InternalParsingBuffer; }
    int32_t formattedCharCount() const { return m_formattedCharCount; }
    static int32_t GetUtf16(const char16_t* source, int32_t position)
    {
        return (HexDigitValue(source[position]) << 12) | (HexDigitValue(source[position + 1]) << 8) | (HexDigitValue(source[position + 2]) << 4) |
               HexDigitValue(source[position + 3]);
    }
    static int32_t GetUtf32(const char16_t* source, int32_t position)
    {
        uint32_t value = 0;
        for (int32_t k = 0; k < 8; ++k)
            value = (value << 4) | static_cast<uint32_t>(HexDigitValue(source[position + k]));
        return static_cast<int32_t>(value);
    }

    // Measuring.
    float preferredWidth();
    float preferredHeight();
    float GetPreferredWidth();
    float GetPreferredHeight();
    float GetPreferredWidth(NuvroEngine::Vector2 margin);
    float GetPreferredHeight(NuvroEngine::Vector2 margin);
    NuvroEngine::Vector2 GetPreferredSize();
    NuvroEngine::Vector2 GetPreferredSize(float width, float height);
    NuvroEngine::Vector2 GetPreferredSize(Ref<System::String> value);
    NuvroEngine::Vector2 GetPreferredSize(Ref<System::String> value, float width, float height);
    // One measuring pass over the parsing buffer at the size; auto-sizing and width
    // narrowing start further passes through the virtual slot.
    virtual NuvroEngine::Vector2 MeasurePreferredSize(float defaultFontSize, NuvroEngine::Vector2 marginSize, bool ignoreTextAutoSizing);
    int32_t autoSizePasses() const { return m_recursiveCount; }
    float characterWidthDelta() const { return m_charWidthAdjDelta; }

    // What a drawing component runs before laying its text out: the text parsed again when
    // asked for or cut by the last layout, the auto-size search and its adjustments
    // started over, and the layout pass.
    void RegenerateLayout();
    // Moves the records first..last (inclusive) down by the offset: corners, ascender,
    // baseline and descender, and the vertices of the visible ones.
    void ShiftLineVertically(int32_t first, int32_t last, float offset);

    // Saved layout states. A save copies the tag stacks only when they may have changed
    // since that state last took them (see tagStacksVersion).
    void SaveWrapState(WordWrapState& state, int32_t bufferIndex, int32_t characterIndex);
    void CopyTagStacksInto(WordWrapState& state);
    // Brings the saved state back; the result is the saved previous word break.
    int32_t RestoreWrapState(WordWrapState& state);
    // A line array for at least `needed` lines, keeping the records it had.
    void GrowLineInfo(int32_t needed);
    // Writes `value` at `index`, then shortens the run of `runLength` elements there to that one.
    static void ReplaceCharacterRun(ScriptRuntime::Array<int32_t>& array, int32_t index, int32_t runLength, int32_t value);

    // Bounds of the last layout.
    NuvroEngine::Bounds bounds();
    NuvroEngine::Bounds textBounds();
    NuvroEngine::Bounds ComputeTextBounds();
    NuvroEngine::Bounds ComputeTextBounds(bool onlyVisibleCharacters);
    NuvroEngine::Vector2 MeasureRenderedSize();
    NuvroEngine::Vector2 MeasureRenderedSize(bool onlyVisibleCharacters);
    float renderedWidth() { return MeasureRenderedSize().x; }
    float renderedHeight() { return MeasureRenderedSize().y; }

    // Defaults and special glyphs.
    // Copies the settings' defaults into a component that has no text yet.
    void ApplySettingsDefaults();
    // The underscore and ellipsis characters of the font asset, used to draw lines.
    void FindLineGlyphs(Ref<RichFontAsset> fontAsset);
    Ref<RichCharacterEntry> underscoreCharacter() const { return m_Underline; }
    Ref<RichCharacterEntry> ellipsisCharacter() const { return m_Ellipsis; }

    // Virtual slots the drawing components fill; here they do nothing (or return nothing).
    virtual void PrepareFontAsset() {}
    // Keeps the material as the shared one; a drawing component also updates its renderer.
    virtual void ApplySharedMaterial(Ref<NuvroEngine::Material> material) { m_sharedMaterial = std::move(material); }
    virtual Ref<NuvroEngine::Material> GetMaterial(Ref<NuvroEngine::Material>) { return nullptr; }
    virtual Ref<MaterialArray> CollectSharedMaterials() { return nullptr; }
    virtual void ApplySharedMaterials(Ref<MaterialArray>) {}
    virtual Ref<MaterialArray> GetMaterials(Ref<MaterialArray>) { return nullptr; }
    // A new material from the source with its keywords, named after it with " (Instance)".
    virtual Ref<NuvroEngine::Material> InstantiateMaterial(Ref<NuvroEngine::Material> source);
    virtual void PushFaceColor(NuvroEngine::Color32) {}
    virtual void PushOutlineColor(NuvroEngine::Color32) {}
    virtual void PushOutlineThickness(float) {}
    virtual void PushShaderDepth() {}
    virtual void SetCulling() {}
    // The layout switches a shader mask off before its overflow actions.
    virtual bool maskEnabled() const { return false; }
    virtual void SwitchMaskOff() {}
    // The perspective filter of the shared material: none while orthographic.
    void ApplyPerspectiveFilter();
    // With an environment texture set on the shared material, its rotation (three Euler
    // angles in degrees) becomes the environment matrix, kept and written to the material.
    void RefreshEnvironmentMatrix();
    const NuvroEngine::Matrix4x4& environmentMatrix() const { return m_environmentMatrix; }
    virtual float ComputeMaterialPadding() { return 0.0f; }
    virtual float ComputeMaterialPadding(Ref<NuvroEngine::Material>) { return 0.0f; }
    virtual void RebuildMeshNow() {}
    virtual void UpdateMeshGeometry(Ref<NuvroEngine::Mesh>, int32_t) {}
    virtual void RefreshMeshPadding() {}
    virtual void ForwardFadeColor(NuvroEngine::Color, float, bool, bool) {}
    virtual void ForwardFadeAlpha(float, float, bool) {}
    // Sizes the per-character storage for the parsed characters; the character count.
    virtual int32_t SizeCharacterStorage(Ref<ParsingBuffer>) { return 0; }
    // Character preparation both drawing components run from SizeCharacterStorage: one
    // record per character or sprite of the buffer, with the glyph or sprite found for it
    // (through the fallbacks, else a replacement) and the material entry that draws it;
    // then the material count, the sub-meshes and every entry's buffers sized for the
    // quads counted. The result is the number of records. A measuring run stops after the
    // records and asks for the next refresh to prepare again.
    int32_t PrepareCharacters(Ref<ParsingBuffer> buffer);
    // Entries a text can use; a further material draws with the last one.
    static constexpr int32_t kMaterialEntryCapacity = 32;
    // The layout pass both drawing components run after the preparation: every prepared
    // character placed, lines broken, the overflow mode and the auto-size search applied
    // (by laying the text out again), the text moved into its rectangle with its words and
    // decorations, the totals written and the buffers uploaded.
    virtual void BuildTextMesh();
    virtual NuvroEngine::Bounds ComputeCombinedBounds() { return NuvroEngine::Bounds{}; }
    virtual void MeasureMargins() {}
    virtual void OnEnableStateChanged(bool) {}
    // The per-frame update of a text registered with the update manager.
    virtual void InternalUpdate() {}
    virtual void ClearTextMesh() {}
    virtual void ClearTextMesh(bool) {}
    // The world-space component takes the settings' first default container size.
    virtual bool IsWorldSpaceText() const { return false; }
    // Switched on by the settings' container auto-size option.
    virtual void SetAutoSizeTextContainer(bool value) { m_autoSizeTextContainer = value; }

    // Character quads. The element at passCharacterCount gets its four vertices in the
    // order bottom-left, top-left, top-right, bottom-right: positions from its corners,
    // colours from the vertex colour, the gradients and the open tags, UVs from the glyph
    // of currentTextElement. Glyph UVs reach out by the padding (and the style padding
    // with a distance-field shader); sprite UVs are the sprite's rectangle.
    virtual void FillGlyphQuad(float padding, float stylePadding, NuvroEngine::Color32 vertexColor);
    virtual void FillSpriteQuad(NuvroEngine::Color32 vertexColor);
    // Copies element i's vertices to the end of its material's mesh buffer and records
    // where they went; a volumetric character adds a back face fontSize x fontScale
    // further along +z.
    virtual void CopyQuadToMeshBuffer(int32_t i, bool volumetric);
    virtual void CopySpriteQuadToMeshBuffer(int32_t i);
    // Two unit values in one float: truncate(u x 511) x 4096 + truncate(v x 511).
    static float PackUnitPair(float u, float v);
    static NuvroEngine::Vector2 PackUnitPair(float u, float v, float w) { return NuvroEngine::Vector2{PackUnitPair(u, v), w}; }

    // Lines and highlights, cut from the font's underscore glyph and written into material
    // 0's mesh buffer at `index`, which moves past them (12 vertices for a line: a left
    // cap, a stretched middle, a right cap; 4 for a highlight). Without an underscore
    // glyph nothing is written and a warning names the component.
    virtual void AppendLineStrip(NuvroEngine::Vector3 start, NuvroEngine::Vector3 end, int32_t& index, float startScale, float endScale, float maxScale,
                                 float sdfScale, NuvroEngine::Color32 color);
    virtual void AppendHighlightQuad(NuvroEngine::Vector3 start, NuvroEngine::Vector3 end, int32_t& index, NuvroEngine::Color32 color);

    // Tag parser. `startIndex` is the index just after the '<'; on a valid tag the result
    // is true and `endIndex` is the index of the '>'. A false result leaves the '<' as text.
    bool ParseTag(const ScriptRuntime::Array<RichParsedChar>& parsingBuffer, int32_t startIndex, int32_t& endIndex);
    // Puts every value the tags change back to where a layout pass starts.
    void ResetTagLayoutState();
    // 0-9 and A-F / a-f as their values; any other character reads as 15.
    static int32_t HexDigitValue(char16_t c)
    {
        // Folding the letter case (bit 0x20) leaves one range check per kind of digit.
        if (static_cast<uint32_t>(c - u'0') <= 9u)
            return c - u'0';
        const uint32_t letter = static_cast<uint32_t>((c | 0x20) - u'a');
        return letter <= 5u ? static_cast<int32_t>(letter) + 10 : 15;
    }
    NuvroEngine::Color32 TagTextToColor(int32_t length) const;
    NuvroEngine::Color32 HexToColor(int32_t start, int32_t length) const;
    // -9999 when start is 0 (no value); `end` is where the number stopped.
    static float ParseNumber(const char16_t* chars, int32_t start, int32_t length, int32_t& end);
    static float ParseNumber(const char16_t* chars, int32_t start, int32_t length);
    // Fills tagNumberValues; -1 when the range holds more numbers than it has room for.
    int32_t ParseNumberList(int32_t start, int32_t length);

    // The weight table entry of the font in effect at weight / 100: its italic face while
    // italic is in effect (in the tags or the component's style), else its regular face.
    Ref<RichFontAsset> SelectWeightTypeface(int32_t weight);
    // The characters of the last layout; empty without one.
    Ref<System::String> GetLaidOutText() const;

    // The renderer that draws a world-space text; the base draws nothing.
    virtual Ref<NuvroEngine::Renderer> renderer() { return nullptr; }
    // The font asset, font material and layout of the component, or null while the
    // component has none of them (this base holds only the text).
    virtual IRichTextSurface* Surface() { return nullptr; }
    // The mesh the text's first material draws; the drawing components supply their own.
    virtual Ref<NuvroEngine::Mesh> mesh() { return m_mesh; }
    // The sprite animator on the component's object, added to it on first need.
    RichSpriteAnimator* spriteAnimator();
    // The records of the last layout, null until a drawing component makes them.
    Ref<RichTextInfo> textInfo() const { return m_textInfo; }

    Ref<System::String> m_text;
    Ref<System::String> m_lastAssignedText;
    bool m_isRightToLeft;
    bool m_havePropertiesChanged;
    bool m_isCalculateSizeRequired;
    bool m_isInputParsingRequired;
    TextInputSource m_inputSource;
    Ref<RichTextInfo> m_textInfo;
    Ref<NuvroEngine::Mesh> m_mesh;
    Ref<RichFontAsset> m_fontAsset;
    Ref<NuvroEngine::Material> m_sharedMaterial;
    Ref<MaterialArray> m_fontSharedMaterials;
    Ref<MaterialArray> m_fontMaterials;
    NuvroEngine::Matrix4x4 m_environmentMatrix{};
    float m_padding;
    bool m_enableVertexGradient;
    int32_t m_colorMode;
    RichVertexGradient m_fontColorGradient;
    Ref<RichColorGradient> m_fontColorGradientPreset;
    Ref<RichSpriteAsset> m_spriteAsset;
    bool m_tintAllSprites;
    bool m_overrideHtmlColors;
    NuvroEngine::Color32 m_faceColor;
    NuvroEngine::Color32 m_outlineColor;
    float m_outlineWidth;
    float m_fontSize;
    float m_fontSizeBase;
    int32_t m_fontWeight;
    bool m_enableAutoSizing;
    float m_fontSizeMin;
    float m_fontSizeMax;
    int32_t m_fontStyle;
    int32_t m_textAlignment;
    float m_characterSpacing;
    float m_wordSpacing;
    float m_lineSpacing;
    float m_lineSpacingMax;
    float m_paragraphSpacing;
    float m_charWidthMaxAdj;
    bool m_enableWordWrapping;
    float m_wordWrappingRatios;
    int32_t m_overflowMode;
    int32_t m_firstOverflowCharacterIndex;
    Ref<RichTextBase> m_linkedTextComponent;
    bool m_isLinkedTextComponent;
    bool m_isTextTruncated;
    bool m_isUsingBold = false;
    bool m_enableKerning;
    bool m_enableExtraPadding;
    bool m_isRichText = true;
    bool m_parseCtrlCharacters;
    bool m_isOverlay;
    bool m_isOrthographic;
    bool m_isCullingEnabled;
    bool m_ignoreRectMaskCulling;
    bool m_ignoreCulling;
    int32_t m_horizontalMapping;
    int32_t m_verticalMapping;
    float m_uvLineOffset;
    int32_t m_renderMode;
    int32_t m_geometrySortingOrder;
    bool m_VertexBufferAutoSizeReduction;
    int32_t m_firstVisibleCharacter;
    int32_t m_maxVisibleCharacters;
    int32_t m_maxVisibleWords;
    int32_t m_maxVisibleLines;
    bool m_useMaxVisibleDescender;
    int32_t m_pageToDisplay;
    NuvroEngine::Vector4 m_margin;
    bool m_isVolumetricText;
    bool m_isUsingLegacyAnimation;
    bool m_autoSizeTextContainer;
    NuvroEngine::Vector2 m_rectSize;
    Ref<RichSpriteAnimator> m_spriteAnimator;
    Ref<RichCharacterEntry> m_Underline;
    Ref<RichCharacterEntry> m_Ellipsis;

    // Text input state.
    Ref<ParsingBuffer> m_InternalParsingBuffer;
    Ref<ScriptRuntime::Array<char16_t>> m_formattedChars;
    int32_t m_formattedCharCount;
    RichTagStack<int32_t> styleStack;

    // Measuring state.
    float m_minFontSize;
    float m_maxFontSize;
    float m_charWidthAdjDelta;
    int32_t m_recursiveCount;
    bool m_isCalculatingPreferredValues;
    bool m_isCharacterWrappingEnabled;
    float m_preferredWidth;
    float m_preferredHeight;
    bool m_isPreferredWidthDirty;
    bool m_isPreferredHeightDirty;
    float m_marginHeight;
    int32_t m_totalCharacterCount;
    // Per character of the measuring pass: code point, baseline, ascender, descender.
    struct MeasuredCharacter
    {
        int32_t unicode;
        float baseLine;
        float ascender;
        float descender;
    };
    Ref<ScriptRuntime::Array<MeasuredCharacter>> m_measuredCharacters;
    WordWrapState m_SavedWordWrapState;
    WordWrapState m_SavedLineState;
    float maxLineAscender = -32767.0f;
    float maxLineDescender = 32767.0f;
    float startOfLineAscender = 0.0f;
    float firstLineAscender = 0.0f;
    float lowestDescender = 0.0f;
    int32_t lineNumber = 0;
    int32_t firstCharacterOfLine = 0;
    float lineSpacingDelta = 0.0f;
    int32_t previousWordBreak = 0;
    int32_t materialIndex = 0;
    Ref<NuvroEngine::Material> currentMaterial;
    Ref<RichSpriteAsset> currentSpriteAsset;
    int32_t spriteIndex = -1;
    int32_t spriteAnimationId = 0;
    Ref<MaterialReference::Array> materialReferences;
    Ref<MaterialReference::Lookup> materialReferenceIndexLookup;
    RichTagStack<MaterialReference> materialReferenceStack;
    RichTagStack<Ref<RichColorGradient>> colorGradientStack;
    Ref<RichColorGradient> currentGradientPreset;
    NuvroEngine::Color32 spriteColor{255, 255, 255, 255};
    bool tintSprite = false;
    Ref<RichSpriteAsset> defaultSpriteAsset;
    // The element being placed, whether the material draws a distance field, and the
    // graphic's colour as bytes, whose alpha limits every vertex's.
    // The element being placed, held by the record or sprite table it was read from for the
    // whole pass; a plain pointer, so that a character does not count a reference to it.
    RichTextElement* currentTextElement = nullptr;
    bool isSdfShader = false;
    NuvroEngine::Color32 fontColor32{255, 255, 255, 255};
    // Layout pass state beyond the measuring pass's.
    int32_t lineFirstVisibleCharacter = 0;
    int32_t lineLastCharacter = 0;
    int32_t lineLastVisibleCharacter = 0;
    int32_t lineVisibleCount = 0;
    float textAscenderMax = 0.0f;
    float capHeightMax = 0.0f;
    float textDescenderMin = 0.0f;
    RichExtents textExtents{};
    // Passes of the current layout; the auto-size search stops past 20.
    int32_t layoutPassCount = 0;
    // Where the tag being parsed starts in the parsing buffer.
    int32_t tagStartIndex = 0;

    static constexpr int32_t kTagTextLength = 128;
    static constexpr int32_t kTagAttributeCount = 8;
    static constexpr int32_t kTagNumberCount = 16;
    char16_t tagTextBuffer[kTagTextLength]{};
    RichTagAttribute tagAttributes[kTagAttributeCount]{};
    float tagNumberValues[kTagNumberCount]{};
    bool noParseActive = false;
    bool inLayoutPass = false;
    // Raised by everything that may change the tag stacks (a tag, a restore, the start of
    // a pass); a saved state whose stacks were taken at the current value still holds
    // them. Code that changes the stacks directly calls NoteTagStacksChanged.
    uint64_t tagStacksVersion = 1;
    void NoteTagStacksChanged() { ++tagStacksVersion; }
    int32_t passCharacterCount = 0;
    int32_t textElementType = 0;

    // Layout state the tags change; ResetTagLayoutState starts it over.
    NuvroEngine::Color32 tagColor{255, 255, 255, 255};
    NuvroEngine::Color32 underlineColor{255, 255, 255, 255};
    NuvroEngine::Color32 strikethroughColor{255, 255, 255, 255};
    NuvroEngine::Color32 highlightColor{255, 255, 255, 255};
    NuvroEngine::Vector4 highlightPadding{};
    float currentFontSize = 0.0f;
    float fontScaleValue = 1.0f;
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

protected:
    // Raises the flags, then makes the marks in the order vertices, layout, material.
    void RaiseAndMark(int32_t flags, int32_t marks);

    // What the drawing components supply to the preparation. Vertices per quad (8 for
    // volumetric world text); the sub-mesh slots for further materials; making slot i's
    // sub-mesh from its entry when it has none (true when it was made) and giving it the
    // entry's material; the mesh entry i's buffers upload to; whether a buffer of `length`
    // vertices holding `quads` quads has enough spare room to shrink; and hiding a
    // sub-mesh the current text no longer uses.
    virtual int32_t VerticesPerQuad() const { return 4; }
    // Entries of the material arrays: one per material the layout used, at least the text's own.
    int32_t MaterialCount() const;
    // The cache made with `count` entries, or resized to exactly that many.
    static void SizeMaterialCache(Ref<MaterialArray>& cache, int32_t count);
    // A copy of the source with its keywords, named after it as the text's mask instance.
    static Ref<NuvroEngine::Material> CloneMaterialForMask(const Ref<NuvroEngine::Material>& source);
    virtual int32_t SubMeshSlotCount() const { return 0; }
    virtual void ResizeSubMeshSlots(int32_t) {}
    virtual bool SubMeshInUse(int32_t) const { return false; }
    virtual bool PrepareSubMesh(int32_t, const MaterialReference&) { return false; }
    virtual Ref<NuvroEngine::Mesh> EntryMesh(int32_t index) { return index == 0 ? mesh() : nullptr; }
    virtual bool HasSpareRoom(int32_t length, int32_t quads) const { return length - VerticesPerQuad() * quads > 1024; }
    virtual void HideSubMesh(int32_t) {}
    // What the layout pass asks of them: the scale of a unit of the font (world-space text
    // lays out ten times smaller unless orthographic), the padding of entry i's material,
    // the y of the object's lossy scale and the factor of the second UV's scale, the four
    // corners of the rectangle (bottom-left, top-left, top-right, bottom-right; here a
    // rectangle of rectSize around the origin), whether the meshes may be uploaded, and
    // the upload itself.
    virtual float LayoutScale() const { return m_isOrthographic ? 1.0f : 0.1f; }
    virtual float EntryPadding(int32_t) { return m_padding; }
    virtual float LossyScaleY() { return 1.0f; }
    virtual float Uv1ScaleFactor() { return std::fabs(LossyScaleY()); }
    virtual void GetLayoutCorners(NuvroEngine::Vector3 (&corners)[4]);
    virtual bool CanUploadGeometry() { return true; }
    virtual void UploadLayoutGeometry();

private:
    void PlaceLaidOutText(int32_t shownPage, float shownDescender);
    void WriteSecondUv(RichCharacterInfo& record, const RichLineInfo& line, NuvroEngine::Vector3 lineOffset, int32_t lineIndex, float uvScale);
    int32_t AddMaterialEntry(Ref<NuvroEngine::Material> material, Ref<RichFontAsset> fontAsset);
    int32_t AddSpriteEntry(Ref<NuvroEngine::Material> material, Ref<RichSpriteAsset> spriteAsset);
    bool MaterialEntriesFull(const Ref<NuvroEngine::Material>& material);
    void SizeEntryBuffers(int32_t entry);
    NuvroEngine::Vector2 MeasureAgain(float size, NuvroEngine::Vector2 margin, bool ignore);
    NuvroEngine::Vector2 ShrinkAutoSize(float size, NuvroEngine::Vector2 margin, float widthSoFar, float heightSoFar);
    void ParseIfNeeded();
    bool ApplyTag(int32_t length, int32_t tagUnit);
    bool ApplyFontTag();
    bool ApplyMaterialTag();
    bool ApplyGradientTag();
    bool ApplySpriteTag();
    void OpenLink();
    void CloseLink();
    // The material a tag names by its hash, or loaded from the font asset folder and
    // registered under that hash; null when there is none.
    Ref<NuvroEngine::Material> TagMaterial(const RichTagAttribute& attribute);
    void AddStyle(int32_t style);
    void RemoveStyle(int32_t style);
    int32_t RemoveStyleCount(int32_t style);
    float PixelFactor() const { return m_isOrthographic ? 1.0f : 0.1f; }
    void RecomputeFontScale();
    bool TagValueIsSafeResourceName() const;
};
} // namespace RichText
