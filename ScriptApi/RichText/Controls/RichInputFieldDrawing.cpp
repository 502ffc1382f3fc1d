// The rich-text input field's drawing: a caret object placed exactly over the label draws
// the caret, or the selection as one quad per line, into its canvas renderer. Whenever the
// caret moves the label is moved inside the viewport so the caret stays in sight; the
// vertical scrollbar and the wheel move it too, and page moves scroll it by a viewport.

#include <algorithm>
#include <cmath>
#include <string>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/RichText/Controls/RichCaretGraphic.h"
#include "ScriptApi/RichText/Controls/RichInputField.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfo.h"
#include "ScriptApi/UI/Controls/InputField.h"
#include "ScriptApi/UI/EventSystem/BaseInput.h"
#include "ScriptApi/UI/LayoutElement.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
namespace
{
// The caret object is never saved, shown in the hierarchy or edited.
constexpr int32_t kRichCaretHideFlags = 52;
// The field's own object name goes in front, so a field object named "Title" gets a caret object
// named "Title Caret".
constexpr const char* kRichCaretNameSuffix = " Caret";
// Slack for float rounding in KeepCaretInViewport: a caret this close to the viewport's top or
// left edge counts as standing on it, so rounding alone neither moves the label nor picks the
// wrong branch after a backspace.
constexpr float kRichViewportTolerance = 0.0001f;
} // namespace

// Builds the object the caret and selection are drawn into and keeps its rect transform and canvas
// renderer for the later calls. The label must be set beforehand, since its parent becomes the
// caret's parent.
void RichInputField::MakeCaretObject()
{
    auto caret = ScriptRuntime::New<NuvroEngine::GameObject>(String::New(gameObject()->name()->ToUtf8() + kRichCaretNameSuffix));
    caret->AddComponent<NuvroEngine::RectTransform>();
    Ref<RichCaretGraphic> graphic = caret->AddComponent<RichCaretGraphic>();
    // The caret object covers the whole label, so as a raycast target it would take the pointer
    // events meant for the field.
    graphic->set_raycastTarget(false);
    // The graphic itself is fully transparent; what is seen comes from the vertex colours of the
    // mesh that RebuildGeometry hands to the renderer.
    graphic->set_color(NuvroEngine::Color{0.0f, 0.0f, 0.0f, 0.0f});
    caret->set_hideFlags(kRichCaretHideFlags);
    caret->transform()->SetParent(m_textComponent->transform()->parent());
    // The first sibling is drawn before the others, so the selection quads lie behind the label's
    // characters instead of covering them.
    caret->transform()->SetAsFirstSibling();
    caret->set_layer(gameObject()->layer());
    m_caretRectTransform = caret->GetComponent<NuvroEngine::RectTransform>();
    m_caretRenderer = caret->GetComponent<NuvroEngine::CanvasRenderer>();
    if (m_caretRenderer == nullptr)
        m_caretRenderer = caret->AddComponent<NuvroEngine::CanvasRenderer>();
    ApplyCaretMaterial();
    // Keeps a layout group on the shared parent from placing the caret object, whose rectangle
    // must stay equal to the label's.
    caret->AddComponent<NuvroEngine::UI::LayoutElement>()->set_ignoreLayout(true);
    // Comes last because it returns at once while m_caretRectTransform is null.
    LayoutCaretIfNeeded();
}

// The plain white texture leaves the vertex colours unchanged, so caret and selection show exactly
// the colours set on their vertices. Needs m_caretRenderer to be set.
void RichInputField::ApplyCaretMaterial()
{
    m_caretRenderer->SetMaterial(NuvroEngine::Canvas::GetDefaultCanvasMaterial().Get(), NuvroEngine::Texture2D::whiteTexture().Get());
}

