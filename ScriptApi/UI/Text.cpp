/*
 * Turns a string and its font data into glyph quads, and answers the layout system's questions
 * about preferred size. Setters only compare, store and raise dirty marks; the mesh is made later,
 * when a geometry rebuild reaches OnPopulateMesh. Drawing and size queries share
 * BuildGenerationSettings but pass different extents and fill different generators. OnEnable and
 * set_font register the text with the font tracker and OnDisable removes it, so that a rebuilt
 * glyph texture leads to HandleFontTextureRebuilt. That handler and OnPopulateMesh share a flag
 * that keeps one from interrupting the other.
 */
#include "ScriptApi/UI/Text.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/FontUpdateTracker.h"
#include "ScriptApi/UI/LayoutRebuildRequests.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
bool SameText(System::String* a, System::String* b)
{
    // The pointer test covers two nulls and the same object; after it, a null on one side alone
    // means different texts, and only two real strings are compared by content.
    return a == b || (a != nullptr && b != nullptr && a->View() == b->View());
}
bool IsNullOrEmpty(System::String* text)
{
    return text == nullptr || text->Length() == 0;
}
} // namespace

void Text::ctor()
{
    // The text's own fields are filled before the base constructor runs, so whatever is reached
    // from there already finds font data, a non-null string and the four-vertex scratch array.
    m_FontData = FontData::defaultFontData();
    m_Text = System::String::Empty();
    m_TempVerts = ScriptRuntime::NewArray<UIVertex>(4);
    MaskableGraphic::ctor();
    useLegacyMeshGeneration = false;
}

void Text::set_font(Ref<NuvroEngine::Font> value)
{
    if (m_FontData->m_Font.Get() == value.Get())
        return;
    // The tracker is handed the text and not the font, so untracking has to happen while the old
    // font is still stored, and tracking after the new one is in place.
    FontUpdateTracker::UntrackText(this);
    m_FontData->m_Font = std::move(value);
    FontUpdateTracker::TrackText(this);
    FlagAllDirty();
}

void Text::set_text(Ref<System::String> value)
{
    if (IsNullOrEmpty(value.Get()))
    {
        // Going from empty to empty, whether by null or "", changes nothing and leaves no mark.
        if (IsNullOrEmpty(m_Text.Get()))
            return;
        // Null is stored as the empty string, so m_Text does not become null through this setter.
        m_Text = System::String::Empty();
        FlagVerticesDirty();
        return;
    }
    if (SameText(m_Text.Get(), value.Get()))
        return;
    m_Text = std::move(value);
    FlagVerticesDirty();
    FlagLayoutDirty();
}

// Shared by the setters whose change can alter both the glyphs and the size. The field is a
// reference into the font data, and an equal value returns before any mark. Values are stored as
// given, without a range check, which is why pixelsPerUnit tests for sizes of 0 or less itself.
template<typename T>
void Text::SetAndDirtyVerticesThenLayout(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    FlagVerticesDirty();
    FlagLayoutDirty();
}

void Text::set_fontSize(int32_t value) { SetAndDirtyVerticesThenLayout(m_FontData->m_FontSize, value); }
void Text::set_fontStyle(NuvroEngine::FontStyle value) { SetAndDirtyVerticesThenLayout(m_FontData->m_FontStyle, value); }
void Text::set_bestFit(bool value) { SetAndDirtyVerticesThenLayout(m_FontData->m_BestFit, value); }
void Text::set_minSize(int32_t value) { SetAndDirtyVerticesThenLayout(m_FontData->m_MinSize, value); }
void Text::set_maxSize(int32_t value) { SetAndDirtyVerticesThenLayout(m_FontData->m_MaxSize, value); }
void Text::set_alignment(NuvroEngine::TextAnchor value) { SetAndDirtyVerticesThenLayout(m_FontData->m_Alignment, value); }
void Text::set_richText(bool value) { SetAndDirtyVerticesThenLayout(m_FontData->m_RichText, value); }
void Text::set_horizontalOverflow(int32_t value) { SetAndDirtyVerticesThenLayout(m_FontData->m_HorizontalOverflow, value); }
void Text::set_verticalOverflow(int32_t value) { SetAndDirtyVerticesThenLayout(m_FontData->m_VerticalOverflow, value); }
void Text::set_lineSpacing(float value) { SetAndDirtyVerticesThenLayout(m_FontData->m_LineSpacing, value); }

