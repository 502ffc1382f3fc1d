// The input field's drawing: the label's window of the text around the caret, the line
// helpers over laid-out text, the caret object with the caret or selection mesh, the
// blinking, placing the caret from the pointer with drag selection, enabling and
// disabling, and the field's layout sizes.

#include <algorithm>
#include <cmath>
#include <string>

#include "ScriptApi/CoreModule/Display.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Plane.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/UI/Controls/InputField.h"
#include "ScriptApi/UI/EventSystem/BaseInputModule.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UI/EventSystem/MultiDisplayPointer.h"
#include "ScriptApi/UI/LayoutElement.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
// The caret object is never saved, shown in the hierarchy or edited (52).
constexpr int32_t kCaretHideFlags = 52;
constexpr const char* kCaretNameSuffix = " Input Caret";
// Seconds between two steps of MouseDragOutsideRect: a held drag moves by 20 characters a second
// in a single-line field and by 10 lines a second in a multi-line one.
constexpr float kSingleLineDragInterval = 0.05f;
constexpr float kMultiLineDragInterval = 0.1f;

// A null text reads as empty. The view points into the string's own storage, so the string must be
// kept alive for as long as the view is used.
std::u16string_view DrawnView(const Ref<System::String>& text)
{
    return text.Get() != nullptr ? text->View() : std::u16string_view();
}

// The line's bottom; the last line reaches down by its leading as well.
float LineBottom(NuvroEngine::TextGenerator::List<UILineInfo>& lines, int32_t line)
{
    const UILineInfo& info = lines[line];
    float bottom = info.top - static_cast<float>(info.height);
    if (line == lines.Count() - 1)
        bottom += info.leading;
    return bottom;
}
} // namespace

// Laid out over the whole shown text, while the label's own generator knows only the window. An
// index from this one counts from the start of the text; one from the label's needs m_DrawStart
// added.
Ref<NuvroEngine::TextGenerator> InputField::cachedInputTextGenerator()
{
    if (m_InputTextCache == nullptr)
        m_InputTextCache = ScriptRuntime::New<NuvroEngine::TextGenerator>();
    return m_InputTextCache;
}

void InputField::set_caretColor(NuvroEngine::Color value)
{
    m_CaretColor = value;
    MarkGeometryAsDirty();
}

void InputField::set_customCaretColor(bool value)
{
    if (m_CustomCaretColor == value)
        return;
    m_CustomCaretColor = value;
    MarkGeometryAsDirty();
}

void InputField::set_selectionColor(NuvroEngine::Color value)
{
    m_SelectionColor = value;
    MarkGeometryAsDirty();
}

// A blink coroutine that is already running reads the rate anew each frame, so a focused field
// needs only SetCaretActive: it starts a coroutine where none runs, or shows a steady caret for a
// rate of 0 or less.
void InputField::set_caretBlinkRate(float value)
{
    if (m_CaretBlinkRate == value)
        return;
    m_CaretBlinkRate = value;
    if (m_AllowInput)
        SetCaretActive();
}

void InputField::set_caretWidth(int32_t value)
{
    if (m_CaretWidth == value)
        return;
    m_CaretWidth = value;
    MarkGeometryAsDirty();
}

