#pragma once
// Game controllers as the framework presents them: the list of connected controllers,
// each with a vendor name, whether it is wired to the device, an extended or a basic
// gamepad profile of button and direction-pad elements, an optional motion profile and a
// handler the framework calls when the pause button is pressed. The framework is loaded
// at run time from its bundle path. This machine has no controllers: the framework and
// the controllers are a scripted feed (GameControllerFeed), absent by default.

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GCControllerButtonInput
{
    bool pressed = false;
    float value = 0.0f;
    bool isPressed() const { return pressed; }
    void Set(float pressure) { value = pressure, pressed = pressure > 0.0f; }
};

struct GCControllerAxisInput
{
    float value = 0.0f;
};

struct GCControllerDirectionPad
{
    GCControllerAxisInput xAxis;
    GCControllerAxisInput yAxis;
    GCControllerButtonInput up;
    GCControllerButtonInput down;
    GCControllerButtonInput left;
    GCControllerButtonInput right;
};

// A profile's value-changed handler gets the element that changed (one of its members).
typedef std::function<void(const void* element)> GCValueChangedHandler;

struct GCGamepad
{
    GCControllerDirectionPad dpad;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY;
    GCControllerButtonInput leftShoulder, rightShoulder;
    GCValueChangedHandler valueChangedHandler;
    // The framework's call after an element of this profile changed.
    void ElementChanged(const void* element) const
    {
        if (valueChangedHandler)
            valueChangedHandler(element);
    }
};

struct GCExtendedGamepad
{
    GCControllerDirectionPad dpad;
    GCControllerDirectionPad leftThumbstick;
    GCControllerDirectionPad rightThumbstick;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY;
    GCControllerButtonInput leftShoulder, rightShoulder, leftTrigger, rightTrigger;
    GCControllerButtonInput leftThumbstickButton, rightThumbstickButton, buttonMenu, buttonOptions;
    // Key-value access to the elements newer systems added: "leftThumbstickButton",
    // "rightThumbstickButton", "buttonMenu", "buttonOptions"; null for any other key.
    GCControllerButtonInput* valueForKey(const std::string& key);
    GCValueChangedHandler valueChangedHandler;
    void ElementChanged(const void* element) const
    {
        if (valueChangedHandler)
            valueChangedHandler(element);
    }
};

struct GCVector3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

struct GCQuaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct GCMotion
{
    GCVector3 gravity;
    GCVector3 userAcceleration;
    GCVector3 rotationRate;
    GCQuaternion attitude;
    // Older motion profiles do not answer the question at all.
    bool respondsToHasAttitudeAndRotationRate = true;
    bool hasAttitudeAndRotationRate = true;
};

class GCController
{
public:
    std::string vendorName;
    bool isAttachedToDevice = false;
    std::unique_ptr<GCExtendedGamepad> extendedGamepad;
    std::unique_ptr<GCGamepad> gamepad;
    std::unique_ptr<GCMotion> motion;
    std::function<void(GCController&)> controllerPausedHandler;

    // The pause button: the framework calls the handler.
    void PressPause();
};

typedef std::shared_ptr<GCController> GCControllerRef;

namespace GameControllerFeed
{
// The framework bundle's path on the device.
inline constexpr const char* kFrameworkPath = "/System/Library/Frameworks/GameController.framework";
void SetFrameworkInstalled(bool installed);
// Each posts "GCControllerDidConnectNotification" or "GCControllerDidDisconnectNotification"
// to the default notification center (with the controller as sender) once the list changed.
void Connect(const GCControllerRef& controller);
void Disconnect(const GCControllerRef& controller);
// No framework, no controllers.
void Reset();
} // namespace GameControllerFeed

// NSBundle's load of the framework and its class: false when the bundle is missing.
bool LoadGameControllerFramework(const char* bundlePath);
// GCController's controllers, in connection order.
std::vector<GCControllerRef> GCControllerControllers();
