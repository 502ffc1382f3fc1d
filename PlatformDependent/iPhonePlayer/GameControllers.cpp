/*
 * Feeds the connected game controllers to the input manager as joysticks numbered from 1. Each
 * PollGameControllers call releases the keys of the previous poll, then reads every controller's
 * buttons, sticks and motion and presses again what is still held. One static state keeps the
 * pressed keys, the pause flags, the previous attitudes, the clock and the result of loading the
 * framework. Pause events arrive between polls through a handler that flips a flag, and the next
 * poll turns the flag into a button press. The name list shares the framework look-up, so polling
 * and naming can come in either order.
 */
#include "PlatformDependent/iPhonePlayer/GameControllers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "Platform/Base/Clock.h"
#include "Platform/GameController/GCController.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/ShellQueries.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kPauseFlagCount = 4;
constexpr int kPauseButton = 19;

// The last attitude worked out for a controller and its time. Until "seen" is set there is nothing
// to compare with, and the rotation rate is zero.
struct PreviousAttitude
{
    Quaternionf attitude{0.0f, 0.0f, 0.0f, 1.0f};
    double time = 0.0;
    bool seen = false;
};

struct ControllerState
{
    // Set once the framework load has been tried, so a failed load is remembered in "available"
    // and not repeated on each poll.
    bool looked = false;
    bool available = false;
    std::set<int> pressedKeys;
    // Indexed by the controller's place in the list; controllers after the fourth have no flag.
    bool pauseFlags[kPauseFlagCount] = {};
    // Each controller keeps its own previous attitude.
    std::map<const GCController*, PreviousAttitude> attitudes;
    // Not owned. Null means the system clock.
    Clock* clock = nullptr;
};

ControllerState& Controllers()
{
    static ControllerState s_State;
    return s_State;
}

// Missing settings count as on.
bool IsClassicInputManagerOn()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings == nullptr || !settings->m_DisableOldInputManagerSupport;
}

void PressJoystickKey(ControllerState& state, int joystick, int button)
{
    // A code of 0 means there is no key for this joystick and button, so nothing is pressed or
    // recorded.
    const int code = GetJoystickButtonKeyCode(joystick, button);
    if (code == 0)
        return;
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && IsClassicInputManagerOn())
        input->ProcessKeyEvent(code, true);
    // A set, so a key pressed twice in one poll is released once. That can happen with button 19,
    // which both the options button and the pause flag press.
    state.pressedKeys.insert(code);
}

void ReadButton(ControllerState& state, InputManager* input, int joystick, int button, const GCControllerButtonInput* element)
{
    // Elements looked up by name can be null when the controller lacks them.
    if (element == nullptr)
        return;
    if (element->isPressed())
        PressJoystickKey(state, joystick, button);
    // The button number serves as the axis number too: button 14 reports its value on axis 14. It
    // is written whether pressed or not, so the axis falls back once the button is let go.
    if (input != nullptr)
        input->SetJoystickAxis(joystick, button, element->value);
}

void SetAxes(InputManager* input, int joystick, int firstAxis, float x, float y, float z)
{
    if (input == nullptr)
        return;
    input->SetJoystickAxis(joystick, firstAxis, x);
    input->SetJoystickAxis(joystick, firstAxis + 1, y);
    input->SetJoystickAxis(joystick, firstAxis + 2, z);
}