// The quads are built from character records in the label's local space and drawn in the caret
// object's space. They land on the text only while both transforms agree, so whatever moves the
// label has to call this afterwards.
void RichInputField::LayoutCaretIfNeeded()
{
    if (m_textComponent == nullptr || m_caretRectTransform == nullptr)
        return;
    NuvroEngine::RectTransform* text = m_textComponent->rectTransform();
    NuvroEngine::RectTransform* caret = m_caretRectTransform.Get();
    // Compared first so that an unchanged label causes no transform writes, as each of those would
    // mark the canvas for more work.
    const bool differs = caret->localPosition() != text->localPosition() ||
                         NuvroEngine::Quaternion::op_Inequality(caret->localRotation(), text->localRotation()) || caret->localScale() != text->localScale() ||
                         caret->anchorMin() != text->anchorMin() || caret->anchorMax() != text->anchorMax() ||
                         caret->anchoredPosition() != text->anchoredPosition() || caret->sizeDelta() != text->sizeDelta() || caret->pivot() != text->pivot();
    if (!differs)
        return;
    caret->set_localPosition(text->localPosition());
    caret->set_localRotation(text->localRotation());
    caret->set_localScale(text->localScale());
    caret->set_anchorMin(text->anchorMin());
    caret->set_anchorMax(text->anchorMax());
    caret->set_anchoredPosition(text->anchoredPosition());
    caret->set_sizeDelta(text->sizeDelta());
    caret->set_pivot(text->pivot());
}

// Other stages are ignored: the caret needs the character records, which are settled once the
// layout stages have passed.
void RichInputField::Rebuild(NuvroEngine::UI::CanvasUpdate update)
{
    if (update == NuvroEngine::UI::CanvasUpdate::LatePreRender)
        RebuildGeometry();
}

// Created on first use and then refilled at each rebuild, so blinking does not allocate a new mesh
// every time.
RichInputField::Ref<NuvroEngine::Mesh> RichInputField::caretMesh()
{
    if (m_caretMesh == nullptr)
        m_caretMesh = ScriptRuntime::New<NuvroEngine::Mesh>();
    return m_caretMesh;
}

// Does nothing when an on-screen keyboard holds the text or before the caret object exists; the
// renderer then keeps the mesh it had.
void RichInputField::RebuildGeometry()
{
    if (!InPlaceEditing() || m_caretRenderer == nullptr)
        return;
    Ref<NuvroEngine::Mesh> mesh = caretMesh();
    FillCaretMesh(mesh.Get());
    m_caretRenderer->SetMesh(mesh.Get());
}

// Brings string and caret positions into agreement, then fills the mesh with either the selection
// or the caret. Without input focus or a selection kept alive it adds nothing.
void RichInputField::FillCaretMesh(NuvroEngine::Mesh* mesh)
{
    Ref<NuvroEngine::UI::VertexHelper> helper = ScriptRuntime::New<NuvroEngine::UI::VertexHelper>();
    // Released on every way out, also when a step below throws.
    struct Release
    {
        NuvroEngine::UI::VertexHelper* helper;
        ~Release() { helper->Dispose(); }
    } release{helper.Get()};
    if (m_allowInput || m_selectionStillActive)
    {
        // Runs before the caret block on purpose. With both flags set, the caret positions give
        // the string positions, and the carets are then derived again from those clamped results.
        // In the opposite order a caret move would be overwritten by the old string positions.
        if (m_stringPositionsDirty)
        {
            m_stringAnchorPosition = ClampStringPosition(StringIndexFromCaret(m_caretAnchorPosition));
            m_stringFocusPosition = ClampStringPosition(StringIndexFromCaret(m_caretFocusPosition));
            m_stringPositionsDirty = false;
        }
        if (m_caretPositionsDirty)
        {
            m_caretAnchorPosition = ClampCaretPosition(CaretFromStringIndex(stringAnchorInternal()));
            m_caretFocusPosition = ClampCaretPosition(CaretFromStringIndex(stringFocusInternal()));
            m_caretPositionsDirty = false;
        }
        // A read-only field never gets a caret: with no selection it still comes here, and
        // GenerateHighlight then finds an empty range and adds no quad.
        if (hasSelection() || m_readOnly)
        {
            GenerateHighlight(helper.Get());
            RaiseTextSelection();
        }
        else
        {
            GenerateCaret(helper.Get());
            RaiseEndTextSelection();
        }
    }
    // Also reached with no vertices added, so a caret blinked off or a field that lost focus
    // replaces the former quad with an empty mesh.
    helper->FillMesh(mesh);
}