void Text::set_alignByGeometry(bool value)
{
    if (m_FontData->m_AlignByGeometry == value)
        return;
    m_FontData->m_AlignByGeometry = value;
    FlagVerticesDirty();
}

Ref<NuvroEngine::TextGenerator> Text::textGenerator()
{
    if (m_TextCache.Get() == nullptr)
    {
        // The length matters only at creation: a later, longer text keeps using the generator made
        // here. A null text counts as length 0.
        const int32_t length = m_Text.Get() != nullptr ? m_Text->Length() : 0;
        m_TextCache = length != 0 ? ScriptRuntime::New<NuvroEngine::TextGenerator>(length) : ScriptRuntime::New<NuvroEngine::TextGenerator>();
    }
    return m_TextCache;
}

Ref<NuvroEngine::TextGenerator> Text::layoutTextGenerator()
{
    if (m_TextCacheForLayout.Get() == nullptr)
        m_TextCacheForLayout = ScriptRuntime::New<NuvroEngine::TextGenerator>();
    return m_TextCacheForLayout;
}

Ref<NuvroEngine::Texture> Text::mainTexture()
{
    // Each link of font, material and texture is tested in turn, so a font whose material has no
    // texture falls through to the assigned material just as a missing font does.
    NuvroEngine::Font* shown = font().Get();
    if (NuvroEngine::Object::op_Implicit(shown))
    {
        Ref<NuvroEngine::Material> fontMaterial = shown->material();
        if (NuvroEngine::Object::op_Implicit(fontMaterial.Get()))
        {
            Ref<NuvroEngine::Texture> texture = fontMaterial->mainTexture();
            if (NuvroEngine::Object::op_Implicit(texture.Get()))
                return texture;
        }
    }
    // An assigned material ends the search: its texture is returned even if it is null, and the
    // base class is not asked.
    if (NuvroEngine::Object::op_Implicit(m_Material.Get()))
        return m_Material->mainTexture();
    return Graphic::mainTexture();
}

float Text::pixelsPerUnit()
{
    NuvroEngine::Canvas* owner = canvas();
    if (owner == nullptr)
        return 1;
    NuvroEngine::Font* shown = font().Get();
    // The font test comes first, so dynamic() is not called on a missing font.
    if (!NuvroEngine::Object::op_Implicit(shown) || shown->dynamic())
        return owner->scaleFactor();
    if (m_FontData->m_FontSize <= 0 || shown->fontSize() <= 0)
        return 1;
    // A fixed font of size 32 shown at 16 gives 2 pixels per unit. The casts keep the fraction: 32
    // shown at 20 gives 1.6, where integer division would give 1.
    return static_cast<float>(shown->fontSize()) / static_cast<float>(m_FontData->m_FontSize);
}

NuvroEngine::TextGenerationSettings Text::BuildGenerationSettings(NuvroEngine::Vector2 extents)
{
    NuvroEngine::TextGenerationSettings settings{};
    settings.extents = extents;
    Ref<NuvroEngine::Font> shown = font();
    const bool dynamic = NuvroEngine::Object::op_Implicit(shown.Get()) && shown->dynamic();
    // Only a dynamic font is asked for a size. For a fixed font these three fields keep their
    // initial values, and the size difference is carried by the scale factor from pixelsPerUnit.
    if (dynamic)
    {
        settings.fontSize = m_FontData->m_FontSize;
        settings.bestFitMinSize = m_FontData->m_MinSize;
        settings.bestFitMaxSize = m_FontData->m_MaxSize;
    }
    settings.anchor = m_FontData->m_Alignment;
    settings.alignToGeometry = m_FontData->m_AlignByGeometry;
    settings.scaleFactor = pixelsPerUnit();
    settings.color = color();
    settings.font = shown;
    NuvroEngine::RectTransform* rect = rectTransform();
    settings.pivot = rect != nullptr ? rect->pivot() : NuvroEngine::Vector2{0.5f, 0.5f};
    settings.richText = m_FontData->m_RichText;
    settings.lineSpacing = m_FontData->m_LineSpacing;
    settings.fontStyle = m_FontData->m_FontStyle;
    settings.bestFit = m_FontData->m_BestFit;
    settings.computeBounds = false;
    settings.horizontalOverflowMode = m_FontData->m_HorizontalOverflow;
    settings.verticalOverflowMode = m_FontData->m_VerticalOverflow;
    settings.includeOutOfBounds = false;
    return settings;
}

