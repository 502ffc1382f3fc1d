#pragma once
// A virtual axis: a named value between -1 and 1 made each frame from up to four keys,
// a mouse movement or a joystick axis. Several axes may share a name; queries by name
// combine them (InputManager).
//
// Stored form, element "data" of type "InputAxis" (version 3): m_Name,
// descriptiveName, descriptiveNegativeName, then the buttons as key names in the order
// negativeButton, positiveButton, altNegativeButton, altPositiveButton; gravity, dead,
// sensitivity (floats), snap, invert (bools), padding to 4 bytes, type, axis, joyNum
// (ints). The name hash, value and raw value are not stored.

#include <cstdint>
#include <string_view>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class InputManager;

enum InputAxisType : int32_t
{
    kAxisKeyOrMouseButton = 0,
    kAxisMouseMovement = 1,
    kAxisJoystick = 2,
};

// FNV-1a over the name's bytes.
uint32_t HashAxisName(std::string_view name);

struct InputAxis
{
    core::string m_Name{kMemInput};
    uint32_t nameHash = HashAxisName({});
    core::string descriptiveName{kMemInput};
    core::string descriptiveNegativeName{kMemInput};
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0;
    int32_t type = kAxisKeyOrMouseButton;
    float value = 0.0f;
    float rawValue = 0.0f;
    int32_t axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

    void SetName(std::string_view name);
    // One frame of the axis, from the manager's keys, mouse and joystick table.
    void Update(const InputManager& input, float deltaTime);
    // Whether one of the four buttons is in the given key set (bit 0, no key, is never set).
    template<typename KeySet>
    bool AnyButtonIn(const KeySet& keys) const
    {
        return keys.test(positiveButton) || keys.test(negativeButton) || keys.test(altPositiveButton) || keys.test(altNegativeButton);
    }
};

// The 15 built-in axes, then the submit and cancel axes.
void BuildDefaultAxes(dynamic_array<InputAxis>& axes);
// The three submit and cancel axes, appended to data that predates them.
void AddSubmitCancelAxes(dynamic_array<InputAxis>& axes);