// Draws one quad at the anchor, which equals the focus here because FillCaretMesh calls this only
// without a selection.
void RichInputField::GenerateCaret(NuvroEngine::UI::VertexHelper* helper)
{
    if (!m_caretVisible || CharacterCount() == 0)
        return;
    // The four vertices are kept between calls; only position and colour are rewritten below, so
    // the texture coordinates are set once.
    if (m_cursorVerts == nullptr)
    {
        m_cursorVerts = ScriptRuntime::NewArray<NuvroEngine::UIVertex>(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            (*m_cursorVerts)[i] = NuvroEngine::UIVertex::defaultVertex();
            (*m_cursorVerts)[i].uv0 = NuvroEngine::Vector2{0.0f, 0.0f};
        }
    }
    Ref<RichTextInfo> info = m_textComponent->textInfo();
    // Limited to the last record, so that the line lookup below has a character to read. With 3
    // records the caret is at most 2 and stands at the right side of record 1, unless record 2
    // begins a line.
    const int32_t caret = std::min(caretAnchorInternal(), CharacterCount() - 1);
    const int32_t line = CharacterAt(caret).lineNumber;
    // At a line's start the caret stands before its first character, elsewhere after the
    // previous one.
    const bool atLineStart = caret == (*info->lineInfo)[line].firstCharacterIndex;
    const RichCharacterInfo& character = atLineStart ? CharacterAt(caret) : CharacterAt(caret - 1);
    const float x = atLineStart ? character.origin : character.xAdvance;
    const NuvroEngine::Vector2 start{x, character.descender};
    const float height = character.ascender - character.descender;

    // A span of length 0 tells the keyboard that there is a caret and no selection.
    if (m_keyboard != nullptr)
        m_keyboard->set_selection(NuvroEngine::IntSpan{ClampStringPosition(stringAnchorInternal()), 0});
    // Only a caret that moved, or a forced request, scrolls the label. A redraw for blinking alone
    // therefore leaves the label where the scrollbar put it. The position is in label space, so
    // moving the label does not count as a caret move.
    if ((m_allowInput && start != m_lastCaretPosition) || m_forceCaretScroll)
        KeepCaretInViewport(start, height, character.isVisible);
    m_lastCaretPosition = start;

    const float top = start.y + height;
    const float bottom = top - height;
    NuvroEngine::Canvas* canvas = m_textComponent->canvas();
    const float scale = canvas != nullptr ? canvas->scaleFactor() : 1.0f;
    // The caret keeps its width in canvas pixels whatever the canvas's scale.
    const float width = static_cast<float>(m_caretWidth + 1) / scale;
    const NuvroEngine::Color32 color = NuvroEngine::Color32::op_Implicit(caretColor());
    const NuvroEngine::Vector3 corners[4] = {{x, bottom, 0.0f}, {x, top, 0.0f}, {x + width, top, 0.0f}, {x + width, bottom, 0.0f}};
    for (int32_t i = 0; i < 4; ++i)
    {
        (*m_cursorVerts)[i].position = corners[i];
        (*m_cursorVerts)[i].color = color;
    }
    helper->AddQuad(m_cursorVerts);
    if (Ref<NuvroEngine::UI::BaseInput> source = NuvroEngine::UI::InputField::input(); source != nullptr)
        source->set_compositionCursorPos(NuvroEngine::Vector2{start.x, static_cast<float>(NuvroEngine::Screen::height()) - start.y});
}