void InputField::UpdateLabel()
{
    // m_PreventFontCallback guards against re-entry: this method is also registered on the label
    // as a dirty-vertices callback, so a change it makes to the label could otherwise call it
    // again without end.
    if (m_TextComponent == nullptr || m_TextComponent->font() == nullptr || m_PreventFontCallback)
        return;
    m_PreventFontCallback = true;

    std::u16string fullText(DrawnView(m_Text));
    const Ref<System::String> compositionText = compositionString();
    const std::u16string_view composition = DrawnView(compositionText);
    // The composition goes in at the stored anchor, which does not count it. With "abcd", the
    // anchor at 2 and "xy" being composed, the label shows "abxycd", and caretPositionInternal
    // gives 4, just after the composition.
    if (!composition.empty())
        fullText.insert(std::min(static_cast<size_t>(std::max(m_CaretPosition, 0)), fullText.size()), composition);
    // The mask has one character for each character of the text, so positions and the window's
    // bounds mean the same in both strings.
    std::u16string processed = m_InputType == InputType::Password ? std::u16string(fullText.size(), m_AsteriskChar) : fullText;

    // Composed characters count as text here, so the placeholder goes as soon as a composition
    // starts, before anything is stored in m_Text.
    if (m_Placeholder != nullptr)
        m_Placeholder->set_enabled(fullText.empty());
    // Without focus the window left by earlier scrolling is dropped, and the fitting below starts
    // again from the whole text.
    if (!m_AllowInput)
    {
        m_DrawStart = 0;
        m_DrawEnd = TextLength();
    }
    if (!fullText.empty())
    {
        const NuvroEngine::Rect rect = m_TextComponent->rectTransform()->rect();
        NuvroEngine::TextGenerationSettings settings = m_TextComponent->BuildGenerationSettings(NuvroEngine::Vector2{rect.width, rect.height});
        // The window is chosen from line positions and character widths that may lie outside the
        // label's rect, so the layout has to go on past its edges.
        settings.includeOutOfBounds = true;
        cachedInputTextGenerator()->PopulateAndLogErrors(System::String::NewUtf16(processed), settings, gameObject());
        // Must follow the populate call, as it reads the lines and characters laid out there. It
        // follows the selection's focus, not the anchor, so that the moving end of a growing
        // selection stays in view.
        SetDrawRangeToContainCaretPosition(caretSelectPositionInternal());
        // Both bounds are kept within the string and the end is never before the start, as substr
        // throws for a start past the end. A window of 3 to 7 on "hello world" leaves "lo w".
        const size_t start = std::min(static_cast<size_t>(std::max(m_DrawStart, 0)), processed.size());
        const size_t end = std::max(start, std::min(static_cast<size_t>(std::max(m_DrawEnd, 0)), processed.size()));
        processed = processed.substr(start, end - start);
        // Restarts the blink, so the caret stays solid just after an edit or a move.
        SetCaretVisible();
    }
    m_TextComponent->set_text(System::String::NewUtf16(processed));
    MarkGeometryAsDirty();
    m_PreventFontCallback = false;
}

int32_t InputField::DetermineCharacterLine(int32_t charPos, NuvroEngine::TextGenerator* generator)
{
    Ref<NuvroEngine::TextGenerator::List<UILineInfo>> lines = generator->lines();
    const int32_t count = generator->lineCount();
    for (int32_t i = 0; i < count - 1; ++i)
    {
        if ((*lines)[i + 1].firstCharIndex > charPos)
            return i;
    }
    return count - 1;
}

// Out-of-range lines are pulled to the nearest one, but at least one line must exist: with none
// the clamp's upper bound would fall below its lower one.
int32_t InputField::GetLineStartPosition(NuvroEngine::TextGenerator* generator, int32_t line)
{
    line = std::clamp(line, 0, generator->lineCount() - 1);
    return (*generator->lines())[line].firstCharIndex;
}

int32_t InputField::GetLineEndPosition(NuvroEngine::TextGenerator* generator, int32_t line)
{
    line = std::max(line, 0);
    if (line + 1 < generator->lineCount())
        return (*generator->lines())[line + 1].firstCharIndex - 1;
    return generator->characterCountVisible();
}

