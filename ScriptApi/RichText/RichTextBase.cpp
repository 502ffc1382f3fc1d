#include "ScriptApi/RichText/RichTextBase.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
namespace
{
constexpr int32_t P = RichTextBase::kPropertiesChanged;
constexpr int32_t S = RichTextBase::kSizeRecalculation;
constexpr int32_t I = RichTextBase::kInputParsing;
constexpr int32_t V = RichTextBase::kMarkVertices;
constexpr int32_t L = RichTextBase::kMarkLayout;
constexpr int32_t M = RichTextBase::kMarkMaterial;

bool SameColor(NuvroEngine::Color a, NuvroEngine::Color b) { return NuvroEngine::Color::op_Equality(a, b); }
// Vectors closer than the engine's tolerance are equal.
bool SameVector(NuvroEngine::Vector4 a, NuvroEngine::Vector4 b)
{
    const NuvroEngine::Vector4 d{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    return d.sqrMagnitude() < 9.99999944e-11f;
}
bool SameColor32(NuvroEngine::Color32 a, NuvroEngine::Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
} // namespace

void RichTextBase::ctor()
{
    m_fontSharedMaterials = nullptr;
    m_fontMaterials = nullptr;
    m_fontColorGradient = RichVertexGradient::Of(NuvroEngine::Color{1, 1, 1, 1});
    m_colorMode = 3;
    m_faceColor = NuvroEngine::Color32{255, 255, 255, 255};
    m_outlineColor = NuvroEngine::Color32{0, 0, 0, 255};
    m_fontSize = 36.0f;
    m_fontSizeBase = 36.0f;
    m_fontWeight = 400;
    m_textAlignment = 257;
    m_wordWrappingRatios = 0.4f;
    m_firstOverflowCharacterIndex = -1;
    m_isRichText = true;
    m_parseCtrlCharacters = true;
    m_ignoreCulling = true;
    m_renderMode = 255;
    m_VertexBufferAutoSizeReduction = true;
    m_maxVisibleCharacters = 99999;
    m_maxVisibleWords = 99999;
    m_maxVisibleLines = 99999;
    m_useMaxVisibleDescender = true;
    m_pageToDisplay = 1;
    m_inputSource = TextInputSource::TextField;
    m_formattedChars = ScriptRuntime::NewArray<char16_t>(256);
    styleStack = RichTagStack<int32_t>::WithCapacity(16);
    materialReferences = ScriptRuntime::NewArray<MaterialReference>(32);
    materialReferenceIndexLookup = ScriptRuntime::New<MaterialReference::Lookup>();
    materialReferenceStack = RichTagStack<MaterialReference>::WithCapacity(16);
    colorGradientStack = RichTagStack<ScriptRuntime::Ref<RichColorGradient>>::WithCapacity(16);
    m_isPreferredWidthDirty = true;
    m_isPreferredHeightDirty = true;
    width = -1.0f;
    lineHeight = -32767.0f;
    ResetTagLayoutState();
    MaskableGraphic::ctor();
}

void RichTextBase::RaiseAndMark(int32_t flags, int32_t marks)
{
    if (flags & P)
        m_havePropertiesChanged = true;
    if (flags & S)
        m_isCalculateSizeRequired = true;
    if (flags & I)
        m_isInputParsingRequired = true;
    if (marks & V)
        FlagVerticesDirty();
    if (marks & L)
        FlagLayoutDirty();
    if (marks & M)
        FlagMaterialDirty();
}

void RichTextBase::set_text(ScriptRuntime::Ref<System::String> value)
{
    const bool bothNull = value.Get() == nullptr && m_text.Get() == nullptr;
    const bool same = value.Get() != nullptr && m_text.Get() != nullptr && value->View() == m_text->View();
    if (bothNull || same)
        return;
    m_text = value;
    m_lastAssignedText = std::move(value);
    m_inputSource = TextInputSource::TextProperty;
    RaiseAndMark(P | S | I, V | L);
}

#define NUVRO_RICH_SETTER(name, Type, field, flags, marks) \
    void RichTextBase::set_##name(Type value)              \
    {                                                      \
        if (field == value)                                \
            return;                                        \
        field = value;                                     \
        RaiseAndMark(flags, marks);                        \
    }

NUVRO_RICH_SETTER(isRightToLeftText, bool, m_isRightToLeft, P | S | I, V | L)
NUVRO_RICH_SETTER(enableVertexGradient, bool, m_enableVertexGradient, P, V)
NUVRO_RICH_SETTER(tintAllSprites, bool, m_tintAllSprites, P, V)
NUVRO_RICH_SETTER(overrideColorTags, bool, m_overrideHtmlColors, P, V)
NUVRO_RICH_SETTER(fontWeight, int32_t, m_fontWeight, P | S | I, V | L)
NUVRO_RICH_SETTER(enableAutoSizing, bool, m_enableAutoSizing, 0, V | L)
NUVRO_RICH_SETTER(fontSizeMin, float, m_fontSizeMin, 0, V | L)
NUVRO_RICH_SETTER(fontSizeMax, float, m_fontSizeMax, 0, V | L)
NUVRO_RICH_SETTER(fontStyle, int32_t, m_fontStyle, P | S | I, V | L)
NUVRO_RICH_SETTER(alignment, int32_t, m_textAlignment, P, V)
NUVRO_RICH_SETTER(characterSpacing, float, m_characterSpacing, P | S, V | L)
NUVRO_RICH_SETTER(wordSpacing, float, m_wordSpacing, P | S, V | L)
NUVRO_RICH_SETTER(lineSpacing, float, m_lineSpacing, P | S, V | L)
NUVRO_RICH_SETTER(lineSpacingAdjustment, float, m_lineSpacingMax, P | S, V | L)
NUVRO_RICH_SETTER(paragraphSpacing, float, m_paragraphSpacing, P | S, V | L)
NUVRO_RICH_SETTER(characterWidthAdjustment, float, m_charWidthMaxAdj, P | S, V | L)
NUVRO_RICH_SETTER(enableWordWrapping, bool, m_enableWordWrapping, P | S | I, V | L)
NUVRO_RICH_SETTER(wordWrappingRatios, float, m_wordWrappingRatios, P | S, V | L)
NUVRO_RICH_SETTER(overflowMode, int32_t, m_overflowMode, P | S, V | L)
NUVRO_RICH_SETTER(enableKerning, bool, m_enableKerning, P | S, V | L)
NUVRO_RICH_SETTER(richText, bool, m_isRichText, P | S | I, V | L)
NUVRO_RICH_SETTER(parseCtrlCharacters, bool, m_parseCtrlCharacters, P | S | I, V | L)
NUVRO_RICH_SETTER(isOrthographic, bool, m_isOrthographic, P, V)
NUVRO_RICH_SETTER(ignoreRectMaskCulling, bool, m_ignoreRectMaskCulling, P, 0)
NUVRO_RICH_SETTER(ignoreVisibility, bool, m_ignoreCulling, P, 0)
NUVRO_RICH_SETTER(horizontalMapping, int32_t, m_horizontalMapping, P, V)
NUVRO_RICH_SETTER(verticalMapping, int32_t, m_verticalMapping, P, V)
NUVRO_RICH_SETTER(mappingUvLineOffset, float, m_uvLineOffset, P, V)
NUVRO_RICH_SETTER(renderMode, int32_t, m_renderMode, P, 0)
NUVRO_RICH_SETTER(firstVisibleCharacter, int32_t, m_firstVisibleCharacter, P, V)
NUVRO_RICH_SETTER(maxVisibleCharacters, int32_t, m_maxVisibleCharacters, P, V)
NUVRO_RICH_SETTER(maxVisibleWords, int32_t, m_maxVisibleWords, P, V)
NUVRO_RICH_SETTER(maxVisibleLines, int32_t, m_maxVisibleLines, P | I, V)
NUVRO_RICH_SETTER(useMaxVisibleDescender, bool, m_useMaxVisibleDescender, P | I, V)
NUVRO_RICH_SETTER(pageToDisplay, int32_t, m_pageToDisplay, P, V)

#undef NUVRO_RICH_SETTER

void RichTextBase::set_font(ScriptRuntime::Ref<RichFontAsset> value)
{
    if (value.Get() == m_fontAsset.Get())
        return;
    m_fontAsset = std::move(value);
    PrepareFontAsset();
    RaiseAndMark(P | S | I, V | L);
}

void RichTextBase::set_fontSharedMaterial(ScriptRuntime::Ref<NuvroEngine::Material> value)
{
    if (value.Get() == m_sharedMaterial.Get())
        return;
    ApplySharedMaterial(std::move(value));
    RaiseAndMark(P | I, V | M);
}

void RichTextBase::set_fontSharedMaterials(ScriptRuntime::Ref<MaterialArray> value)
{
    ApplySharedMaterials(std::move(value));
    RaiseAndMark(P | I, V | M);
}

void RichTextBase::set_fontMaterial(ScriptRuntime::Ref<NuvroEngine::Material> value)
{
    // The instance ids are compared before anything is stored, so a null value over an
    // assigned material raises and leaves the component as it was.
    if (m_sharedMaterial.Get() != nullptr && m_sharedMaterial->GetInstanceID() == value->GetInstanceID())
        return;
    m_sharedMaterial = std::move(value);
    m_padding = ComputeMaterialPadding();
    RaiseAndMark(P | I, V | M);
}

void RichTextBase::set_fontMaterials(ScriptRuntime::Ref<MaterialArray> value)
{
    ApplySharedMaterials(std::move(value));
    RaiseAndMark(P | I, V | M);
}

void RichTextBase::set_color(NuvroEngine::Color value)
{
    if (SameColor(value, m_Color))
        return;
    m_Color = value;
    fontColor32 = NuvroEngine::Color32::op_Implicit(m_Color);
    RaiseAndMark(P, V);
}

void RichTextBase::set_havePropertiesChanged(bool value)
{
    if (value == m_havePropertiesChanged)
        return;
    m_havePropertiesChanged = value;
    m_isInputParsingRequired = true;
    FlagAllDirty();
}

void RichTextBase::set_alpha(float value)
{
    if (value == m_Color.a)
        return;
    m_Color.a = value;
    fontColor32 = NuvroEngine::Color32::op_Implicit(m_Color);
    RaiseAndMark(P, V);
}

void RichTextBase::set_colorGradient(RichVertexGradient value)
{
    m_fontColorGradient = value;
    RaiseAndMark(P, V);
}

void RichTextBase::set_colorGradientPreset(ScriptRuntime::Ref<RichColorGradient> value)
{
    m_fontColorGradientPreset = std::move(value);
    RaiseAndMark(P, V);
}

void RichTextBase::set_spriteAsset(ScriptRuntime::Ref<RichSpriteAsset> value)
{
    m_spriteAsset = std::move(value);
    RaiseAndMark(P | S | I, V | L);
}

NuvroEngine::Color32 RichTextBase::faceColor()
{
    if (m_sharedMaterial.Get() == nullptr)
        return m_faceColor;
    RichShaderUtilities::GetShaderPropertyIDs();
    m_faceColor = NuvroEngine::Color32::op_Implicit(m_sharedMaterial->GetColor(RichShaderUtilities::faceColorId));
    return m_faceColor;
}

void RichTextBase::set_faceColor(NuvroEngine::Color32 value)
{
    if (SameColor32(value, m_faceColor))
        return;
    PushFaceColor(value);
    m_faceColor = value;
    RaiseAndMark(P, V | M);
}

NuvroEngine::Color32 RichTextBase::outlineColor()
{
    if (m_sharedMaterial.Get() == nullptr)
        return m_outlineColor;
    RichShaderUtilities::GetShaderPropertyIDs();
    m_outlineColor = NuvroEngine::Color32::op_Implicit(m_sharedMaterial->GetColor(RichShaderUtilities::outlineColorId));
    return m_outlineColor;
}

void RichTextBase::set_outlineColor(NuvroEngine::Color32 value)
{
    if (SameColor32(value, m_outlineColor))
        return;
    PushOutlineColor(value);
    m_outlineColor = value;
    RaiseAndMark(P, V);
}

float RichTextBase::outlineWidth()
{
    if (m_sharedMaterial.Get() == nullptr)
        return m_outlineWidth;
    RichShaderUtilities::GetShaderPropertyIDs();
    m_outlineWidth = m_sharedMaterial->GetFloat(RichShaderUtilities::outlineWidthId);
    return m_outlineWidth;
}

void RichTextBase::set_outlineWidth(float value)
{
    if (value == m_outlineWidth)
        return;
    PushOutlineThickness(value);
    m_outlineWidth = value;
    RaiseAndMark(P, V);
}

void RichTextBase::set_fontSize(float value)
{
    if (value == m_fontSize)
        return;
    m_havePropertiesChanged = true;
    m_isCalculateSizeRequired = true;
    m_fontSize = value;
    if (!m_enableAutoSizing)
        m_fontSizeBase = value;
    FlagVerticesDirty();
    FlagLayoutDirty();
}

float RichTextBase::pixelsPerUnit()
{
    NuvroEngine::Canvas* found = canvas();
    if (found == nullptr)
        return 1.0f;
    if (m_fontAsset.Get() == nullptr)
        return found->scaleFactor();
    if (currentFontAsset.Get() == nullptr || currentFontAsset->faceInfo().m_PointSize < 1 || m_fontSize <= 0.0f)
        return 1.0f;
    return m_fontSize / static_cast<float>(currentFontAsset->faceInfo().m_PointSize);
}

void RichTextBase::set_linkedTextComponent(ScriptRuntime::Ref<RichTextBase> value)
{
    if (m_linkedTextComponent.Get() != value.Get())
    {
        if (m_linkedTextComponent.Get() != nullptr)
        {
            ScriptRuntime::Ref<RichTextBase> former = m_linkedTextComponent;
            former->set_overflowMode(0);
            former->set_linkedTextComponent(nullptr);
            former->set_isLinkedTextComponent(false);
        }
        m_linkedTextComponent = std::move(value);
        if (m_linkedTextComponent.Get() != nullptr)
            m_linkedTextComponent->set_isLinkedTextComponent(true);
    }
    RaiseAndMark(P | S, V | L);
}

void RichTextBase::set_isLinkedTextComponent(bool value)
{
    m_isLinkedTextComponent = value;
    if (!value)
        m_firstVisibleCharacter = 0;
    RaiseAndMark(P | S, V | L);
}

void RichTextBase::set_extraPadding(bool value)
{
    if (value == m_enableExtraPadding)
        return;
    m_enableExtraPadding = value;
    RefreshMeshPadding();
    RaiseAndMark(P, V);
}

void RichTextBase::set_isOverlay(bool value)
{
    if (value == m_isOverlay)
        return;
    m_isOverlay = value;
    PushShaderDepth();
    RaiseAndMark(P, V);
}

void RichTextBase::set_enableCulling(bool value)
{
    if (value == m_isCullingEnabled)
        return;
    m_isCullingEnabled = value;
    SetCulling();
    RaiseAndMark(P, 0);
}

void RichTextBase::set_geometrySortingOrder(int32_t value)
{
    m_geometrySortingOrder = value;
    RaiseAndMark(P, V);
}

void RichTextBase::set_vertexBufferAutoSizeReduction(bool value)
{
    m_VertexBufferAutoSizeReduction = value;
    RaiseAndMark(P, V);
}

void RichTextBase::set_margin(NuvroEngine::Vector4 value)
{
    if (SameVector(value, m_margin))
        return;
    m_margin = value;
    MeasureMargins();
    RaiseAndMark(P, V);
}

void RichTextBase::set_isVolumetricText(bool value)
{
    if (value == m_isVolumetricText)
        return;
    m_isVolumetricText = value;
    if (m_textInfo.Get() != nullptr)
        m_textInfo->ResetAllMeshInfo(value);
    RaiseAndMark(P | I, V | L);
}

void RichTextBase::set_rectSize(NuvroEngine::Vector2 value)
{
    if (value.x == m_rectSize.x && value.y == m_rectSize.y)
        return;
    m_rectSize = value;
    RaiseAndMark(P, V | L);
}

void RichTextBase::SetColorGradientFromPreset(ScriptRuntime::Ref<RichColorGradient> preset)
{
    if (preset.Get() == nullptr)
        return;
    m_fontColorGradient = RichVertexGradient{preset->m_TopLeft, preset->m_TopRight, preset->m_BottomLeft, preset->m_BottomRight};
    FlagVerticesDirty();
}

void RichTextBase::UpdateWithoutRendering(ScriptRuntime::Ref<System::String> value)
{
    m_text = std::move(value);
    m_renderMode = 0;
    m_isInputParsingRequired = true;
    RebuildMeshNow();
    m_renderMode = 255;
}

void RichTextBase::FadeColorTo(NuvroEngine::Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
{
    MaskableGraphic::FadeColorTo(targetColor, duration, ignoreTimeScale, useAlpha);
    ForwardFadeColor(targetColor, duration, ignoreTimeScale, useAlpha);
}

void RichTextBase::FadeAlphaTo(float alpha, float duration, bool ignoreTimeScale)
{
    MaskableGraphic::FadeAlphaTo(alpha, duration, ignoreTimeScale);
    ForwardFadeAlpha(alpha, duration, ignoreTimeScale);
}

RichSpriteAnimator* RichTextBase::spriteAnimator()
{
    if (m_spriteAnimator == nullptr)
    {
        m_spriteAnimator = GetComponent<RichSpriteAnimator>();
        if (m_spriteAnimator == nullptr)
            m_spriteAnimator = gameObject()->AddComponent<RichSpriteAnimator>();
    }
    return m_spriteAnimator.Get();
}

ScriptRuntime::Ref<NuvroEngine::Material> RichTextBase::InstantiateMaterial(ScriptRuntime::Ref<NuvroEngine::Material> source)
{
    ScriptRuntime::Ref<NuvroEngine::Material> copy = ScriptRuntime::New<NuvroEngine::Material>(source.Get());
    copy->set_shaderKeywords(source->shaderKeywords());
    copy->set_name(System::String::New(source->name()->ToUtf8() + " (Instance)"));
    return copy;
}

ScriptRuntime::Ref<RichFontAsset> RichTextBase::SelectWeightTypeface(int32_t weight)
{
    const bool italic = ((activeStyle | m_fontStyle) & 2) != 0;
    const RichFontWeightPair& pair = (*currentFontAsset->m_WeightVariants)[weight / 100];
    return italic ? pair.italicTypeface : pair.regularTypeface;
}

ScriptRuntime::Ref<System::String> RichTextBase::GetLaidOutText() const
{
    if (m_textInfo.Get() == nullptr)
        return System::String::Empty();
    std::u16string laidOut;
    for (int32_t i = 0; i < m_textInfo->characterCount; ++i)
        laidOut += (*m_textInfo->characterInfo)[i].character;
    return System::String::NewUtf16(laidOut);
}

void RichTextBase::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    RichTextBase& text = *static_cast<RichTextBase*>(object);
    const auto visit = [&visitor](auto& ref) { visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&ref)); };
    visit(text.currentFontAsset);
    visit(text.currentMaterial);
    visit(text.currentSpriteAsset);
    visit(text.m_InternalParsingBuffer);
    visit(text.m_formattedChars);
    visit(text.m_measuredCharacters);
    visit(text.materialReferences);
    visit(text.materialReferenceIndexLookup);
    visit(text.currentGradientPreset);
    visit(text.defaultSpriteAsset);
    text.styleStack.VisitReferences(visitor);
    text.materialReferenceStack.VisitReferences(visitor);
    text.colorGradientStack.VisitReferences(visitor);
    text.colorStack.VisitReferences(visitor);
    text.underlineColorStack.VisitReferences(visitor);
    text.strikethroughColorStack.VisitReferences(visitor);
    text.highlightColorStack.VisitReferences(visitor);
    text.sizeStack.VisitReferences(visitor);
    text.baselineOffsetStack.VisitReferences(visitor);
    text.fontWeightStack.VisitReferences(visitor);
    text.alignmentStack.VisitReferences(visitor);
    text.indentStack.VisitReferences(visitor);
    text.actionStack.VisitReferences(visitor);
    text.m_SavedWordWrapState.VisitReferences(visitor);
    text.m_SavedLineState.VisitReferences(visitor);
}
} // namespace RichText