// Adds one quad for each line the selection touches and scrolls to the selection's focus. The
// caret positions are first derived again from the string positions, so the highlight follows the
// current layout.
void RichInputField::GenerateHighlight(NuvroEngine::UI::VertexHelper* helper)
{
    const int32_t count = CharacterCount();
    if (count == 0)
        return;
    m_caretAnchorPosition = ClampCaretPosition(CaretFromStringIndex(stringAnchorInternal()));
    m_caretFocusPosition = ClampCaretPosition(CaretFromStringIndex(stringFocusInternal()));
    const int32_t anchor = caretAnchorInternal();
    const int32_t focus = caretFocusInternal();

    if (m_keyboard != nullptr)
    {
        // The caret range may reach past the last record, so the index is limited before it is
        // looked up. The span handed over is in string positions, not caret positions, since the
        // keyboard holds the text with its tags.
        const int32_t first = std::clamp(std::min(anchor, focus), 0, count - 1);
        const int32_t start = ClampStringPosition(CharacterAt(first).index);
        const int32_t end = ClampStringPosition(anchor < focus ? stringFocusInternal() : stringAnchorInternal());
        m_keyboard->set_selection(NuvroEngine::IntSpan{start, std::max(0, end - start)});
    }

    // A focus behind the last record has no character of its own, so the right side of the last
    // one stands in for it.
    const bool pastEnd = focus >= count;
    const RichCharacterInfo& focusCharacter = pastEnd ? CharacterAt(count - 1) : CharacterAt(focus);
    const float focusX = pastEnd ? focusCharacter.xAdvance : focusCharacter.origin;
    // The focus is the end that moves while selecting, so it is the one kept in sight. Passing
    // true lets a multi-line label shift sideways even when the focus character is invisible.
    KeepCaretInViewport(NuvroEngine::Vector2{focusX, focusCharacter.descender}, focusCharacter.ascender - focusCharacter.descender, true);

    const int32_t first = std::max(0, std::min(anchor, focus));
    // The last selected character, inclusive. Anchor 3 and focus 7 select characters 3 to 6; equal
    // positions give a last below the first, and nothing is drawn.
    const int32_t last = std::max(0, std::max(anchor, focus)) - 1;
    if (last < first)
    {
        m_scrollbarUpdateNeeded = true;
        return;
    }
    Ref<RichTextInfo> info = m_textComponent->textInfo();
    const RichLineInfo* lines = info->lineInfo->begin();
    NuvroEngine::UIVertex vertex = NuvroEngine::UIVertex::defaultVertex();
    vertex.uv0 = NuvroEngine::Vector2{0.0f, 0.0f};
    vertex.color = NuvroEngine::Color32::op_Implicit(m_selectionColor);
    int32_t line = CharacterAt(first).lineNumber;
    int32_t lineEnd = lines[line].lastCharacterIndex;
    int32_t segmentStart = first;
    for (int32_t i = first; i < count; ++i)
    {
        if (i != last && i != lineEnd)
            continue;
        const float left = CharacterAt(segmentStart).origin;
        // A selection ending on the line feed of a carriage return and line feed pair ends
        // at the carriage return.
        const bool crlf = i > 0 && CharacterAt(i).character == u'\n' && CharacterAt(i - 1).character == u'\r';
        const float right = crlf ? CharacterAt(i - 1).xAdvance : CharacterAt(i).xAdvance;
        const float top = lines[line].ascender;
        const float bottom = lines[line].descender;
        // Triangle indices count from the start of the whole mesh, so each quad needs the number
        // of vertices added before it.
        const int32_t k = helper->currentVertCount();
        const NuvroEngine::Vector2 corners[4] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
        for (const NuvroEngine::Vector2& corner : corners)
        {
            vertex.position = NuvroEngine::Vector3{corner.x, corner.y, 0.0f};
            helper->AddVert(vertex);
        }
        helper->AddTriangle(k, k + 1, k + 2);
        helper->AddTriangle(k + 2, k + 3, k);
        segmentStart = i + 1;
        ++line;
        // After the last line there is no further entry to read; the old line end stays, and the
        // loop ends at the selection's last character or the character count.
        if (line < info->lineCount)
            lineEnd = lines[line].lastCharacterIndex;
        if (last < i + 1)
            break;
    }
    m_scrollbarUpdateNeeded = true;
}

// Shifts the label and takes the caret object along at once, so the two never part between a
// scroll and the next rebuild. A positive dy moves the text up.
void RichInputField::MoveText(float dx, float dy)
{
    NuvroEngine::RectTransform* text = m_textComponent->rectTransform();
    const NuvroEngine::Vector2 anchored = text->anchoredPosition();
    text->set_anchoredPosition(NuvroEngine::Vector2{anchored.x + dx, anchored.y + dy});
    LayoutCaretIfNeeded();
}