// Starts from the window of the previous call and moves it only as far as the caret requires, so
// the text does not jump while the caret moves inside it. Without laid-out lines the window is
// left as it is.
void InputField::SetDrawRangeToContainCaretPosition(int32_t caretPos)
{
    NuvroEngine::TextGenerator* generator = cachedInputTextGenerator().Get();
    if (generator->lineCount() <= 0)
        return;
    const NuvroEngine::Rect extents = generator->rectExtents();
    if (multiLine())
    {
        NuvroEngine::TextGenerator::List<UILineInfo>& lines = *generator->lines();
        const int32_t caretLine = DetermineCharacterLine(caretPos, generator);
        const float height = extents.height;
        if (caretPos > m_DrawEnd)
        {
            m_DrawEnd = GetLineEndPosition(generator, caretLine);
            const float bottom = LineBottom(lines, caretLine);
            int32_t startLine = caretLine;
            while (startLine > 0 && lines[startLine - 1].top - bottom <= height)
                --startLine;
            m_DrawStart = GetLineStartPosition(generator, startLine);
        }
        else
        {
            // A caret above the window makes its line the top one; otherwise the top line stays
            // and only the end is worked out again, as an edit may have changed the lines below.
            if (caretPos < m_DrawStart)
                m_DrawStart = GetLineStartPosition(generator, caretLine);
            int32_t startLine = DetermineCharacterLine(m_DrawStart, generator);
            int32_t endLine = startLine;
            const float top = lines[startLine].top;
            float bottom = LineBottom(lines, endLine);
            while (endLine < lines.Count() - 1)
            {
                // When the loop breaks, bottom belongs to the line that did not fit. The upward
                // search below then fails at once, as a line above the start is farther away
                // still; it moves only when the last line was reached.
                bottom = LineBottom(lines, endLine + 1);
                if (top - bottom > height)
                    break;
                ++endLine;
            }
            m_DrawEnd = GetLineEndPosition(generator, endLine);
            // When the text ends inside the window the window grows upward to stay full.
            while (startLine > 0 && lines[startLine - 1].top - bottom <= height)
                --startLine;
            m_DrawStart = GetLineStartPosition(generator, startLine);
        }
        return;
    }

    NuvroEngine::TextGenerator::List<UICharInfo>& characters = *generator->characters();
    const int32_t visible = generator->characterCountVisible();
    // The text may have become shorter since the window was last set, and the loops below index
    // the characters up to this end.
    if (m_DrawEnd > visible)
        m_DrawEnd = visible;
    float width = 0.0f;
    // Equality counts only for a scrolled window: deleting at its right end then pulls earlier
    // characters back into view. A window starting at 0 has nothing to its left to bring in.
    if (caretPos > m_DrawEnd || (caretPos == m_DrawEnd && m_DrawStart > 0))
    {
        // The window ends at the caret and is filled leftward. With characters 10 wide, a width of
        // 35 and the caret at 8, characters 7, 6 and 5 fit and 4 does not, so the start is 5.
        m_DrawEnd = caretPos;
        for (m_DrawStart = m_DrawEnd - 1; m_DrawStart >= 0; --m_DrawStart)
        {
            if (width + characters[m_DrawStart].width > extents.width)
                break;
            width += characters[m_DrawStart].width;
        }
        // The loop stops on the character that did not fit, or at -1 when all of them did, so one
        // step forward gives the first character shown.
        ++m_DrawStart;
    }
    else
    {
        if (caretPos < m_DrawStart)
            m_DrawStart = caretPos;
        // The end is dropped and grown again from the start by the loop below, since widths may
        // have changed.
        m_DrawEnd = m_DrawStart;
    }
    // Fills the room still left to the right. After a leftward fill, width already holds the
    // characters before the caret, so both parts share one limit.
    while (m_DrawEnd < visible)
    {
        width += characters[m_DrawEnd].width;
        if (width > extents.width)
            break;
        ++m_DrawEnd;
    }
}

// The result may lie outside the lines: -1 above the first and the line count below the last.
// GetCharacterIndexFromPosition turns these into the start and the end of the text.
int32_t InputField::GetUnclampedCharacterLineFromPosition(NuvroEngine::Vector2 pos, NuvroEngine::TextGenerator* generator)
{
    if (!multiLine())
        return 0;
    // The point is in the label's local units and the line positions in the generator's pixels.
    const float y = pos.y * m_TextComponent->pixelsPerUnit();
    NuvroEngine::TextGenerator::List<UILineInfo>& lines = *generator->lines();
    float lastBottom = 0.0f;
    for (int32_t i = 0; i < lines.Count(); ++i)
    {
        const float top = lines[i].top;
        const float bottom = top - static_cast<float>(lines[i].height);
        if (y > top)
        {
            const float gap = top - lastBottom;
            return y > top - 0.5f * gap ? i - 1 : i;
        }
        if (y > bottom)
            return i;
        lastBottom = bottom;
    }
    return lines.Count();
}

NuvroEngine::Vector2 InputField::ScreenToLocal(NuvroEngine::Vector2 screen)
{
    NuvroEngine::Canvas* canvas = m_TextComponent == nullptr ? nullptr : m_TextComponent->canvas();
    if (canvas == nullptr)
        return screen;
    Ref<NuvroEngine::Transform> text = m_TextComponent->transform();
    if (canvas->renderMode() == NuvroEngine::RenderMode::ScreenSpaceOverlay)
    {
        const NuvroEngine::Vector3 local = text->InverseTransformPoint(NuvroEngine::Vector3{screen.x, screen.y, 0.0f});
        return NuvroEngine::Vector2{local.x, local.y};
    }
    Ref<NuvroEngine::Camera> camera = canvas->worldCamera();
    if (camera == nullptr)
        return NuvroEngine::Vector2{0.0f, 0.0f};
    const NuvroEngine::Ray ray = camera->ScreenPointToRay(NuvroEngine::Vector3{screen.x, screen.y, 0.0f});
    // The plane goes through the text's position and faces along its forward axis; the point where
    // the ray meets it is brought into local space and its depth dropped.
    const NuvroEngine::Plane plane = NuvroEngine::Plane::New(text->forward(), text->position());
    float enter = 0.0f;
    if (!plane.Raycast(ray, &enter))
        return NuvroEngine::Vector2{0.0f, 0.0f};
    const NuvroEngine::Vector3 local = text->InverseTransformPoint(ray.GetPoint(enter));
    return NuvroEngine::Vector2{local.x, local.y};
}

