#pragma once
// The UI's plain font text: a maskable graphic that lays its string out with the engine's
// text generator and draws one quad per glyph. The generator works in pixels; the text
// divides by its pixels per unit and shifts the whole text so that its first vertex sits
// on the pixel grid. A second generator answers the layout's size queries, so they do not
// discard the drawn layout. A rebuild of the font's glyph texture regenerates the text.

#include <cstdint>

#include "ScriptApi/TextRenderingModule/TextGenerator.h"
#include "ScriptApi/UI/FontData.h"
#include "ScriptApi/UI/LayoutInterfaces.h"
#include "ScriptApi/UI/MaskableGraphic.h"

namespace NuvroEngine::UI
{
class Text : public MaskableGraphic, public ILayoutElement
{
public:
    void ctor();

    Ref<NuvroEngine::Font> font() const { return m_FontData->m_Font; }
    // Another font moves the text to that font's tracking and dirties everything.
    void set_font(Ref<NuvroEngine::Font> value);
    virtual Ref<System::String> text() { return m_Text; }
    // Null or "" empties the text and dirties only the vertices; another string dirties
    // the vertices and the layout.
    virtual void set_text(Ref<System::String> value);
    int32_t fontSize() const { return m_FontData->m_FontSize; }
    void set_fontSize(int32_t value);
    NuvroEngine::FontStyle fontStyle() const { return m_FontData->m_FontStyle; }
    void set_fontStyle(NuvroEngine::FontStyle value);
    bool bestFit() const { return m_FontData->m_BestFit; }
    void set_bestFit(bool value);
    int32_t minSize() const { return m_FontData->m_MinSize; }
    void set_minSize(int32_t value);
    int32_t maxSize() const { return m_FontData->m_MaxSize; }
    void set_maxSize(int32_t value);
    NuvroEngine::TextAnchor alignment() const { return m_FontData->m_Alignment; }
    void set_alignment(NuvroEngine::TextAnchor value);
    bool alignByGeometry() const { return m_FontData->m_AlignByGeometry; }
    // Dirties the vertices only.
    void set_alignByGeometry(bool value);
    bool richText() const { return m_FontData->m_RichText; }
    void set_richText(bool value);
    int32_t horizontalOverflow() const { return m_FontData->m_HorizontalOverflow; }
    void set_horizontalOverflow(int32_t value);
    int32_t verticalOverflow() const { return m_FontData->m_VerticalOverflow; }
    void set_verticalOverflow(int32_t value);
    float lineSpacing() const { return m_FontData->m_LineSpacing; }
    void set_lineSpacing(float value);

    // Made at first use, sized for the current text.
    Ref<NuvroEngine::TextGenerator> textGenerator();
    Ref<NuvroEngine::TextGenerator> layoutTextGenerator();
    // The font material's texture, else the assigned material's, else the white texture.
    Ref<NuvroEngine::Texture> mainTexture() override;
    // 1 outside a canvas; the canvas's scale factor without a font or with a dynamic one;
    // else the font's own size over the asked size (1 when either is not positive).
    float pixelsPerUnit();
    NuvroEngine::TextGenerationSettings BuildGenerationSettings(NuvroEngine::Vector2 extents);
    // The pivot of an anchor; (0, 0) for a value that is no anchor.
    static NuvroEngine::Vector2 PivotForAnchor(NuvroEngine::TextAnchor anchor);
    // The font's glyph texture was rebuilt: the drawn layout is stale. During a canvas
    // update's pass the geometry is rebuilt at once, else the text is marked dirty.
    void HandleFontTextureRebuilt();
    // The engine's built-in font.
    void AssignDefaultFont();

    void OnEnable() override;
    void OnDisable() override;

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() override { return 0; }
    float preferredWidth() override;
    float flexibleWidth() override { return -1; }
    float minHeight() override { return 0; }
    float preferredHeight() override;
    float flexibleHeight() override { return -1; }
    int32_t layoutPriority() override { return 0; }

    Ref<FontData> m_FontData;
    Ref<System::String> m_Text;
    Ref<NuvroEngine::TextGenerator> m_TextCache;
    Ref<NuvroEngine::TextGenerator> m_TextCacheForLayout;
    // Set while the mesh is generated: a glyph texture rebuilt meanwhile is already in it.
    bool m_DisableFontTextureRebuiltCallback;
    Ref<ScriptRuntime::Array<UIVertex>> m_TempVerts;

protected:
    void OnPopulateMesh(VertexHelper* toFill) override;
    // Nothing without a font: the renderer keeps the mesh it has.
    void UpdateGeometry() override;

private:
    template<typename T>
    void SetAndDirtyVerticesThenLayout(T& field, T value);
};
} // namespace NuvroEngine::UI
