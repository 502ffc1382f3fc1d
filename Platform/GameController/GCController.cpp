/*
 * Keeps one process-wide feed of an installed flag and a controller list, which the feed functions
 * change and the framework calls read. Connecting and disconnecting change the list first and then
 * post a notification, so an observer that asks for the controllers sees the new state.
 */
#include "Platform/GameController/GCController.h"

#include <algorithm>
#include <cstring>

#include "Platform/Foundation/NSNotificationCenter.h"

namespace
{
struct ControllerFeed
{
    bool installed = false;
    std::vector<GCControllerRef> controllers;
};

ControllerFeed& Feed()
{
    static ControllerFeed s_Feed;
    return s_Feed;
}
} // namespace

// The pointer leads into this gamepad itself, so it is good only as long as the gamepad lives.
GCControllerButtonInput* GCExtendedGamepad::valueForKey(const std::string& key)
{
    if (key == "leftThumbstickButton")
        return &leftThumbstickButton;
    if (key == "rightThumbstickButton")
        return &rightThumbstickButton;
    if (key == "buttonMenu")
        return &buttonMenu;
    if (key == "buttonOptions")
        return &buttonOptions;
    return nullptr;
}

void GCController::PressPause()
{
    if (controllerPausedHandler)
        controllerPausedHandler(*this);
}

namespace GameControllerFeed
{
void SetFrameworkInstalled(bool installed)
{
    Feed().installed = installed;
}

void Connect(const GCControllerRef& controller)
{
    Feed().controllers.push_back(controller);
    NSNotificationCenter::defaultCenter().postNotification("GCControllerDidConnectNotification", controller.get());
}

void Disconnect(const GCControllerRef& controller)
{
    auto& controllers = Feed().controllers;
    // Connect does not look for duplicates, so this drops every entry for the controller.
    controllers.erase(std::remove(controllers.begin(), controllers.end(), controller), controllers.end());
    NSNotificationCenter::defaultCenter().postNotification("GCControllerDidDisconnectNotification", controller.get());
}

void Reset()
{
    Feed() = ControllerFeed{};
}
} // namespace GameControllerFeed

bool LoadGameControllerFramework(const char* bundlePath)
{
    return Feed().installed && bundlePath != nullptr && std::strcmp(bundlePath, GameControllerFeed::kFrameworkPath) == 0;
}

std::vector<GCControllerRef> GCControllerControllers()
{
    // Returns a copy, so a later connect or disconnect does not disturb a caller's loop.
    return Feed().controllers;
}
