/*
 * Keeps two lists, the platform's controllers and the registered names, and makes an index from
 * the position in the second plus the size of the first. An index therefore holds only until a
 * refresh finds another number of controllers. The connected flag belongs to registered names, so
 * a controller whose name was never looked up counts as not connected.
 */
#include "Runtime/Input/JoystickNames.h"

#include "Runtime/Utilities/LazyStatic.h"
#include "Runtime/Utilities/SystemInformation.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
struct RegisteredJoystick
{
    core::string name;
    int32_t connected;
};

struct JoystickNameTable
{
    // The first lookup always refreshes.
    double lastRefresh = -2.0;
    dynamic_array<core::string> platformNames{kMemInput};
    dynamic_array<RegisteredJoystick> registeredNames{kMemInput};
};

LazyStaticObject<JoystickNameTable> s_Joysticks(kMemInput, "Managers", "JoystickNames");

void RefreshPlatformNames(JoystickNameTable& table)
{
    double now = systeminfo::GetElapsedSeconds();
    // A difference of exactly 1.0 still uses the old list.
    if (now - table.lastRefresh <= 1.0)
        return;
    systeminfo::GetConnectedControllerNames(table.platformNames);
    table.lastRefresh = now;
}
}

int GetJoystickIndex(const char* name)
{
    if (name == nullptr)
        return -1;
    JoystickNameTable& table = *s_Joysticks;
    size_t position = table.registeredNames.size();
    for (size_t i = 0; i < table.registeredNames.size(); ++i)
    {
        if (table.registeredNames[i].name == name)
        {
            position = i;
            break;
        }
    }
    if (position == table.registeredNames.size())
        table.registeredNames.push_back(RegisteredJoystick{core::string(name, kMemInput), 1});
    // Refreshed before the sum, since the platform's count is the offset: position 0 with two
    // controllers gives 2.
    RefreshPlatformNames(table);
    return static_cast<int>(position + table.platformNames.size());
}

void SetJoystickConnected(const char* name, bool connected)
{
    if (name == nullptr)
        return;
    // An unknown name changes nothing and is not registered here.
    for (RegisteredJoystick& entry : s_Joysticks->registeredNames)
    {
        if (entry.name == name)
            entry.connected = connected ? 1 : 0;
    }
}

bool IsJoystickConnected(const char* name)
{
    if (name == nullptr)
        return false;
    for (const RegisteredJoystick& entry : s_Joysticks->registeredNames)
    {
        if (entry.name == name)
            return entry.connected != 0;
    }
    return false;
}

void ResetJoystickNames()
{
    JoystickNameTable& table = *s_Joysticks;
    table.lastRefresh = -2.0;
    table.platformNames.clear_dealloc();
    table.registeredNames.clear_dealloc();
}
