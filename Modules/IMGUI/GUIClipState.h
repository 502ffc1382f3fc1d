#pragma once
// The clip stack of the immediate-mode GUI: the rectangles pushed by scroll views, groups
// and windows, the GUI matrix, and the current event's mouse position in the local
// coordinates of the innermost clip. On a repaint it loads the device projection that
// makes drawing in local coordinates land on the right pixels, and for every event the
// clip rect that clip shaders cut at.
//
// All rectangles are in GUI points, y growing downwards. A clip's local origin in
// absolute GUI coordinates is screenRect.xy + scrollOffset; screenRect is only the part
// of the clip its parents leave visible.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

struct InputEvent;

// Event types the clip stack and the GUI state tell apart.
enum GUIEventType : int64_t
{
    kGUIMouseDown = 0,
    kGUIMouseUp = 1,
    kGUIMouseMove = 2,
    kGUIMouseDrag = 3,
    kGUIKeyDown = 4,
    kGUIKeyUp = 5,
    kGUIScrollWheel = 6,
    kGUIRepaint = 7,
    kGUILayout = 8,
    kGUIDragUpdated = 9,
    kGUIDragPerform = 10,
    kGUIIgnore = 11,
    kGUIUsed = 12,
};

struct GUIClipEntry
{
    Rectf screenRect;
    Rectf physicalRect;
    Vector2f scrollOffset;
    Vector2f globalScrollOffset;
    Vector2f renderOffset;
};

// The area every clip lives in; the empty stack behaves as one clip of this size whose
// local origin is the absolute origin.
inline constexpr Rectf kGUIClipOuterBound{-10000.0f, -10000.0f, 40000.0f, 40000.0f};

class GUIClipState
{
public:
    GUIClipState();

    // Pushes a clip given in the parent's local coordinates. With resetOffset the clip
    // undoes the GUI matrix's scale and translation, so that its content is drawn unscaled.
    void Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset, bool resetOffset);
    // Logs "Invalid GUIClip stack popping" on an empty stack.
    void Pop(InputEvent& event);
    // A matrix without an inverse is logged and the previous one kept.
    void SetUserMatrix(InputEvent& event, const Matrix4x4f& matrix);
    // Bracket every delivery of an event to GUI code. Begin saves the event's absolute
    // mouse position and starts from an empty stack and identity matrices; End reports
    // and drops clips left pushed and gives the event its absolute mouse position back.
    void BeginOnGUI(InputEvent& event);
    void EndOnGUI(InputEvent& event);
    // Recomputes the visible rect, the local mouse position and delta, and on a repaint
    // the device projection; every event also sets the GUI clip rect.
    void Apply(InputEvent& event);

    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    float GetGUIScale() const { return m_GUIScale; }
    bool IsMouseInside() const { return m_MouseInside != 0; }
    const Matrix4x4f& GetUserMatrix() const { return m_Matrix; }
    const Matrix4x4f& GetInverseUserMatrix() const { return m_InverseMatrix; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    size_t GetCount() const { return m_Stack.size(); }
    const GUIClipEntry& GetTopEntry() const;
    // Drops every clip (GUI code that threw leaves its clips behind).
    void Clear() { m_Stack.clear(); }

    // The pixels per point the repaint projection divides by (the GUI state's).
    void SetPixelsPerPoint(float pixelsPerPoint) { m_PixelsPerPoint = pixelsPerPoint; }

private:
    Vector2f ToLocal(const Vector2f& absolute) const;
    void LoadRepaintProjection(const InputEvent& event);

    dynamic_array<GUIClipEntry> m_Stack;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Matrix4x4f m_AppliedMatrix;
    Matrix4x4f m_InverseAppliedMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsoluteLastMousePosition;
    Rectf m_VisibleRect;
    float m_GUIScale = 1.0f;
    int m_MouseInside = 0;
    float m_PixelsPerPoint = 1.0f;
};
