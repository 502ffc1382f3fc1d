/*
 * Checks the key codes from both sides: chosen codes, many at the edge of a range, against their
 * names, then every named code back through the name lookup, and last the joystick button formula.
 * The expected values are literals, so a shifted table entry shows up even where the round trip
 * still agrees.
 */
#include "Runtime/Input/KeyCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(KeyCodes, NamesByCode)
{
    struct Case { int code; const char* name; };
    const Case cases[] = {
        {8, "backspace"}, {9, "tab"}, {12, "clear"}, {13, "return"}, {19, "pause"}, {27, "escape"}, {32, "space"},
        {33, "!"}, {48, "0"}, {64, "@"}, {91, "["}, {97, "a"}, {126, "~"}, {127, "delete"},
        {160, "world 0"}, {255, "world 95"}, {256, "[0]"}, {265, "[9]"}, {266, "[.]"}, {270, "[+]"}, {271, "enter"}, {272, "equals"},
        {273, "up"}, {276, "left"}, {281, "page down"}, {282, "f1"}, {296, "f15"},
        {300, "numlock"}, {301, "caps lock"}, {304, "left shift"}, {306, "left ctrl"}, {308, "left alt"}, {310, "left cmd"}, {322, "undo"},
        {323, "mouse 0"}, {329, "mouse 6"}, {330, "joystick button 0"}, {349, "joystick button 19"},
        {350, "joystick 1 button 0"}, {364, "joystick 1 button 14"}, {669, "joystick 16 button 19"},
        // Codes without a name, and codes outside the table.
        {0, ""}, {7, ""}, {10, ""}, {65, ""}, {90, ""}, {128, ""}, {159, ""}, {297, ""}, {299, ""}, {670, ""}, {-1, ""}, {100000, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeToName(c.code), c.name) << c.code;
}

TEST(KeyCodes, EveryNamedCodeRoundTripsAndLookupIsExact)
{
    int named = 0;
    // The unnamed codes are 0 to 7, 10, 11, 14 to 18, 20 to 26, 28 to 31, 65 to 90, 128 to 159 and
    // 297 to 299: 8 + 2 + 5 + 7 + 4 + 26 + 32 + 3 = 87.
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        const std::string_view name = KeyCodeToName(code);
        if (name.empty())
            continue;
        ++named;
        EXPECT_EQ(KeyNameToCode(name), code) << name;
    }
    // 670 codes less the 87 without a name.
    EXPECT_EQ(named, 583);

    // Apart from the empty name, each just misses a real one by case, a trailing space or a number
    // one too high.
    const char* unknown[] = {"", "A", "Left Shift", "left shift ", "joystick 17 button 0", "joystick 1 button 20", "mouse 7", "world 96", "f16"};
    for (const char* name : unknown)
        EXPECT_EQ(KeyNameToCode(name), 0) << name;
}

TEST(KeyCodes, JoystickButtonCodes)
{
    struct Case { int joystick, button, code; };
    const Case cases[] = {{0, 0, 330}, {0, 19, 349}, {1, 0, 350}, {1, 14, 364}, {16, 19, 669}, {17, 0, 0}, {-1, 0, 0}, {1, 20, 0}, {1, -1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetJoystickButtonKeyCode(c.joystick, c.button), c.code) << c.joystick << " " << c.button;
}
} // namespace
