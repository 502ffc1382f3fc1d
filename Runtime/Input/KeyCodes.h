#pragma once
// The engine's key codes: 670 codes for keyboard keys, the seven mouse buttons and the
// buttons of "any joystick" and of joysticks 1 to 16. Code 0 means no key. Every code
// has a lower-case name ("left shift", "joystick 3 button 7"); many have the empty name.

#include <cstdint>
#include <string_view>

inline constexpr int kKeyCodeCount = 670;

enum KeyCode : int32_t
{
    kKeyNone = 0,
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyReturn = 13,
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyDelete = 127,
    kKeypad0 = 256,
    kKeypadEnter = 271,
    kKeypadEquals = 272,
    kKeyUpArrow = 273,
    kKeyDownArrow = 274,
    kKeyRightArrow = 275,
    kKeyLeftArrow = 276,
    kKeyCapsLock = 301,
    kKeyRightShift = 303,
    kKeyLeftShift = 304,
    kKeyRightControl = 305,
    kKeyLeftControl = 306,
    kKeyRightAlt = 307,
    kKeyLeftAlt = 308,
    kKeyRightCommand = 309,
    kKeyLeftCommand = 310,
    kKeyMouse0 = 323,
    kKeyJoystickButton0 = 330,
};

inline constexpr int kMouseButtonCount = 7;
inline constexpr int kJoystickButtonCount = 20;
// Joystick 0 stands for any joystick; 1 to 16 are single joysticks.
inline constexpr int kMaxJoystickNumber = 16;

// The name of a code; the empty name for codes without one, for negative codes and for
// codes of 670 and above.
std::string_view KeyCodeToName(int code);
// The code of a name (case-sensitive); 0 for the empty name and for unknown names.
int KeyNameToCode(std::string_view name);
// The code of button `button` of joystick `joystick` (0 = any joystick); 0 outside
// joystick 0 to 16 and button 0 to 19.
int GetJoystickButtonKeyCode(int joystick, int button);