// The caller has checked that the controller has motion. The axes are written only when there is
// an input manager, but the attitude history is kept either way.
void ReadMotion(ControllerState& state, InputManager* input, int joystick, const GCController& controller)
{
    const GCMotion& motion = *controller.motion;
    const Vector3f gravity(float(motion.gravity.x), float(motion.gravity.y), float(motion.gravity.z));
    SetAxes(input, joystick, kControllerGravityAxis, gravity.x, gravity.y, gravity.z);
    SetAxes(input, joystick, kControllerUserAccelerationAxis, float(motion.userAcceleration.x), float(motion.userAcceleration.y),
            float(motion.userAcceleration.z));

    Vector3f rate;
    Quaternionf attitude;
    // A controller that can't be asked whether it has attitude and rotation rate is taken to have
    // them; one that can be asked is believed.
    if (!motion.respondsToHasAttitudeAndRotationRate || motion.hasAttitudeAndRotationRate)
    {
        rate = Vector3f(float(motion.rotationRate.x), float(motion.rotationRate.y), float(motion.rotationRate.z));
        attitude = Quaternionf(float(motion.attitude.x), float(motion.attitude.y), float(motion.attitude.z), float(motion.attitude.w));
    }
    else
    {
        // Without attitude: the rotation that takes gravity straight down, and its change
        // since the previous frame of this controller over the time that passed.
        attitude = ControllerFromToRotation(gravity, Vector3f(0.0f, 0.0f, -1.0f));
        const double now = (state.clock != nullptr ? *state.clock : GetSystemClock()).GetElapsedSeconds();
        // Creates an unseen entry the first time a controller comes this way. The pointer is just
        // a key; the entry goes at the end of the poll in which the controller is no longer
        // listed.
        PreviousAttitude& previous = state.attitudes[&controller];
        const double elapsed = now - previous.time;
        const Quaternionf& p = previous.attitude;
        const float lengthSquared = Dot(p, p);
        // The inverse of a quaternion is its conjugate over its squared length. A zero length
        // would divide by zero, so it gives the identity instead.
        const Quaternionf inverse = lengthSquared > 0.0f ? Conjugate(p) * (1.0f / lengthSquared) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        // The turn from the previous attitude to this one. If nothing moved it is the identity,
        // and the three angles below are zero.
        const Quaternionf d = inverse * attitude;
        const float a = std::atan2(2.0f * (d.w * d.y + d.x * d.z), 1.0f - 2.0f * (d.y * d.y + d.x * d.x));
        // Rounding can push the value slightly past 1, where asin gives NaN; the clamp keeps it in
        // range.
        const float b = std::asin(std::clamp(2.0f * (d.w * d.x - d.y * d.z), -1.0f, 1.0f));
        const float c = std::atan2(2.0f * (d.w * d.z + d.y * d.x), 1.0f - 2.0f * (d.x * d.x + d.z * d.z));
        // Turns angles into angles per second: after 0.02 seconds the factor is 50, so a change of
        // 0.1 radians becomes a rate of 5. The first sample, or a clock that has not moved on,
        // gives 0 and avoids the division.
        const float factor = previous.seen && elapsed > 0.0 ? float(1.0 / elapsed) : 0.0f;
        rate = Vector3f(a * factor, b * factor, c * factor);
        previous.attitude = attitude;
        previous.time = now;
        previous.seen = true;
    }
    SetAxes(input, joystick, kControllerRotationRateAxis, rate.x, rate.y, rate.z);
    if (input != nullptr)
    {
        for (int i = 0; i < 4; ++i)
            input->SetJoystickAxis(joystick, kControllerAttitudeAxis + i, attitude[i]);
    }
}

// Compares addresses without looking into the controller, so it also works for one that has left.
// Gives -1 when it is not in the list.
int IndexOf(const std::vector<GCControllerRef>& controllers, const GCController* controller)
{
    for (size_t i = 0; i < controllers.size(); ++i)
    {
        if (controllers[i].get() == controller)
            return int(i);
    }
    return -1;
}

void GiveControllerPauseHandler(GCController& controller)
{
    // Called on every poll, so a handler already in place is kept and each controller is set up
    // once.
    if (controller.controllerPausedHandler)
        return;
    controller.controllerPausedHandler = [](GCController& paused) {
        // The place is looked up when the event comes, because controllers may have joined or left
        // since the handler was installed.
        const int index = IndexOf(GCControllerControllers(), &paused);
        if (index >= 0 && index < kPauseFlagCount)
            Controllers().pauseFlags[index] = !Controllers().pauseFlags[index];
    };
}
} // namespace