// Takes the caret's foot in label space and moves the label by just the amount the caret sticks
// out. The anchored position is read again for each edge, so every test sees the moves made before
// it. When scrolling is disabled it leaves before clearing the backspace and force flags, which
// stay pending.
void RichInputField::KeepCaretInViewport(NuvroEngine::Vector2 start, float height, bool isCharVisible)
{
    if (m_textViewport == nullptr || m_viewportAdjustmentDisabled)
        return;
    const NuvroEngine::Rect viewport = m_textViewport->rect();
    const NuvroEngine::Vector4 margin = m_textComponent->margin();
    NuvroEngine::RectTransform* text = m_textComponent->rectTransform();

    const float rightOverflow = viewport.xMax() - (start.x + text->anchoredPosition().x + margin.z + static_cast<float>(m_caretWidth));
    // With the viewport's right edge at 100 and the caret's right side at 106, the overflow is -6
    // and the label moves 6 to the left. In a multi-line field an invisible character, such as a
    // space at a line's end, does not push the text sideways.
    if (rightOverflow < 0.0f && (!multiLine() || isCharVisible))
        MoveText(rightOverflow, 0.0f);
    const float leftOverflow = start.x + text->anchoredPosition().x - margin.x - viewport.xMin();
    // Tested after the right edge, so if both cannot be satisfied the left edge wins.
    if (leftOverflow < 0.0f)
        MoveText(-leftOverflow, 0.0f);

    if (m_lineType != RichInputLineType::SingleLine)
    {
        const float topOverflow = viewport.yMax() - (start.y + height + text->anchoredPosition().y);
        if (topOverflow < -kRichViewportTolerance)
        {
            MoveText(0.0f, topOverflow);
            m_scrollbarUpdateNeeded = true;
        }
        // Tested after the top edge, so for a line higher than the viewport its lower edge ends up
        // in sight.
        const float bottomOverflow = start.y + text->anchoredPosition().y - viewport.yMin();
        if (bottomOverflow < 0.0f)
        {
            MoveText(0.0f, -bottomOverflow);
            m_scrollbarUpdateNeeded = true;
        }
    }

    // After a backspace the text is pulled back so that it fills the viewport again.
    if (m_lastKeyWasBackspace)
    {
        const float anchoredX = text->anchoredPosition().x;
        const float firstX = anchoredX + CharacterAt(0).origin - margin.x;
        const float lastX = anchoredX + CharacterAt(CharacterCount() - 1).origin + margin.z;
        float offset = 0.0f;
        bool pull = false;
        // With the caret away from the left edge, the text moves right only if it is cut off on
        // the left and leaves a gap on the right, and then by the size of that gap. With the caret
        // at the left edge it moves by half a viewport, which brings the characters before the
        // caret back into sight.
        if (start.x + anchoredX > viewport.xMin() + kRichViewportTolerance)
        {
            if (firstX < viewport.xMin() && lastX < viewport.xMax())
            {
                offset = viewport.xMax() - lastX;
                pull = true;
            }
        }
        else if (firstX < viewport.xMin())
        {
            offset = (viewport.xMax() - viewport.xMin()) * 0.5f;
            pull = true;
        }
        // Limited to the part hidden on the left, so the first character is never pulled past the
        // viewport's left edge.
        if (pull)
            MoveText(std::min(offset, viewport.xMin() - firstX), 0.0f);
        m_lastKeyWasBackspace = false;
    }
    m_forceCaretScroll = false;
}

// Derives the bar from the label's position. A text 400 high in a viewport of 100 has a range of
// 300 and a bar size of 0.25; an anchored y of 150 gives the value 0.5.
void RichInputField::UpdateScrollbar()
{
    if (m_verticalScrollbar == nullptr || m_textComponent == nullptr)
        return;
    const float preferred = m_textComponent->preferredHeight();
    const float viewportHeight = ViewportHeight();
    const float range = preferred - viewportHeight;
    // A text exactly as high as the viewport (or without height) fills the bar and has
    // nothing to scroll.
    const float size = preferred > 0.0f ? viewportHeight / preferred : 1.0f;
    const float value = range != 0.0f ? m_textComponent->rectTransform()->anchoredPosition().y / range : 0.0f;
    // Setting the value can call back into OnScrollbarValueChange, which would move the label
    // again from a number just taken from it.
    m_isUpdatingScrollbarValues = true;
    m_verticalScrollbar->set_size(size);
    m_verticalScrollbar->set_value(value);
    // The bar reports only a value that changed: the guard must not outlive this call.
    m_isUpdatingScrollbarValues = false;
    m_scrollPosition = value;
}