// Works on the label's generator, so the index counts from the window's start; the callers here
// add m_DrawStart to get a position in the whole text.
int32_t InputField::GetCharacterIndexFromPosition(NuvroEngine::Vector2 pos)
{
    NuvroEngine::TextGenerator* generator = m_TextComponent->textGenerator().Get();
    if (generator->lineCount() == 0)
        return 0;
    const int32_t line = GetUnclampedCharacterLineFromPosition(pos, generator);
    if (line < 0)
        return 0;
    if (line >= generator->lineCount())
        return generator->characterCountVisible();
    const int32_t start = (*generator->lines())[line].firstCharIndex;
    const int32_t end = GetLineEndPosition(generator, line);
    const float pixelsPerUnit = m_TextComponent->pixelsPerUnit();
    NuvroEngine::TextGenerator::List<UICharInfo>& characters = *generator->characters();
    for (int32_t i = start; i < end && i < generator->characterCountVisible(); ++i)
    {
        const float x = characters[i].position.x / pixelsPerUnit;
        const float width = characters[i].width / pixelsPerUnit;
        // True left of the character's middle, so the caret goes to the nearer side. For a
        // character at 10 with a width of 8 the middle is 14: 13 gives the position before it, 15
        // goes on to the next.
        if (pos.x - x < x + width - pos.x)
            return i;
    }
    // Right of everything on the line. On a line with a successor this is the index of its last
    // character, so the caret stays on that line instead of moving to the start of the next.
    return end;
}

// Only queues the field. The mesh is made later in Rebuild, so several changes before it cost a
// single rebuild.
void InputField::MarkGeometryAsDirty()
{
    CanvasUpdateRegistry::RegisterForGraphicRebuild(this);
}

void InputField::Rebuild(CanvasUpdate update)
{
    // The caret is built in the last stage before rendering, when layout has given the label its
    // final rect.
    if (update != CanvasUpdate::LatePreRender)
        return;
    if (!shouldHideMobileInput())
        return;
    // The caret object is made once, when a label is first available, and is kept when the field
    // is disabled.
    if (m_CachedInputRenderer == nullptr && m_TextComponent != nullptr)
    {
        auto caret = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(gameObject()->name()->ToUtf8() + kCaretNameSuffix));
        caret->set_hideFlags(kCaretHideFlags);
        Ref<NuvroEngine::RectTransform> caretRect = caret->AddComponent<NuvroEngine::RectTransform>();
        caret->transform()->SetParent(m_TextComponent->transform()->parent());
        // Siblings draw in order, so as the first one the caret and the selection lie behind the
        // label's text.
        caret->transform()->SetAsFirstSibling();
        caret->set_layer(gameObject()->layer());
        // When AddComponent gives nothing, the RectTransform the object already has is used.
        m_CaretRectTrans = caretRect != nullptr ? caretRect : caret->GetComponent<NuvroEngine::RectTransform>();
        m_CachedInputRenderer = caret->AddComponent<NuvroEngine::CanvasRenderer>();
        // Has to come after the renderer is stored, as UpdateCaretMaterial returns at once without
        // one.
        UpdateCaretMaterial();
        // Keeps a layout group on the shared parent from giving the caret object a place of its
        // own.
        caret->AddComponent<LayoutElement>()->set_ignoreLayout(true);
        AssignPositioningIfNeeded();
    }
    if (m_CachedInputRenderer == nullptr)
        return;
    // OnDisable destroys the mesh, so the first rebuild after enabling makes a new one.
    if (m_Mesh == nullptr)
        m_Mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
    OnFillVBO(m_Mesh);
    m_CachedInputRenderer->SetMesh(m_Mesh.Get());
}

void InputField::UpdateCaretMaterial()
{
    if (m_TextComponent == nullptr || m_CachedInputRenderer == nullptr)
        return;
    // The material passes through the label's own ModifyMaterial, so the caret gets the same
    // changes as the text. With the plain white texture the vertex colours show as they are.
    Ref<NuvroEngine::Material> material = m_TextComponent->ModifyMaterial(m_TextComponent->defaultMaterial().Get());
    m_CachedInputRenderer->SetMaterial(material.Get(), NuvroEngine::Texture2D::whiteTexture().Get());
}

