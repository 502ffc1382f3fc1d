#pragma once
// Touches as the system delivers them to a view: a touch object lives from its first
// event to its last and is the same object in every event of it; an event carries the
// touches that changed and all touches of the event. Nothing here reads a screen: the
// touches come from a script (ScriptedTouches) that tests and the player's input
// timeline play.

#include <cstdint>
#include <memory>
#include <vector>

struct CGPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

struct CGRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// A rectangle of the window with the view's own points; views do not nest here.
class UIView
{
public:
    UIView() = default;
    explicit UIView(CGRect frame) : m_Frame(frame) {}
    virtual ~UIView() = default;
    UIView(const UIView&) = default;
    UIView& operator=(const UIView&) = default;

    // What the system calls once the view's size has changed; views that place
    // anything by their size answer it.
    virtual void layoutSubviews() {}
    void setNeedsLayout() { ++m_LayoutRequests; }
    int LayoutRequestsForTests() const { return m_LayoutRequests; }

    CGRect frame() const { return m_Frame; }
    void setFrame(CGRect frame) { m_Frame = frame; }
    // Bounds: the frame's size at the origin.
    float boundsWidth() const { return m_Frame.width; }
    float boundsHeight() const { return m_Frame.height; }
    bool isHidden() const { return m_Hidden; }
    void setHidden(bool hidden) { m_Hidden = hidden; }
    bool isMultipleTouchEnabled() const { return m_MultipleTouch; }
    void setMultipleTouchEnabled(bool enabled) { m_MultipleTouch = enabled; }
    UIView* superview() const { return m_Superview; }
    void addSubview(UIView& view) { view.m_Superview = this; }
    void removeFromSuperview() { m_Superview = nullptr; }

private:
    CGRect m_Frame;
    bool m_Hidden = false;
    bool m_MultipleTouch = false;
    UIView* m_Superview = nullptr;
    int m_LayoutRequests = 0;
};

enum UITouchPhase : int32_t
{
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

enum UITouchType : int32_t
{
    UITouchTypeDirect = 0,
    UITouchTypeIndirect = 1,
    UITouchTypePencil = 2,
};

class UITouch
{
public:
    UITouch(UIView* view, CGPoint windowLocation, double timestamp);

    UITouchPhase phase() const { return m_Phase; }
    UITouchType type() const { return m_Type; }
    UIView* view() const { return m_View; }
    double timestamp() const { return m_Timestamp; }
    int32_t tapCount() const { return m_TapCount; }
    float force() const { return m_Force; }
    float maximumPossibleForce() const { return m_MaximumPossibleForce; }
    float majorRadius() const { return m_MajorRadius; }
    float majorRadiusTolerance() const { return m_MajorRadiusTolerance; }
    float altitudeAngle() const { return m_AltitudeAngle; }
    float azimuthAngleInView(const UIView* view) const;
    // The location now and at the previous event, in the points of the given view.
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;
    CGPoint preciseLocationInView(const UIView* view) const { return locationInView(view); }
    CGPoint precisePreviousLocationInView(const UIView* view) const { return previousLocationInView(view); }

    // What the script sets before it delivers an event of the touch.
    void Update(UITouchPhase phase, CGPoint windowLocation, double timestamp);
    void SetType(UITouchType type) { m_Type = type; }
    void SetTapCount(int32_t count) { m_TapCount = count; }
    void SetForce(float force, float maximum) { m_Force = force, m_MaximumPossibleForce = maximum; }
    void SetRadius(float radius, float tolerance) { m_MajorRadius = radius, m_MajorRadiusTolerance = tolerance; }
    void SetView(UIView* view) { m_View = view; }

private:
    UIView* m_View;
    UITouchPhase m_Phase = UITouchPhaseBegan;
    UITouchType m_Type = UITouchTypeDirect;
    CGPoint m_Location;
    CGPoint m_PreviousLocation;
    double m_Timestamp;
    int32_t m_TapCount = 1;
    float m_Force = 0.0f;
    float m_MaximumPossibleForce = 0.0f;
    float m_MajorRadius = 20.0f;
    float m_MajorRadiusTolerance = 5.0f;
    float m_AltitudeAngle = 0.0f;
};

// A strong reference: the touch stays alive while anyone holds one.
typedef std::shared_ptr<UITouch> UITouchRef;
typedef std::vector<UITouchRef> UITouchSet;

// One touch event: the touches it reports and every touch of the event.
struct UITouchEvent
{
    UITouchSet touches;
    UITouchSet allTouches;
};

// Plays touches on a view as the system would deliver them: each call makes one event
// with the touches it names and, as all touches, every touch still down. Touches are
// addressed by the index the script gave them when they began.
class ScriptedTouches
{
public:
    explicit ScriptedTouches(UIView& view) : m_View(&view) {}

    UITouchEvent Begin(int index, CGPoint location, double timestamp);
    UITouchEvent Move(int index, CGPoint location, double timestamp);
    UITouchEvent Stay(int index, double timestamp);
    UITouchEvent End(int index, double timestamp);
    UITouchEvent Cancel(int index, double timestamp);
    // The touch stops being reported without an end: no event, and later events leave it
    // out of their touches.
    void Drop(int index);
    // Null for an index that is not down.
    UITouchRef Get(int index) const;

private:
    UITouchEvent Change(int index, UITouchPhase phase, const CGPoint* location, double timestamp);
    UITouchSet AllTouches() const;

    UIView* m_View;
    std::vector<std::pair<int, UITouchRef>> m_Down;
};
