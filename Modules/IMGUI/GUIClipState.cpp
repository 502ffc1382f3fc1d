/*
 * Keeps the nested GUI clips and the GUI matrix, and turns them into what drawing and input need.
 * BeginOnGUI saves the event's absolute mouse position, and each later push, pop or matrix change
 * ends in Apply, which derives the visible rect, local mouse and delta afresh from that saved
 * state. On a repaint Apply also loads the device projection and pixel grid, before it hands the
 * visible rect to the clip shaders. EndOnGUI gives the event its absolute values back, so the two
 * calls must bracket the others.
 */
#include "Modules/IMGUI/GUIClipState.h"

#include <algorithm>
#include <cmath>

#include "Modules/IMGUI/GUIClipMaterials.h"
#include "Modules/IMGUI/GUITextureDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/InputEvent.h"

namespace
{
// A visible rect or bound no wider or higher than this counts as empty in Apply.
constexpr float kGUIClipMinimumExtent = 0.00001f;
constexpr float kGUIClipMinimumW = 0.0000001f;

// The empty stack's entry: the outer bound, its local origin at the absolute origin.
constexpr GUIClipEntry kGUIClipDefaultEntry{kGUIClipOuterBound, kGUIClipOuterBound, Vector2f(10000.0f, 10000.0f), Vector2f(0.0f, 0.0f),
                                            Vector2f(0.0f, 0.0f)};

// Treats the point as (x, y, 0, 1) and returns the result undivided, so the caller decides what to
// do with w.
Vector4f TransformHomogeneous(const Matrix4x4f& m, float x, float y)
{
    return Vector4f(m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3), m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3),
                    m.Get(2, 0) * x + m.Get(2, 1) * y + m.Get(2, 3), m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 3));
}

// The point through the matrix with the perspective divide; the origin when w vanishes.
Vector2f TransformPointDivided(const Matrix4x4f& m, const Vector2f& p)
{
    const Vector4f r = TransformHomogeneous(m, p.x, p.y);
    if (std::fabs(r.w) <= kGUIClipMinimumW)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(r.x / r.w, r.y / r.w);
}

// The right and bottom edges are outside, so two clips that share an edge never both hold the
// mouse: a rect from 0 to 10 contains 0 but not 10.
bool ContainsHalfOpen(const Rectf& rect, const Vector2f& p)
{
    return p.x >= rect.x && p.x < rect.x + rect.width && p.y >= rect.y && p.y < rect.y + rect.height;
}

// Left and top are the larger of the two, right and bottom the smaller; false when empty.
bool Overlap(const Rectf& a, const Rectf& b, Rectf& result)
{
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    result = Rectf(left, top, right - left, bottom - top);
    return right > left && bottom > top;
}
} // namespace

GUIClipState::GUIClipState()
    : m_Stack(kMemEditorGui), m_Matrix(Matrix4x4f::IdentityTag()), m_InverseMatrix(Matrix4x4f::IdentityTag()),
      m_AppliedMatrix(Matrix4x4f::IdentityTag()), m_InverseAppliedMatrix(Matrix4x4f::IdentityTag()), m_AbsoluteMousePosition(0.0f, 0.0f),
      m_AbsoluteLastMousePosition(0.0f, 0.0f), m_VisibleRect(kGUIClipOuterBound)
{
}

// The reference may point into the stack, so it must not be kept across a push or pop.
const GUIClipEntry& GUIClipState::GetTopEntry() const
{
    return m_Stack.empty() ? kGUIClipDefaultEntry : m_Stack.back();
}