// The caret object has the same parent as the label, so the local values can be copied as they
// are. With the same rect and pivot, positions from the label's generator fit the caret's mesh
// unchanged. Nothing is written when all of them already agree.
void InputField::AssignPositioningIfNeeded()
{
    if (m_TextComponent == nullptr || m_CaretRectTrans == nullptr)
        return;
    NuvroEngine::RectTransform* text = m_TextComponent->rectTransform();
    NuvroEngine::RectTransform* caret = m_CaretRectTrans.Get();
    const bool differs = caret->localPosition() != text->localPosition() || !caret->localRotation().Equals(text->localRotation()) ||
                         caret->localScale() != text->localScale() || caret->anchorMin() != text->anchorMin() || caret->anchorMax() != text->anchorMax() ||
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

void InputField::OnFillVBO(Ref<NuvroEngine::Mesh> vbo)
{
    Ref<VertexHelper> helper = ScriptRuntime::New<VertexHelper>();
    // Released on every way out, also when a step below throws.
    struct Release
    {
        VertexHelper* helper;
        ~Release() { helper->Dispose(); }
    } release{helper.Get()};
    // Without focus the helper stays empty, and filling the mesh from it removes the earlier caret
    // or selection.
    if (isFocused())
    {
        // The shift that pixel adjustment gives the label's origin; adding it to the vertices
        // keeps them in line with the text.
        const NuvroEngine::Vector2 roundingOffset = m_TextComponent->PixelAdjustPoint(NuvroEngine::Vector2{0, 0});
        if (!HasSelection())
            GenerateCaret(helper.Get(), roundingOffset);
        else
            GenerateHighlight(helper.Get(), roundingOffset);
    }
    helper->FillMesh(vbo.Get());
}

void InputField::CreateCursorVerts()
{
    m_CursorVerts = ScriptRuntime::NewArray<UIVertex>(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        (*m_CursorVerts)[i] = UIVertex::defaultVertex();
        (*m_CursorVerts)[i].uv0 = NuvroEngine::Vector2{0, 0};
    }
}

void InputField::GenerateCaret(VertexHelper* vbo, NuvroEngine::Vector2 roundingOffset)
{
    if (!m_CaretVisible)
        return;
    // The four vertices are made once and used again; later calls change only their colour and
    // position.
    if (m_CursorVerts == nullptr)
        CreateCursorVerts();
    // From a position in the whole text to one in the window: a caret at 8 with the window
    // starting at 5 is the label's character 3.
    const int32_t adjustedPos = std::max(0, caretPositionInternal() - m_DrawStart);
    NuvroEngine::TextGenerator* generator = m_TextComponent->textGenerator().Get();
    if (generator == nullptr || generator->lineCount() == 0)
        return;
    const float pixelsPerUnit = m_TextComponent->pixelsPerUnit();
    float x = adjustedPos < generator->characterCount() ? (*generator->characters())[adjustedPos].position.x : 0.0f;
    x /= pixelsPerUnit;
    const float right = m_TextComponent->rectTransform()->rect().xMax();
    // A caret after trailing characters that run past the rect is held at the label's right edge.
    if (x > right)
        x = right;
    const int32_t line = DetermineCharacterLine(adjustedPos, generator);
    const UILineInfo& info = (*generator->lines())[line];
    const float top = info.top / pixelsPerUnit;
    const float height = static_cast<float>(info.height) / pixelsPerUnit;
    const NuvroEngine::Color32 color = NuvroEngine::Color32::op_Implicit(caretColor());
    const float width = static_cast<float>(m_CaretWidth);
    const NuvroEngine::Vector3 corners[4] = {{x, top - height, 0}, {x + width, top - height, 0}, {x + width, top, 0}, {x, top, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex& vertex = (*m_CursorVerts)[i];
        vertex.color = color;
        vertex.position = corners[i];
        if (roundingOffset.x != 0 || roundingOffset.y != 0)
        {
            vertex.position.x += roundingOffset.x;
            vertex.position.y += roundingOffset.y;
        }
    }
    vbo->AddQuad(m_CursorVerts);

    float screenHeight = static_cast<float>(NuvroEngine::Screen::height());
    NuvroEngine::Canvas* canvas = m_TextComponent->canvas();
    if (canvas != nullptr)
    {
        // A canvas on a further display is measured by that display's rendering height; display 0,
        // or an index outside the list, keeps the main screen's.
        const int32_t display = canvas->targetDisplay();
        Ref<ScriptRuntime::Array<Ref<NuvroEngine::Display>>> displays = NuvroEngine::Display::displays();
        if (display > 0 && displays != nullptr && display < displays->Length())
            screenHeight = static_cast<float>((*displays)[display]->renderingHeight());
    }
    if (Ref<BaseInput> source = input(); source != nullptr)
        source->set_compositionCursorPos(NuvroEngine::Vector2{x, screenHeight - top});
}

void InputField::GenerateHighlight(VertexHelper* vbo, NuvroEngine::Vector2 roundingOffset)
{
    int32_t start = std::max(0, caretPositionInternal() - m_DrawStart);
    int32_t end = std::max(0, caretSelectPositionInternal() - m_DrawStart);
    if (start > end)
        std::swap(start, end);
    // From here on end is the last selected character itself. With the anchor at 7, the focus at 3
    // and the window starting at 2, the ends become 5 and 1, are swapped, and characters 1 to 4
    // are highlighted.
    end -= 1;
    NuvroEngine::TextGenerator* generator = m_TextComponent->textGenerator().Get();
    if (generator->lineCount() <= 0)
        return;
    const float pixelsPerUnit = m_TextComponent->pixelsPerUnit();
    const NuvroEngine::Rect rect = m_TextComponent->rectTransform()->rect();
    NuvroEngine::TextGenerator::List<UICharInfo>& characters = *generator->characters();
    NuvroEngine::TextGenerator::List<UILineInfo>& lines = *generator->lines();
    int32_t line = DetermineCharacterLine(start, generator);
    int32_t lineEnd = GetLineEndPosition(generator, line);
    UIVertex vertex = UIVertex::defaultVertex();
    vertex.uv0 = NuvroEngine::Vector2{0, 0};
    vertex.color = NuvroEngine::Color32::op_Implicit(m_SelectionColor);
    // Emits one quad for each line touched, when the walk reaches the line's last character or the
    // selection's. With lines starting at 0 and 6 and characters 1 to 8 selected, the quads cover
    // 1 to 5 and 6 to 8.
    for (int32_t current = start; current <= end && current < generator->characterCount(); ++current)
    {
        if (current != lineEnd && current != end)
            continue;
        const UICharInfo& startCharacter = characters[start];
        const UICharInfo& endCharacter = characters[current];
        const float startX = startCharacter.position.x / pixelsPerUnit;
        const float startY = lines[line].top / pixelsPerUnit;
        float endX = (endCharacter.position.x + endCharacter.width) / pixelsPerUnit;
        const float endY = startY - static_cast<float>(lines[line].height) / pixelsPerUnit;
        // When the last character's right edge lies outside the rect on either side, the highlight
        // runs to the right edge.
        if (endX > rect.xMax() || endX < rect.xMin())
            endX = rect.xMax();
        // Triangles refer to vertices by index in the whole mesh, so each quad counts from the
        // vertices already added.
        const int32_t first = vbo->currentVertCount();
        const NuvroEngine::Vector2 corners[4] = {{startX, endY}, {endX, endY}, {endX, startY}, {startX, startY}};
        for (const NuvroEngine::Vector2& corner : corners)
        {
            vertex.position = NuvroEngine::Vector3{corner.x + roundingOffset.x, corner.y + roundingOffset.y, 0};
            vbo->AddVert(vertex);
        }
        vbo->AddTriangle(first, first + 1, first + 2);
        vbo->AddTriangle(first + 2, first + 3, first);
        start = current + 1;
        ++line;
        lineEnd = GetLineEndPosition(generator, line);
    }
}

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    // With the blink's start set to now, the elapsed time is 0, which falls in the visible half of
    // the period.
    m_BlinkStartTime = NuvroEngine::Time::unscaledTime();
    SetCaretActive();
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    if (m_CaretBlinkRate > 0.0f)
    {
        // The stored coroutine doubles as the running flag, so repeated calls never start a second
        // blink beside the first.
        if (m_BlinkCoroutine == nullptr)
            m_BlinkCoroutine = StartCoroutine(CaretBlink());
    }
    else
    {
        m_CaretVisible = true;
    }
}

ScriptRuntime::IEnumerator InputField::CaretBlink()
{
    m_CaretVisible = true;
    co_yield nullptr;
    while (isFocused() && m_CaretBlinkRate > 0.0f)
    {
        const float period = 1.0f / m_CaretBlinkRate;
        // Visible for the first half of each period. At a rate of 2 the period is 0.5 s: 0.3 s
        // after the start the caret is hidden, at 0.6 s it shows again. Unscaled time keeps it
        // blinking while the game's time scale is 0.
        const bool blinkState = std::fmod(NuvroEngine::Time::unscaledTime() - m_BlinkStartTime, period) < period * 0.5f;
        if (m_CaretVisible != blinkState)
        {
            m_CaretVisible = blinkState;
            // The highlight does not blink: only the caret's mesh is rebuilt.
            if (!HasSelection())
                MarkGeometryAsDirty();
        }
        co_yield nullptr;
    }
    // Cleared on the way out, so that SetCaretActive can start the blink again after focus or the
    // rate returns.
    m_BlinkCoroutine = nullptr;
}

// The common gate of the pointer handlers; past it the label is known to exist. While an on-screen
// keyboard is held and its own text line is not hidden, the pointer does not move the caret.
bool InputField::MayDrag(const Ref<PointerEventData>& eventData)
{
    return IsActive() && IsInteractionAllowed() && eventData->button() == PointerButton::Left && m_TextComponent != nullptr &&
           (m_Keyboard == nullptr || shouldHideMobileInput());
}

void InputField::OnBeginDrag(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    // Together with m_DragPositionOutOfBounds this keeps MouseDragOutsideRect going; OnEndDrag
    // clears it and the coroutine ends at its next turn.
    m_UpdateDrag = true;
}

void InputField::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    m_UpdateDrag = false;
}