// Builds the rotation without any angle: the cross product gives the axis, and the dot product d
// gives the half angle through s. From (1, 0, 0) to (0, 0, -1), d is 0, s is about 1.414 and the
// cross product is (0, 1, 0), which gives (0, 0.707, 0, 0.707), a quarter turn about y.
Quaternionf ControllerFromToRotation(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = std::sqrt(from.x * from.x + from.y * from.y + from.z * from.z);
    const float toLength = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    // A vector without length has no direction, and normalizing it would divide by zero.
    if (fromLength < FLT_EPSILON || toLength < FLT_EPSILON)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    const Vector3f a(from.x / fromLength, from.y / fromLength, from.z / fromLength);
    const Vector3f b(to.x / toLength, to.y / toLength, to.z / toLength);
    const float d = a.x * b.x + a.y * b.y + a.z * b.z;
    if (d >= 0.999999f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    if (d < -0.999999f)
        return Quaternionf(0.0f, 0.0f, 1.0f, 0.0f);
    // The early returns leave d at -0.999999 or more, so s is at least about 0.0014 and can be
    // divided by.
    const float s = std::sqrt(2.0f * (1.0f + d));
    const Vector3f cross(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    return Normalize(Quaternionf(cross.x / s, cross.y / s, cross.z / s, s / 2.0f));
}

void PollGameControllers()
{
    ControllerState& state = Controllers();
    if (!state.looked)
    {
        // Marked before the load, whose result then stands until the state is reset.
        state.looked = true;
        state.available = LoadGameControllerFramework(GameControllerFeed::kFrameworkPath);
    }
    if (!state.available)
        return;
    // A local copy, so a controller's index means the same throughout this poll, the clean-up at
    // the end included.
    const std::vector<GCControllerRef> controllers = GCControllerControllers();
    InputManager* input = GetInputManagerPtr();
    const bool classic = input != nullptr && IsClassicInputManagerOn();

    // Keys still held are pressed again below, so a held button is pressed anew each frame.
    for (int code : state.pressedKeys)
    {
        if (classic)
            input->ProcessKeyEvent(code, false);
    }
    // Emptied before the controllers are read, so that afterwards it holds just the keys this poll
    // pressed.
    state.pressedKeys.clear();

    const int version = GetOSVersionNumber();
    for (size_t i = 0; i < controllers.size(); ++i)
    {
        GCController& controller = *controllers[i];
        const int joystick = int(i) + 1;
        GiveControllerPauseHandler(controller);
        // The extended profile is tried first; a controller that offers both is read once, through
        // the fuller one.
        if (GCExtendedGamepad* pad = controller.extendedGamepad.get())
        {
            if (input != nullptr)
            {
                input->SetJoystickAxis(joystick, 0, pad->leftThumbstick.xAxis.value);
                // The vertical axes change sign: a stick pushed halfway up reads 0.5 and is passed
                // on as -0.5.
                input->SetJoystickAxis(joystick, 1, -pad->leftThumbstick.yAxis.value);
                input->SetJoystickAxis(joystick, 2, pad->rightThumbstick.xAxis.value);
                input->SetJoystickAxis(joystick, 3, -pad->rightThumbstick.yAxis.value);
            }
            // Numbers start at 4 because ReadButton uses them as axes too, and 0 to 3 belong to
            // the sticks.
            const std::pair<int, const GCControllerButtonInput*> buttons[] = {
                {4, &pad->dpad.up}, {5, &pad->dpad.right}, {6, &pad->dpad.down}, {7, &pad->dpad.left},
                {14, &pad->buttonA}, {13, &pad->buttonB}, {12, &pad->buttonY}, {15, &pad->buttonX},
                {8, &pad->leftShoulder}, {9, &pad->rightShoulder}, {10, &pad->leftTrigger}, {11, &pad->rightTrigger},
            };
            for (const auto& [number, element] : buttons)
                ReadButton(state, input, joystick, number, element);
            // These buttons are looked up by name, and only on systems that reach the version
            // number; below it the names are not asked for at all.
            if (version >= 120100)
            {
                ReadButton(state, input, joystick, 16, pad->valueForKey("leftThumbstickButton"));
                ReadButton(state, input, joystick, 17, pad->valueForKey("rightThumbstickButton"));
            }
            if (version >= 130000)
            {
                ReadButton(state, input, joystick, 18, pad->valueForKey("buttonMenu"));
                ReadButton(state, input, joystick, 19, pad->valueForKey("buttonOptions"));
            }
        }
        else if (GCGamepad* pad = controller.gamepad.get())
        {
            if (input != nullptr)
            {
                // This profile has no sticks, so the directional pad stands in for the left one
                // and also presses buttons 4 to 7 below. Pushing left moves axis 0 and presses
                // button 7.
                input->SetJoystickAxis(joystick, 0, pad->dpad.xAxis.value);
                input->SetJoystickAxis(joystick, 1, -pad->dpad.yAxis.value);
            }
            const std::pair<int, const GCControllerButtonInput*> buttons[] = {
                {4, &pad->dpad.up}, {5, &pad->dpad.right}, {6, &pad->dpad.down}, {7, &pad->dpad.left},
                {14, &pad->buttonA}, {13, &pad->buttonB}, {12, &pad->buttonY}, {15, &pad->buttonX},
                {8, &pad->leftShoulder}, {9, &pad->rightShoulder},
            };
            for (const auto& [number, element] : buttons)
                ReadButton(state, input, joystick, number, element);
        }
        if (controller.motion != nullptr)
            ReadMotion(state, input, joystick, controller);
        // The flag gives one press and is cleared. The key is recorded like the others, so the
        // next poll releases it and a pause lasts one poll.
        if (i < size_t(kPauseFlagCount) && state.pauseFlags[i])
        {
            PressJoystickKey(state, joystick, kPauseButton);
            state.pauseFlags[i] = false;
        }
    }
    // Attitudes of controllers that left are forgotten.
    for (auto it = state.attitudes.begin(); it != state.attitudes.end();)
    {
        // Erasing returns the next entry; stepping on from the erased one would be invalid.
        if (IndexOf(controllers, it->first) < 0)
            it = state.attitudes.erase(it);
        else
            ++it;
    }
}

core::string GameControllerName(const GCController* controller, int joystickNumber)
{
    if (controller == nullptr)
        return core::string("unknown", kMemInput);
    // Everything without the extended profile is called basic, even a controller that has neither
    // profile.
    const char* profile = controller->extendedGamepad != nullptr ? "extended" : "basic";
    // A forwarded controller reads "unknown" whether attached or not, as the name is tested first.
    // An attached extended controller whose vendor name is "Pad" at place 1 gives
    // "[extended,wired] joystick 1 by Pad".
    const char* connection = controller->vendorName.find("Forwarded") != std::string::npos ? "unknown" : controller->isAttachedToDevice ? "wired" : "wireless";
    return FormatString("[%s,%s] joystick %d by %s", profile, connection, joystickNumber, controller->vendorName.c_str());
}

void GetGameControllerNames(dynamic_array<core::string>& names)
{
    // Emptied before the framework check, so without the framework the caller gets no names
    // instead of the old ones.
    names.clear();
    ControllerState& state = Controllers();
    if (!state.looked)
    {
        state.looked = true;
        state.available = LoadGameControllerFramework(GameControllerFeed::kFrameworkPath);
    }
    if (!state.available)
        return;
    const std::vector<GCControllerRef> controllers = GCControllerControllers();
    // Numbered from 1 in list order, as in PollGameControllers, so a name goes with the joystick
    // that reports the input.
    for (size_t i = 0; i < controllers.size(); ++i)
        names.push_back(GameControllerName(controllers[i].get(), int(i) + 1));
}

void InstallGameControllerNames()
{
    SetConnectedControllerNamesProvider(&GetGameControllerNames);
}

void SetGameControllerClock(Clock* clock)
{
    // The clock has to outlive its use here; passing null goes back to the system clock.
    Controllers().clock = clock;
}

void ResetGameControllersForTests()
{
    ControllerState& state = Controllers();
    // Saved across the reset, since the fresh state would drop a clock set earlier. The rest
    // starts over, and the framework is looked for again.
    Clock* clock = state.clock;
    state = ControllerState{};
    state.clock = clock;
}