// Works on edges in absolute coordinates, cuts them to the parent's visible part and pushes the
// result. The first clip has no parent, so its rect is taken as absolute and is not cut.
void GUIClipState::Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset, bool resetOffset)
{
    float x = rect.x, y = rect.y;
    float right = rect.x + rect.width, bottom = rect.y + rect.height;
    Vector2f scroll = scrollOffset;
    Vector2f parentGlobalScroll(0.0f, 0.0f), parentRender(0.0f, 0.0f);
    if (!m_Stack.empty())
    {
        const GUIClipEntry& parent = m_Stack.back();
        const Rectf& p = parent.screenRect;
        // For a parent at (10, 20) scrolled by (-5, -5) the origin is (5, 15). A child at x = -20
        // with width 100 then runs from -15 to 85.
        const Vector2f origin = Vector2f(p.x, p.y) + parent.scrollOffset;
        x += origin.x, right += origin.x;
        y += origin.y, bottom += origin.y;
        // The part cut off on the left or top moves into the scroll offset, so that the
        // clip's local origin stays where the caller put it.
        if (x < p.x)
        {
            // The scroll must change before x is overwritten. With x = -15 and a parent edge of 10
            // it takes -25, and 10 - 25 is still the -15 the caller asked for.
            scroll.x += x - p.x;
            x = p.x;
        }
        if (y < p.y)
        {
            scroll.y += y - p.y;
            y = p.y;
        }
        // The outer max keeps a child that lies wholly outside at zero size, not negative: from
        // 250 to 260 in a parent ending at 200, right becomes 200 and then 250. It relies on x and
        // y being cut already.
        right = std::max(std::min(right, p.x + p.width), x);
        bottom = std::max(std::min(bottom, p.y + p.height), y);
        parentGlobalScroll = parent.globalScrollOffset;
        parentRender = parent.renderOffset;
    }

    GUIClipEntry entry;
    entry.physicalRect = rect;
    const float width = right - x, height = bottom - y;
    if (!resetOffset)
    {
        entry.screenRect = Rectf(x, y, width, height);
        entry.scrollOffset = scroll;
        entry.globalScrollOffset = parentGlobalScroll + scroll;
        entry.renderOffset = parentRender + renderOffset;
    }
    else
    {
        // Undoes the scale on the matrix diagonal, so 2 gives about 0.5. The small addend keeps a
        // scale of exactly 0 from dividing by zero.
        const float kx = 1.0f / (m_Matrix.Get(0, 0) + 0.000001f);
        const float ky = 1.0f / (m_Matrix.Get(1, 1) + 0.000001f);
        // Shrinks the rect about its own centre: x = 0 and width 100 at kx = 0.5 become x = 25 and
        // width 50.
        entry.screenRect = Rectf(x + width * (1.0f - kx) * 0.5f, y + height * (1.0f - ky) * 0.5f, width * kx, height * ky);
        // The scroll here comes from the matrix translation alone, 10 * 0.5 = 5 for a translation
        // of 10. The scroll built up above is not used in this branch.
        entry.scrollOffset = Vector2f(m_Matrix.Get(0, 3) * kx, m_Matrix.Get(1, 3) * ky);
        entry.renderOffset = renderOffset + entry.scrollOffset + Vector2f(entry.screenRect.x, entry.screenRect.y);
        entry.globalScrollOffset = parentGlobalScroll + entry.scrollOffset;
    }
    m_Stack.push_back(entry);
    Apply(event);
}

void GUIClipState::Pop(InputEvent& event)
{
    if (m_Stack.empty())
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.pop_back();
    Apply(event);
}