void InputField::OnDrag(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    NuvroEngine::Vector2 position;
    if (!MultiDisplayPointer::TryGetDragPosition(*eventData, &position))
        return;
    NuvroEngine::RectTransform* textRect = m_TextComponent->rectTransform();
    NuvroEngine::Vector2 local{};
    NuvroEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(textRect, position, eventData->pressEventCamera().Get(), &local);
    // Only the focus moves. The anchor stays where it was, which makes the dragged range the
    // selection.
    SetCaretSelectPositionInternal(GetCharacterIndexFromPosition(local) + m_DrawStart);
    MarkGeometryAsDirty();
    m_DragPositionOutOfBounds = !NuvroEngine::RectTransformUtility::RectangleContainsScreenPoint(textRect, eventData->position(), eventData->pressEventCamera().Get());
    // The coroutine goes on scrolling while the pointer rests outside the text. Its handle keeps
    // later drag events from starting another.
    if (m_DragPositionOutOfBounds && m_DragCoroutine == nullptr)
        m_DragCoroutine = StartCoroutine(MouseDragOutsideRect(eventData));
    eventData->Use();
}

// Runs until the drag ends or OnDrag finds the pointer back inside the text. The position is read
// again on every pass, as it may change during the waits.
ScriptRuntime::IEnumerator InputField::MouseDragOutsideRect(Ref<PointerEventData> eventData)
{
    while (m_UpdateDrag && m_DragPositionOutOfBounds)
    {
        NuvroEngine::Vector2 position;
        if (!MultiDisplayPointer::TryGetDragPosition(*eventData, &position))
            break;
        NuvroEngine::RectTransform* textRect = m_TextComponent->rectTransform();
        NuvroEngine::Vector2 local{};
        NuvroEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(textRect, position, eventData->pressEventCamera().Get(), &local);
        const NuvroEngine::Rect rect = textRect->rect();
        if (multiLine())
        {
            // The moves are made with shift, so they extend the selection by one line, or below by
            // one character, for each pass.
            if (local.y > rect.yMax())
                MoveUp(true, true);
            else if (local.y < rect.yMin())
                MoveDown(true, true);
        }
        else
        {
            if (local.x < rect.xMin())
                MoveLeft(true, false);
            else if (local.x > rect.xMax())
                MoveRight(true, false);
        }
        // Moves the window to hold the new focus, which scrolls the text under a pointer that is
        // not moving.
        UpdateLabel();
        const float delay = multiLine() ? kMultiLineDragInterval : kSingleLineDragInterval;
        // One wait object serves all passes. Its time is set each time because the line type may
        // have changed.
        if (m_WaitForSecondsRealtime == nullptr)
            m_WaitForSecondsRealtime = ScriptRuntime::New<NuvroEngine::WaitForSecondsRealtime>(delay);
        else
            m_WaitForSecondsRealtime->set_waitTime(delay);
        co_yield m_WaitForSecondsRealtime;
    }
    m_DragCoroutine = nullptr;
}