void RichInputField::OnScrollbarValueChange(float value)
{
    // The report clears the flag itself, so only the first one after the flag is raised is
    // swallowed.
    if (m_isUpdatingScrollbarValues)
    {
        m_isUpdatingScrollbarValues = false;
        return;
    }
    if (value < 0.0f || value > 1.0f)
        return;
    UpdateTextPositionFromScroll(value);
    m_scrollPosition = value;
}

// The inverse of UpdateScrollbar's calculation: value 0.5 over a range of 300 sets the anchored y
// to 150. The x position is kept, and without laid-out lines nothing moves.
void RichInputField::UpdateTextPositionFromScroll(float value)
{
    if (m_textViewport == nullptr || m_textComponent == nullptr)
        return;
    Ref<RichTextInfo> info = m_textComponent->textInfo();
    if (info == nullptr || info->lineInfo.Get() == nullptr || info->lineCount == 0 || info->lineCount > info->lineInfo->Length())
        return;
    NuvroEngine::RectTransform* text = m_textComponent->rectTransform();
    const float range = m_textComponent->preferredHeight() - ViewportHeight();
    text->set_anchoredPosition(NuvroEngine::Vector2{text->anchoredPosition().x, range * value});
    LayoutCaretIfNeeded();
}

void RichInputField::HandleScroll(Ref<NuvroEngine::UI::PointerEventData> eventData)
{
    if (m_textComponent == nullptr || m_textComponent->preferredHeight() < ViewportHeight())
        return;
    Ref<RichTextInfo> info = m_textComponent->textInfo();
    // Without laid-out lines a wheel step has no size.
    if (info == nullptr || info->lineCount <= 0)
        return;
    // One wheel unit moves by one line's share of the range: with 20 lines and a delta of -1 the
    // step is 0.05, before the sensitivity. The minus sign makes a negative delta advance towards
    // the end of the text.
    const float step = eventData->scrollDelta().y * (-1.0f / static_cast<float>(info->lineCount));
    m_scrollPosition = std::clamp(m_scrollPosition + m_scrollSensitivity * step, 0.0f, 1.0f);
    UpdateTextPositionFromScroll(m_scrollPosition);
    // Scrolling by wheel ends the focused state: isFocused() turns false, and GenerateCaret no
    // longer moves the label back to the caret unless a scroll is forced.
    m_allowInput = false;
    if (m_verticalScrollbar != nullptr)
    {
        m_isUpdatingScrollbarValues = true;
        m_verticalScrollbar->set_value(m_scrollPosition);
        m_isUpdatingScrollbarValues = false;
    }
}

void RichInputField::ScrollByPage(bool up)
{
    if (m_textViewport == nullptr)
        return;
    const float pageHeight = ViewportHeight();
    const NuvroEngine::Rect viewport = m_textViewport->rect();
    const NuvroEngine::Bounds bounds = m_textComponent->textBounds();
    const float viewportY = m_textViewport->position().y;
    const float textY = m_textComponent->transform()->position().y;
    const float edge = viewportY + (up ? viewport.yMax() : viewport.yMin());
    const float textEdge = textY + (up ? bounds.max().y : bounds.min().y);
    // Going down, the text moves by a page or by what remains below the viewport, whichever is
    // less. With a page of 200, 500 hidden below moves it by 200 and 120 hidden below moves it by
    // 120.
    const float offset = edge > pageHeight + textEdge ? pageHeight : edge - textEdge;
    MoveText(0.0f, offset);
    m_scrollbarUpdateNeeded = true;
}

// Leaves room for the caret as GenerateCaret draws it, its width plus 1, besides a fixed 16. A
// label 100 wide with caret width 1 gives 118.
float RichInputField::preferredWidth()
{
    if (m_textComponent == nullptr)
        return 0.0f;
    return m_textComponent->preferredWidth() + 16.0f + static_cast<float>(m_caretWidth) + 1.0f;
}

float RichInputField::preferredHeight()
{
    if (m_textComponent == nullptr)
        return 0.0f;
    return m_textComponent->preferredHeight() + 16.0f;
}
} // namespace RichText
