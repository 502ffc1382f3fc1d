#include "Classes/TimelinePlayback.h"

#include <cmath>
#include <string>

#include "Classes/NuvroAppController.h"
#include "Classes/UI/Keyboard/HardwareKeyboard.h"
#include "Platform/GameController/GCController.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIKeyCommand.h"
#include "Platform/UIKit/UITouch.h"
#include "Platform/UIKit/UIViewController.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Logging/LogAssert.h"

struct TimelinePlayback::Touches
{
    UIView view;
    ScriptedTouches script{view};
};

namespace
{
// External screens of the timeline: a 1080p display.
constexpr float kTimelineScreenWidth = 1920.0f;
constexpr float kTimelineScreenHeight = 1080.0f;

GCControllerButtonInput* PadElement(GCExtendedGamepad& pad, TimelinePadButton button)
{
    switch (button)
    {
        case TimelinePadButton::kA: return &pad.buttonA;
        case TimelinePadButton::kB: return &pad.buttonB;
        case TimelinePadButton::kX: return &pad.buttonX;
        case TimelinePadButton::kY: return &pad.buttonY;
        case TimelinePadButton::kLeftShoulder: return &pad.leftShoulder;
        case TimelinePadButton::kRightShoulder: return &pad.rightShoulder;
        case TimelinePadButton::kLeftTrigger: return &pad.leftTrigger;
        case TimelinePadButton::kRightTrigger: return &pad.rightTrigger;
        case TimelinePadButton::kUp: return &pad.dpad.up;
        case TimelinePadButton::kDown: return &pad.dpad.down;
        case TimelinePadButton::kLeft: return &pad.dpad.left;
        case TimelinePadButton::kRight: return &pad.dpad.right;
        case TimelinePadButton::kLeftThumbstickButton: return &pad.leftThumbstickButton;
        case TimelinePadButton::kRightThumbstickButton: return &pad.rightThumbstickButton;
        case TimelinePadButton::kMenu: return &pad.buttonMenu;
        case TimelinePadButton::kOptions: return &pad.buttonOptions;
        case TimelinePadButton::kPause: return nullptr;
    }
    return nullptr;
}

// Timeline points are the main view's, whose size follows the interface: in a landscape
// it is the portrait screen turned. The timeline's view lies over the shell's view, as
// large; without one it covers the screen as the key window shows it.
CGRect TimelineTouchFrame(const UIView& timelineView)
{
    const UIView* main = GetTouchMainView();
    if (main != nullptr && main != &timelineView)
        return main->frame();
    if (const UIWindow* window = UIWindow::keyWindow())
        return window->screenBounds();
    UIScreen& screen = UIScreen::mainScreen();
    return CGRect{0.0f, 0.0f, screen.width(), screen.height()};
}
} // namespace

TimelinePlayback::TimelinePlayback(const InputTimeline& timeline) : m_Cursor(timeline), m_Touches(new Touches())
{
    m_Touches->view.setMultipleTouchEnabled(true);
    // A timeline that presses pad buttons plays on a device with one wireless extended
    // pad, there from the start as a paired controller is.
    for (const TimelineEvent& event : timeline.events)
        if (event.type == TimelineEventType::kPad)
        {
            m_Pad = std::make_shared<GCController>();
            m_Pad->vendorName = "Input Timeline Pad";
            m_Pad->extendedGamepad = std::make_unique<GCExtendedGamepad>();
            GameControllerFeed::SetFrameworkInstalled(true);
            GameControllerFeed::Connect(m_Pad);
            break;
        }
}

TimelinePlayback::~TimelinePlayback()
{
    if (GetTouchMainView() == &m_Touches->view)
        SetTouchMainView(nullptr);
    delete m_Touches;
    if (m_Pad != nullptr)
        GameControllerFeed::Disconnect(m_Pad);
    SetScreenCount(1);
}

void TimelinePlayback::DeliverPadButton(const TimelineEvent& event)
{
    const TimelinePadButton button = TimelinePadButton(event.count);
    if (button == TimelinePadButton::kPause)
    {
        // The pause button has no state: a press calls the pad's handler.
        if (event.pressed)
            m_Pad->PressPause();
        return;
    }
    if (GCControllerButtonInput* element = PadElement(*m_Pad->extendedGamepad, button))
        element->Set(event.pressed ? 1.0f : 0.0f);
}

void TimelinePlayback::SetScreenCount(int count)
{
    // The main screen is always there; external ones connect after it and the last
    // connected leaves first.
    while (int(m_Screens.size()) + 1 < count)
        m_Screens.push_back(UIScreen::ConnectScreenForTests(kTimelineScreenWidth, kTimelineScreenHeight, 1.0f));
    while (!m_Screens.empty() && int(m_Screens.size()) + 1 > count)
    {
        UIScreen::DisconnectScreenForTests(m_Screens.back());
        m_Screens.pop_back();
    }
}

void TimelinePlayback::DeliverTouch(const TimelineEvent& event, double now)
{
    // The main view takes the touches unless the shell set one already.
    if (GetTouchMainView() == nullptr)
        SetTouchMainView(&m_Touches->view);
    // The classic touches are measured in the view they are on: the timeline's view takes
    // the main view's frame as it is now, after any rotation.
    m_Touches->view.setFrame(TimelineTouchFrame(m_Touches->view));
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
                // A key code reaches the engine as the hardware keyboard reports a key.
                if (event->count != 0)
                {
                    ReportHardwareKey(event->count, event->pressed);
                    break;
                }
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
            case TimelineEventType::kPad: DeliverPadButton(*event); break;
            case TimelineEventType::kResignActive: controller.applicationWillResignActive(); break;
            case TimelineEventType::kBecomeActive: controller.applicationDidBecomeActive(); break;
            case TimelineEventType::kBackground: controller.applicationDidEnterBackground(); break;
            case TimelineEventType::kForeground: controller.applicationWillEnterForeground(); break;
            case TimelineEventType::kMemoryWarning: controller.applicationDidReceiveMemoryWarning(); break;
            case TimelineEventType::kOpenURL: controller.applicationOpenURL(event->text, std::string()); break;
            case TimelineEventType::kScreens:
                SetScreenCount(event->count);
                PrintConsole("input timeline: %d screens at %.3f s\n", event->count, event->time);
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