void InputField::OnPointerDown(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    EventSystem::current()->SetSelectedGameObject(gameObject(), eventData);
    // Read before the base handler runs. The press that gives focus leaves the caret alone; only a
    // field that already had it places the caret.
    const bool hadFocusBefore = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    // Where an on-screen keyboard does the editing and is not up, the press only asks for focus
    // through OnSelect, and no caret is placed.
    if (!InPlaceEditing() && (m_Keyboard == nullptr || !m_Keyboard->active()))
    {
        OnSelect(eventData);
        return;
    }
    if (hadFocusBefore)
    {
        NuvroEngine::Vector2 local{};
        NuvroEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->rectTransform(), eventData->pointerPressRaycast().screenPosition,
                                                                            eventData->pressEventCamera().Get(), &local);
        const int32_t position = GetCharacterIndexFromPosition(local) + m_DrawStart;
        // Both ends go to the pressed position, which drops the old selection and leaves an anchor
        // for a drag that may follow.
        SetCaretSelectPositionInternal(position);
        SetCaretPositionInternal(position);
    }
    UpdateLabel();
    eventData->Use();
}

// Lets the field follow changes to the label: changed vertices refit the window and redraw the
// caret, a changed material is passed on to the caret's renderer. The label must be set.
void InputField::RegisterLabelCallbacks()
{
    Ref<InputField> self(this);
    m_TextComponent->RegisterDirtyVerticesCallback(Graphic::Callback(self, &InputField::MarkGeometryAsDirty));
    m_TextComponent->RegisterDirtyVerticesCallback(Graphic::Callback(self, &InputField::UpdateLabel));
    m_TextComponent->RegisterDirtyMaterialCallback(Graphic::Callback(self, &InputField::UpdateCaretMaterial));
}

