#pragma once
// Indices of joystick-like devices by name: the game controllers the platform reports
// come first, then the names engine modules registered, in registration order.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

// -1 for a null name. An unknown name is registered as connected. The platform's list
// is refreshed when more than a second passed since the last refresh.
int GetJoystickIndex(const char* name);
void SetJoystickConnected(const char* name, bool connected);
// The connected flag of the first registered entry with the name; false when none.
bool IsJoystickConnected(const char* name);
// Forgets every name, so that the next lookup refreshes the platform's list.
void ResetJoystickNames();
