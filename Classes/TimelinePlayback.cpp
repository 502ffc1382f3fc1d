#include "Classes/TimelinePlayback.h"

#include <cmath>
#include <string>

#include "Classes/NuvroAppController.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIKeyCommand.h"
#include "Platform/UIKit/UITouch.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Logging/LogAssert.h"

struct TimelinePlayback::Touches
{
    UIView view;
    ScriptedTouches script{view};
};

TimelinePlayback::TimelinePlayback(const InputTimeline& timeline) : m_Cursor(timeline), m_Touches(new Touches())
{
    UIScreen& screen = UIScreen::mainScreen();
    m_Touches->view.setFrame(CGRect{0.0f, 0.0f, screen.width(), screen.height()});
    m_Touches->view.setMultipleTouchEnabled(true);
}

TimelinePlayback::~TimelinePlayback()
{
    if (GetTouchMainView() == &m_Touches->view)
        SetTouchMainView(nullptr);
    delete m_Touches;
}

void TimelinePlayback::DeliverTouch(const TimelineEvent& event, double now)
{
    // The main view takes the touches unless the shell set one already.
    if (GetTouchMainView() == nullptr)
        SetTouchMainView(&m_Touches->view);
    ScriptedTouches& script = m_Touches->script;
    const CGPoint point{float(event.x), float(event.y)};
    if (event.phase != TimelineTouchPhase::kBegan && script.Get(event.finger) == nullptr)
    {
        PrintConsole("input timeline: finger %d is not down at %.3f s\n", event.finger, event.time);
        return;
    }
    UITouchEvent delivered;
    switch (event.phase)
    {
        case TimelineTouchPhase::kBegan:
            if (script.Get(event.finger) != nullptr)
            {
                PrintConsole("input timeline: finger %d is already down at %.3f s\n", event.finger, event.time);
                return;
            }
            delivered = script.Begin(event.finger, point, now);
            break;
        case TimelineTouchPhase::kMoved: delivered = script.Move(event.finger, point, now); break;
        case TimelineTouchPhase::kStationary: delivered = script.Stay(event.finger, now); break;
        case TimelineTouchPhase::kEnded: delivered = script.End(event.finger, now); break;
        case TimelineTouchPhase::kCancelled: delivered = script.Cancel(event.finger, now); break;
    }
    ProcessTouches(delivered.touches, delivered.allTouches);
}

void TimelinePlayback::Deliver(double now, NuvroAppController& controller)
{
    while (const TimelineEvent* event = m_Cursor.NextDue(now))
    {
        switch (event->type)
        {
            case TimelineEventType::kTouch: DeliverTouch(*event, now); break;
            case TimelineEventType::kKey:
            {
                const UIKeyCommandList* commands = controller.hardwareKeyboard().keyCommands();
                const std::u16string input(event->text.begin(), event->text.end());
                const UIKeyCommandRef command = commands != nullptr ? FindMatchingKeyCommand(*commands, input.c_str(), event->modifiers) : nullptr;
                if (command != nullptr)
                    controller.hardwareKeyboard().handleCommand(*command);
                else
                    PrintConsole("input timeline: no key command for '%s' at %.3f s\n", event->text.c_str(), event->time);
                break;
            }
            case TimelineEventType::kAcceleration: NuvroAddAccelerationEvent(float(event->x), float(event->y), float(event->z), now); break;
            case TimelineEventType::kPad:
                if (!m_ReportedPads)
                    PrintConsole("input timeline: pad entries are not delivered (no game controller is connected)\n");
                m_ReportedPads = true;
                break;
            case TimelineEventType::kResignActive: controller.applicationWillResignActive(); break;
            case TimelineEventType::kBecomeActive: controller.applicationDidBecomeActive(); break;
            case TimelineEventType::kBackground: controller.applicationDidEnterBackground(); break;
            case TimelineEventType::kForeground: controller.applicationWillEnterForeground(); break;
            case TimelineEventType::kMemoryWarning: controller.applicationDidReceiveMemoryWarning(); break;
            case TimelineEventType::kOpenURL: controller.applicationOpenURL(event->text, std::string()); break;
            case TimelineEventType::kScreens:
                if (!m_ReportedScreens)
                    PrintConsole("input timeline: screen entries are not delivered (one display only)\n");
                m_ReportedScreens = true;
                break;
            case TimelineEventType::kRotation:
            {
                // The interface's landscape right is the device's landscape left.
                const int device = event->count == 3 ? 4 : event->count == 4 ? 3 : event->count;
                UIDevice::currentDevice().SetOrientationForTests(device);
                controller.deviceDidRotate();
                break;
            }
        }
    }
}