// The callbacks are built anew here, so they are matched by target and method. This list must stay
// the same as the one in RegisterLabelCallbacks, or a disabled field would still be called.
void InputField::UnregisterLabelCallbacks()
{
    Ref<InputField> self(this);
    m_TextComponent->UnregisterDirtyVerticesCallback(Graphic::Callback(self, &InputField::MarkGeometryAsDirty));
    m_TextComponent->UnregisterDirtyVerticesCallback(Graphic::Callback(self, &InputField::UpdateLabel));
    m_TextComponent->UnregisterDirtyMaterialCallback(Graphic::Callback(self, &InputField::UpdateCaretMaterial));
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    if (m_Text.Get() == nullptr)
        m_Text = System::String::Empty();
    m_DrawStart = 0;
    m_DrawEnd = TextLength();
    // After an earlier disable the caret object still exists, and its renderer, cleared then,
    // needs its material again.
    if (m_CachedInputRenderer != nullptr)
        UpdateCaretMaterial();
    if (m_TextComponent != nullptr)
    {
        RegisterLabelCallbacks();
        UpdateLabel();
    }
}

void InputField::OnDisable()
{
    // A coroutine stopped from outside never reaches its own line that clears this, and a leftover
    // handle would keep SetCaretActive from starting the blink after the next enable.
    m_BlinkCoroutine = nullptr;
    DeactivateInputField();
    if (m_TextComponent != nullptr)
        UnregisterLabelCallbacks();
    // Comes after the deactivation, so that a rebuild queued by it is dropped too.
    CanvasUpdateRegistry::UnregisterForRebuild(this);
    if (m_CachedInputRenderer != nullptr)
        m_CachedInputRenderer->Clear();
    // The mesh belongs to the field and is destroyed with the disable; the reference is cleared so
    // that Rebuild makes another.
    if (m_Mesh != nullptr)
        NuvroEngine::Object::DestroyImmediate(m_Mesh.Get());
    m_Mesh = nullptr;
    Selectable::OnDisable();
}

// Measures the whole stored text, not the window in the label, without a width to wrap at. The
// generator's pixels are divided back into layout units: 200 pixels at 2 per unit give 100.
float InputField::preferredWidth()
{
    if (m_TextComponent == nullptr)
        return 0;
    NuvroEngine::TextGenerationSettings settings = m_TextComponent->BuildGenerationSettings(NuvroEngine::Vector2{0, 0});
    return m_TextComponent->layoutTextGenerator()->GetPreferredWidth(m_Text, settings) / m_TextComponent->pixelsPerUnit();
}

// The label's current width is passed on, so lines that wrap there add to the height; the width
// must therefore be settled before the height is asked for.
float InputField::preferredHeight()
{
    if (m_TextComponent == nullptr)
        return 0;
    const NuvroEngine::Rect rect = m_TextComponent->rectTransform()->rect();
    NuvroEngine::TextGenerationSettings settings = m_TextComponent->BuildGenerationSettings(NuvroEngine::Vector2{rect.width, 0});
    return m_TextComponent->layoutTextGenerator()->GetPreferredHeight(m_Text, settings) / m_TextComponent->pixelsPerUnit();
}
} // namespace NuvroEngine::UI