NUVRO_SCRIPT_CLASS(RichText::RichTextBase, NuvroEngine::UI::MaskableGraphic, "Nuvro.RichText.dll", "RichText", "RichTextBase")
{
    using RichText::RichTextBase;
    constexpr auto kInternal = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_text", &RichTextBase::m_text);
    c.Field("m_lastAssignedText", &RichTextBase::m_lastAssignedText, kInternal);
    c.Field("m_isRightToLeft", &RichTextBase::m_isRightToLeft);
    c.Field("m_havePropertiesChanged", &RichTextBase::m_havePropertiesChanged);
    c.Field("m_isCalculateSizeRequired", &RichTextBase::m_isCalculateSizeRequired, kInternal);
    c.Field("m_isInputParsingRequired", &RichTextBase::m_isInputParsingRequired, kInternal);
    c.Field("m_inputSource", &RichTextBase::m_inputSource, kInternal);
    c.Field("m_textInfo", &RichTextBase::m_textInfo);
    c.Field("m_mesh", &RichTextBase::m_mesh);
    c.Field("m_fontAsset", &RichTextBase::m_fontAsset);
    c.Field("m_sharedMaterial", &RichTextBase::m_sharedMaterial);
    c.Field("m_fontSharedMaterials", &RichTextBase::m_fontSharedMaterials);
    c.Field("m_fontMaterials", &RichTextBase::m_fontMaterials, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_padding", &RichTextBase::m_padding, kInternal);
    c.Field("m_enableVertexGradient", &RichTextBase::m_enableVertexGradient);
    c.Field("m_colorMode", &RichTextBase::m_colorMode);
    c.Field("m_fontColorGradient", &RichTextBase::m_fontColorGradient);
    c.Field("m_fontColorGradientPreset", &RichTextBase::m_fontColorGradientPreset);
    c.Field("m_spriteAsset", &RichTextBase::m_spriteAsset);
    c.Field("m_tintAllSprites", &RichTextBase::m_tintAllSprites);
    c.Field("m_overrideHtmlColors", &RichTextBase::m_overrideHtmlColors);
    c.Field("m_faceColor", &RichTextBase::m_faceColor);
    c.Field("m_outlineColor", &RichTextBase::m_outlineColor);
    c.Field("m_outlineWidth", &RichTextBase::m_outlineWidth);
    c.Field("m_fontSize", &RichTextBase::m_fontSize);
    c.Field("m_fontSizeBase", &RichTextBase::m_fontSizeBase);
    c.Field("m_fontWeight", &RichTextBase::m_fontWeight);
    c.Field("m_enableAutoSizing", &RichTextBase::m_enableAutoSizing);
    c.Field("m_fontSizeMin", &RichTextBase::m_fontSizeMin);
    c.Field("m_fontSizeMax", &RichTextBase::m_fontSizeMax);
    c.Field("m_fontStyle", &RichTextBase::m_fontStyle);
    c.Field("m_textAlignment", &RichTextBase::m_textAlignment);
    c.Field("m_characterSpacing", &RichTextBase::m_characterSpacing);
    c.Field("m_wordSpacing", &RichTextBase::m_wordSpacing);
    c.Field("m_lineSpacing", &RichTextBase::m_lineSpacing);
    c.Field("m_lineSpacingMax", &RichTextBase::m_lineSpacingMax);
    c.Field("m_paragraphSpacing", &RichTextBase::m_paragraphSpacing);
    c.Field("m_charWidthMaxAdj", &RichTextBase::m_charWidthMaxAdj);
    c.Field("m_enableWordWrapping", &RichTextBase::m_enableWordWrapping);
    c.Field("m_wordWrappingRatios", &RichTextBase::m_wordWrappingRatios);
    c.Field("m_overflowMode", &RichTextBase::m_overflowMode);
    c.Field("m_firstOverflowCharacterIndex", &RichTextBase::m_firstOverflowCharacterIndex, kInternal);
    c.Field("m_linkedTextComponent", &RichTextBase::m_linkedTextComponent);
    c.Field("m_isLinkedTextComponent", &RichTextBase::m_isLinkedTextComponent, kInternal);
    c.Field("m_isTextTruncated", &RichTextBase::m_isTextTruncated, kInternal);
    c.Field("m_enableKerning", &RichTextBase::m_enableKerning);
    c.Field("m_enableExtraPadding", &RichTextBase::m_enableExtraPadding);
    c.Field("m_isRichText", &RichTextBase::m_isRichText);
    c.Field("m_parseCtrlCharacters", &RichTextBase::m_parseCtrlCharacters);
    c.Field("m_isOverlay", &RichTextBase::m_isOverlay);
    c.Field("m_isOrthographic", &RichTextBase::m_isOrthographic);
    c.Field("m_isCullingEnabled", &RichTextBase::m_isCullingEnabled);
    c.Field("m_ignoreRectMaskCulling", &RichTextBase::m_ignoreRectMaskCulling);
    c.Field("m_ignoreCulling", &RichTextBase::m_ignoreCulling);
    c.Field("m_horizontalMapping", &RichTextBase::m_horizontalMapping);
    c.Field("m_verticalMapping", &RichTextBase::m_verticalMapping);
    c.Field("m_uvLineOffset", &RichTextBase::m_uvLineOffset);
    c.Field("m_renderMode", &RichTextBase::m_renderMode, kInternal);
    c.Field("m_geometrySortingOrder", &RichTextBase::m_geometrySortingOrder);
    c.Field("m_VertexBufferAutoSizeReduction", &RichTextBase::m_VertexBufferAutoSizeReduction);
    c.Field("m_firstVisibleCharacter", &RichTextBase::m_firstVisibleCharacter);
    c.Field("m_maxVisibleCharacters", &RichTextBase::m_maxVisibleCharacters, kInternal);
    c.Field("m_maxVisibleWords", &RichTextBase::m_maxVisibleWords, kInternal);
    c.Field("m_maxVisibleLines", &RichTextBase::m_maxVisibleLines, kInternal);
    c.Field("m_useMaxVisibleDescender", &RichTextBase::m_useMaxVisibleDescender);
    c.Field("m_pageToDisplay", &RichTextBase::m_pageToDisplay);
    c.Field("m_margin", &RichTextBase::m_margin);
    c.Field("m_isVolumetricText", &RichTextBase::m_isVolumetricText);
    c.Field("m_isUsingLegacyAnimation", &RichTextBase::m_isUsingLegacyAnimation);
    c.Field("m_autoSizeTextContainer", &RichTextBase::m_autoSizeTextContainer);
    c.Field("m_rectSize", &RichTextBase::m_rectSize);
    c.Field("m_spriteAnimator", &RichTextBase::m_spriteAnimator, kInternal);
    c.Field("m_Underline", &RichTextBase::m_Underline, kInternal);
    c.Field("m_Ellipsis", &RichTextBase::m_Ellipsis, kInternal);
    c.Traverse(&RichTextBase::Traverse);
    c.Method("get_text", &RichTextBase::text);
    c.Method("set_text", &RichTextBase::set_text).Virtual();
    c.Method("get_textInfo", &RichTextBase::textInfo);
    c.Method("get_mesh", &RichTextBase::mesh).Virtual();
    c.Method("set_color", &RichTextBase::set_color).Virtual();
    c.Method("FadeColorTo", &RichTextBase::FadeColorTo).Virtual();
    c.Method("FadeAlphaTo", &RichTextBase::FadeAlphaTo).Virtual();
    c.Method("MeasurePreferredSize", &RichTextBase::MeasurePreferredSize).Virtual();
}

NUVRO_SCRIPT_STRUCT(RichText::RichVertexGradient, "Nuvro.RichText.dll", "RichText", "RichVertexGradient")
{
    c.Field("topLeft", &RichText::RichVertexGradient::topLeft);
    c.Field("topRight", &RichText::RichVertexGradient::topRight);
    c.Field("bottomLeft", &RichText::RichVertexGradient::bottomLeft);
    c.Field("bottomRight", &RichText::RichVertexGradient::bottomRight);
}

NUVRO_SCRIPT_STRUCT(RichText::RichTextBase::MeasuredCharacter, "Nuvro.RichText.dll", "RichText", "RichTextBase/MeasuredCharacter")
{
    c.Field("unicode", &RichText::RichTextBase::MeasuredCharacter::unicode);
    c.Field("baseLine", &RichText::RichTextBase::MeasuredCharacter::baseLine);
    c.Field("ascender", &RichText::RichTextBase::MeasuredCharacter::ascender);
    c.Field("descender", &RichText::RichTextBase::MeasuredCharacter::descender);
}

NUVRO_SCRIPT_STRUCT(RichText::TextMargins, "Nuvro.RichText.dll", "RichText", "TextMargins")
{
    c.Field("left", &RichText::TextMargins::left);
    c.Field("top", &RichText::TextMargins::top);
    c.Field("right", &RichText::TextMargins::right);
    c.Field("bottom", &RichText::TextMargins::bottom);
}

NUVRO_SCRIPT_STRUCT(RichText::RichParsedChar, "Nuvro.RichText.dll", "RichText", "RichParsedChar")
{
    c.Field("unicode", &RichText::RichParsedChar::unicode);
    c.Field("stringIndex", &RichText::RichParsedChar::stringIndex);
    c.Field("length", &RichText::RichParsedChar::length);
}