void GUIClipState::SetUserMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    // Inverts into a local, so that a failure leaves both the matrix and its stored inverse as
    // they were.
    if (!Matrix4x4f::InvertGeneral(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    Apply(event);
}

Vector2f GUIClipState::ToLocal(const Vector2f& absolute) const
{
    // The matrix is undone first, because screenRect and scrollOffset are measured in the space
    // before it. With a clip origin of (-15, 22) and an identity matrix, (35, 47) becomes (50,
    // 25).
    Vector2f local = TransformPointDivided(m_InverseMatrix, absolute);
    if (!m_Stack.empty())
    {
        const GUIClipEntry& top = m_Stack.back();
        local = local - (Vector2f(top.screenRect.x, top.screenRect.y) + top.scrollOffset);
    }
    return local;
}

// Reads the saved absolute mouse positions and never the event's own, which it overwrites. It can
// therefore run after every change without applying a transform twice.
void GUIClipState::Apply(InputEvent& event)
{
    m_AppliedMatrix = m_Matrix;
    if (!Matrix4x4f::InvertGeneral(m_AppliedMatrix, m_InverseAppliedMatrix))
        m_InverseAppliedMatrix = Matrix4x4f::identity;
    const Matrix4x4f& a = m_AppliedMatrix;
    // The mean length of the matrix's x and y columns, so scales of 2 and 4 give 3 and a plain
    // rotation leaves the value at 1.
    m_GUIScale = (std::sqrt(a.Get(0, 0) * a.Get(0, 0) + a.Get(1, 0) * a.Get(1, 0) + a.Get(2, 0) * a.Get(2, 0)) +
                  std::sqrt(a.Get(0, 1) * a.Get(0, 1) + a.Get(1, 1) * a.Get(1, 1) + a.Get(2, 1) * a.Get(2, 1))) *
                 0.5f;

    // The outer bound as the user matrix sees it: its corners mapped back, no divide.
    const Rectf& outer = kGUIClipOuterBound;
    const float cornersX[4] = {outer.x, outer.x + outer.width, outer.x, outer.x + outer.width};
    const float cornersY[4] = {outer.y, outer.y, outer.y + outer.height, outer.y + outer.height};
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const Vector4f c = TransformHomogeneous(m_InverseAppliedMatrix, cornersX[i], cornersY[i]);
        // The first corner seeds the limits. Starting from 0 would stretch a bound that does not
        // contain 0.
        minX = i == 0 ? c.x : std::min(minX, c.x);
        maxX = i == 0 ? c.x : std::max(maxX, c.x);
        minY = i == 0 ? c.y : std::min(minY, c.y);
        maxY = i == 0 ? c.y : std::max(maxY, c.y);
    }
    const Rectf bound(minX, minY, maxX - minX, maxY - minY);
    if (m_Stack.empty())
        m_VisibleRect = bound;
    else
    {
        const GUIClipEntry& top = m_Stack.back();
        // In local coordinates the visible part starts at minus the scroll offset: a clip whose
        // left 25 points are cut off shows from x = 25.
        const Rectf visible(-top.scrollOffset.x, -top.scrollOffset.y, top.screenRect.width, top.screenRect.height);
        if (visible.width > kGUIClipMinimumExtent && bound.width > kGUIClipMinimumExtent && bound.height > kGUIClipMinimumExtent &&
            visible.height > kGUIClipMinimumExtent)
        {
            const Rectf movedBound(bound.x - (top.screenRect.x + top.scrollOffset.x), bound.y - (top.screenRect.y + top.scrollOffset.y), bound.width,
                                   bound.height);
            Overlap(visible, movedBound, m_VisibleRect);
        }
        else
            m_VisibleRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }

    event.mousePosition = ToLocal(m_AbsoluteMousePosition);
    // Only the matrix is undone here, since screenRect is not relative to the clip's local origin.
    const Vector2f mapped = TransformPointDivided(m_InverseAppliedMatrix, m_AbsoluteMousePosition);
    if (!m_Stack.empty())
        m_MouseInside = ContainsHalfOpen(m_Stack.back().screenRect, mapped);
    else
    {
        Rectf cut;
        m_MouseInside = ContainsHalfOpen(Overlap(m_VisibleRect, kGUIClipOuterBound, cut) ? cut : m_VisibleRect, mapped);
    }
    // A wheel event's delta is the scroll amount, not a movement.
    if (event.type != kGUIScrollWheel)
        event.delta = ToLocal(m_AbsoluteMousePosition) - ToLocal(m_AbsoluteLastMousePosition);

    // The projection comes before SetGUIClipRect, which snaps the rect on the pixel grid loaded
    // here.
    if (event.type == kGUIRepaint)
        LoadRepaintProjection(event);
    SetGUIClipRect(m_VisibleRect);
}