NuvroEngine::Vector2 Text::PivotForAnchor(NuvroEngine::TextAnchor anchor)
{
    // Rows run from top to bottom and columns from left to right, so index = row * 3 + column,
    // with x = column / 2 and y = 1 - row / 2. Index 5 is row 1, column 2, giving (1, 0.5). The
    // order must match the numeric values of TextAnchor.
    static constexpr NuvroEngine::Vector2 kPivots[] = {{0, 1}, {0.5f, 1}, {1, 1}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}};
    const int32_t index = static_cast<int32_t>(anchor);
    return index >= 0 && index < 9 ? kPivots[index] : NuvroEngine::Vector2{0, 0};
}

void Text::HandleFontTextureRebuilt()
{
    if (IsDestroyed() || m_DisableFontTextureRebuiltCallback)
        return;
    // Invalidating comes before the activity check, so an inactive text does not keep a layout
    // that points into the old texture.
    textGenerator()->Invalidate();
    if (!IsActive())
        return;
    LayoutRebuildRequests& requests = LayoutRebuildRequests::Current();
    if (requests.IsRebuildingGraphics() || requests.IsRebuildingLayout())
        RebuildGeometry();
    else
        FlagAllDirty();
}

void Text::AssignDefaultFont()
{
    set_font(NuvroEngine::Resources::GetBuiltinResource<NuvroEngine::Font>(System::String::New("Arial.ttf")));
}

void Text::OnEnable()
{
    MaskableGraphic::OnEnable();
    // A disabled text is untracked and hears of no texture rebuild, so the cached layout may be
    // stale by now and is dropped before tracking starts again.
    textGenerator()->Invalidate();
    FontUpdateTracker::TrackText(this);
}

void Text::OnDisable()
{
    FontUpdateTracker::UntrackText(this);
    MaskableGraphic::OnDisable();
}

void Text::UpdateGeometry()
{
    if (NuvroEngine::Object::op_Implicit(font().Get()))
        MaskableGraphic::UpdateGeometry();
}

void Text::OnPopulateMesh(VertexHelper* toFill)
{
    if (!NuvroEngine::Object::op_Implicit(font().Get()))
        return;
    // Filling the generator can make the font rebuild its texture, which calls back into
    // HandleFontTextureRebuilt. Without the flag that call would invalidate the generator in use
    // and could start this rebuild again from inside itself. Every return after this line must
    // clear the flag.
    m_DisableFontTextureRebuiltCallback = true;
    NuvroEngine::RectTransform* rect = rectTransform();
    const NuvroEngine::Rect area = rect != nullptr ? rect->rect() : NuvroEngine::Rect{0, 0, 0, 0};
    const NuvroEngine::TextGenerationSettings settings = BuildGenerationSettings(NuvroEngine::Vector2{area.width, area.height});
    Ref<NuvroEngine::TextGenerator> generator = textGenerator();
    generator->PopulateAndLogErrors(text(), settings, gameObject());

    Ref<System::Collections::Generic::List<UIVertex>> verts = generator->verts();
    const float unitsPerPixel = 1 / pixelsPerUnit();
    // The generator's last four vertices are never drawn.
    const int32_t count = verts->Count() - 4;
    // A generator with four vertices or fewer leaves nothing to draw. The helper is still cleared,
    // so that quads from an earlier fill do not remain.
    if (count <= 0)
    {
        toFill->Clear();
        m_DisableFontTextureRebuiltCallback = false;
        return;
    }
    const UIVertex& first = (*verts.Get())[0];
    NuvroEngine::Vector2 offset = NuvroEngine::Vector2{first.position.x, first.position.y} * unitsPerPixel;
    // Keeps only the distance from the first vertex to its pixel-adjusted place. If 10.3 were
    // adjusted to 10, the offset would be -0.3, and each vertex moves by that much, so glyph
    // spacing stays the same.
    offset = PixelAdjustPoint(offset) - offset;
    const bool shifted = offset != NuvroEngine::Vector2{0, 0};
    toFill->Clear();
    ScriptRuntime::Array<UIVertex>& quad = *m_TempVerts.Get();
    for (int32_t i = 0; i < count; ++i)
    {
        // The low two bits count 0 to 3 within each quad. With a count of 8, quads are added at i
        // = 3 and i = 7; vertices left over after the last full quad would not be added.
        const int32_t corner = i & 3;
        quad[corner] = (*verts.Get())[i];
        quad[corner].position = quad[corner].position * unitsPerPixel;
        if (shifted)
        {
            // The offset is already in units, so it is added after the scaling.
            quad[corner].position.x += offset.x;
            quad[corner].position.y += offset.y;
        }
        if (corner == 3)
            toFill->AddQuad(m_TempVerts);
    }
    m_DisableFontTextureRebuiltCallback = false;
}

