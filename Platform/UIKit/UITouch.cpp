/*
 * Turns scripted touches into events. Begin creates a touch object and later calls update that
 * same object, found by its index. Touches store window points; view points are converted on the
 * way in and out by the view's frame origin.
 */
#include "Platform/UIKit/UITouch.h"

#include <algorithm>

namespace
{
CGPoint InView(CGPoint windowLocation, const UIView* view)
{
    if (view == nullptr)
        return windowLocation;
    return CGPoint{windowLocation.x - view->frame().x, windowLocation.y - view->frame().y};
}
} // namespace

UITouch::UITouch(UIView* view, CGPoint windowLocation, double timestamp)
    : m_View(view), m_Location(windowLocation), m_PreviousLocation(windowLocation), m_Timestamp(timestamp)
{
}

float UITouch::azimuthAngleInView(const UIView*) const
{
    return 0.0f;
}

CGPoint UITouch::locationInView(const UIView* view) const
{
    return InView(m_Location, view);
}

CGPoint UITouch::previousLocationInView(const UIView* view) const
{
    return InView(m_PreviousLocation, view);
}

void UITouch::Update(UITouchPhase phase, CGPoint windowLocation, double timestamp)
{
    m_Phase = phase;
    // The old location must be saved before it is overwritten. A stationary or ending touch passes
    // its current location again, so both become equal.
    m_PreviousLocation = m_Location;
    m_Location = windowLocation;
    m_Timestamp = timestamp;
}

UITouchEvent ScriptedTouches::Begin(int index, CGPoint location, double timestamp)
{
    // An index used again replaces the touch still down under it, without an end event for the old
    // one.
    Drop(index);
    // View points become window points: (10, 20) in a view whose frame starts at (100, 50) is
    // stored as (110, 70).
    UITouchRef touch = std::make_shared<UITouch>(m_View, CGPoint{location.x + m_View->frame().x, location.y + m_View->frame().y}, timestamp);
    m_Down.emplace_back(index, touch);
    return UITouchEvent{{touch}, AllTouches()};
}

UITouchEvent ScriptedTouches::Change(int index, UITouchPhase phase, const CGPoint* location, double timestamp)
{
    UITouchRef touch = Get(index);
    // An unknown index changes nothing; its event has no changed touches but still lists those
    // that are down.
    if (touch == nullptr)
        return UITouchEvent{{}, AllTouches()};
    const CGPoint window = location != nullptr ? CGPoint{location->x + m_View->frame().x, location->y + m_View->frame().y} : touch->locationInView(nullptr);
    touch->Update(phase, window, timestamp);
    // Built before the touch is dropped, so the event that ends it still has it among all touches;
    // the next event does not.
    UITouchEvent event{{touch}, AllTouches()};
    if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled)
        Drop(index);
    return event;
}

UITouchEvent ScriptedTouches::Move(int index, CGPoint location, double timestamp)
{
    return Change(index, UITouchPhaseMoved, &location, timestamp);
}

UITouchEvent ScriptedTouches::Stay(int index, double timestamp)
{
    return Change(index, UITouchPhaseStationary, nullptr, timestamp);
}

UITouchEvent ScriptedTouches::End(int index, double timestamp)
{
    return Change(index, UITouchPhaseEnded, nullptr, timestamp);
}

UITouchEvent ScriptedTouches::Cancel(int index, double timestamp)
{
    return Change(index, UITouchPhaseCancelled, nullptr, timestamp);
}

void ScriptedTouches::Drop(int index)
{
    m_Down.erase(std::remove_if(m_Down.begin(), m_Down.end(), [&](const auto& entry) { return entry.first == index; }), m_Down.end());
}

UITouchRef ScriptedTouches::Get(int index) const
{
    for (const auto& entry : m_Down)
    {
        if (entry.first == index)
            return entry.second;
    }
    return nullptr;
}

UITouchSet ScriptedTouches::AllTouches() const
{
    UITouchSet all;
    for (const auto& entry : m_Down)
        all.push_back(entry.second);
    return all;
}