void GUIClipState::LoadRepaintProjection(const InputEvent& event)
{
    float width = 0.0f, height = 0.0f;
    // An active render texture sets the size, otherwise the event's display does. With neither,
    // the size stays 0.
    if (RenderTexture* target = RenderTexture::GetActive(0))
    {
        width = float(target->GetDataWidth());
        height = float(target->GetDataHeight());
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        const Rectf display = screen->GetDisplayRect(event.displayIndex);
        width = display.width;
        height = display.height;
    }
    SetGUIPixelGridSize(width, height);
    // The grid has its size by now, but a target without area loads no projection, since the scale
    // below divides by both sides.
    if (!(width > 0.0f && height > 0.0f))
        return;

    const GUIClipEntry& top = GetTopEntry();
    const Rectf& clip = top.screenRect;
    // The clip's share of the target. The ortho range below spans just the clip, so scaling by the
    // same share keeps one point at one pixel. A clip of 50 at (10, 20) on a 100 x 100 target
    // gives scale 0.5 and placement (5, 10); local (5, 5) goes to (7.5, 12.5) of 50, which is
    // pixel (15, 25).
    const Vector3f scale(std::max(clip.width, 0.0f) / width, std::max(clip.height, 0.0f) / height, 1.0f);
    const Vector2f anchor = TransformPointDivided(m_AppliedMatrix, Vector2f(clip.x - top.renderOffset.x, clip.y - top.renderOffset.y));
    Matrix4x4f placement;
    placement.SetTRS(Vector3f(scale.x * anchor.x, scale.y * anchor.y, 0.0f), Quaternionf::identity(), scale);

    GfxDevice& device = GetGfxDevice();
    device.SetViewport(RectInt{0, 0, int(width), int(height)});
    const Vector2f origin = TransformPointDivided(m_AppliedMatrix, Vector2f(-top.scrollOffset.x, -top.scrollOffset.y));
    const float left = scale.x * origin.x;
    const float topEdge = scale.y * origin.y;
    // Dividing narrows the range, so at 2 pixels per point the same drawing covers twice the
    // pixels.
    const float right = left + clip.width / m_PixelsPerPoint;
    const float bottom = topEdge + clip.height / m_PixelsPerPoint;
    Matrix4x4f ortho;
    ortho.SetOrtho(left, right, bottom, topEdge, -1.0f, 100.0f);
    Matrix4x4f placed, projection;
    MultiplyMatrices4x4(ortho, placement, placed);
    // A point meets the user matrix first, then the placement, then the ortho range.
    MultiplyMatrices4x4(placed, m_AppliedMatrix, projection);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    Matrix4x4f inverse;
    if (!Matrix4x4f::InvertGeneral(projection, inverse))
        inverse = Matrix4x4f::identity;
    SetGUIPixelGridMatrices(projection, inverse);
}

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    // Both positions are saved before Apply rewrites the event. A mouse at (40, 40) with delta (4,
    // 6) was last at (36, 34).
    m_AbsoluteMousePosition = event.mousePosition;
    m_AbsoluteLastMousePosition = event.mousePosition - event.delta;
    m_Matrix = m_InverseMatrix = m_AppliedMatrix = m_InverseAppliedMatrix = Matrix4x4f::identity;
    m_Stack.clear();
    Apply(event);
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    // Ignored and used events may end with clips still pushed. Those entries stay until the next
    // BeginOnGUI clears the stack.
    if (event.type != kGUIIgnore && event.type != kGUIUsed && !m_Stack.empty())
    {
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced.");
        m_Stack.clear_dealloc();
    }
    m_GUIScale = 1.0f;
    event.mousePosition = m_AbsoluteMousePosition;
    event.delta = m_AbsoluteMousePosition - m_AbsoluteLastMousePosition;
    // A zero size switches pixel snapping off until the next repaint.
    SetGUIPixelGridSize(0.0f, 0.0f);
}