float Text::preferredWidth()
{
    // The result comes back in pixels and is divided into units: 64 pixels at 2 pixels per unit is
    // a preferred width of 32.
    const NuvroEngine::TextGenerationSettings settings = BuildGenerationSettings(NuvroEngine::Vector2{0, 0});
    return layoutTextGenerator()->GetPreferredWidth(m_Text, settings) / pixelsPerUnit();
}

float Text::preferredHeight()
{
    // Height depends on the width available to the lines, so this reads the rectangle's current
    // width; a width changed afterwards needs a new query.
    const NuvroEngine::TextGenerationSettings settings = BuildGenerationSettings(NuvroEngine::Vector2{GetPixelAdjustedRect().width, 0});
    return layoutTextGenerator()->GetPreferredHeight(m_Text, settings) / pixelsPerUnit();
}
} // namespace NuvroEngine::UI

// Registers the class with the script runtime by assembly, namespace and name. The generators, the
// flag and the scratch array are marked as not serialized, since they are working state made again
// at run time; the font data and the string carry no such mark. Virtual() goes with the methods
// that are virtual in C++, so the two have to be changed together.
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::Text, NuvroEngine::UI::MaskableGraphic, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Text")
{
    using NuvroEngine::UI::Text;
    c.Field("m_FontData", &Text::m_FontData);
    c.Field("m_Text", &Text::m_Text);
    c.Field("m_TextCache", &Text::m_TextCache, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_TextCacheForLayout", &Text::m_TextCacheForLayout, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_DisableFontTextureRebuiltCallback", &Text::m_DisableFontTextureRebuiltCallback, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_TempVerts", &Text::m_TempVerts, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Implements<NuvroEngine::UI::ILayoutElement>();
    c.Method("get_font", &Text::font);
    c.Method("set_font", &Text::set_font);
    c.Method("get_text", &Text::text).Virtual();
    c.Method("set_text", &Text::set_text).Virtual();
    c.Method("get_fontSize", &Text::fontSize);
    c.Method("set_fontSize", &Text::set_fontSize);
    c.Method("get_alignment", &Text::alignment);
    c.Method("set_alignment", &Text::set_alignment);
    c.Method("get_pixelsPerUnit", &Text::pixelsPerUnit);
    c.Method("get_mainTexture", &Text::mainTexture).Virtual();
    c.Method("HandleFontTextureRebuilt", &Text::HandleFontTextureRebuilt);
    c.Method("CalculateLayoutInputHorizontal", &Text::CalculateLayoutInputHorizontal).Virtual();
    c.Method("CalculateLayoutInputVertical", &Text::CalculateLayoutInputVertical).Virtual();
    c.Method("get_minWidth", &Text::minWidth).Virtual();
    c.Method("get_preferredWidth", &Text::preferredWidth).Virtual();
    c.Method("get_flexibleWidth", &Text::flexibleWidth).Virtual();
    c.Method("get_minHeight", &Text::minHeight).Virtual();
    c.Method("get_preferredHeight", &Text::preferredHeight).Virtual();
    c.Method("get_flexibleHeight", &Text::flexibleHeight).Virtual();
    c.Method("get_layoutPriority", &Text::layoutPriority).Virtual();
}
