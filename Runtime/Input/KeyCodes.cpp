/*
 * Translates between key codes and names through two tables built at compile time. BuildKeyNames
 * fills an array indexed by code, and BuildNameIndex then hashes those names into a table of
 * codes, so it must come second. KeyCodeToName is a plain array read; KeyNameToCode hashes the
 * name, probes the second table and confirms the match in the first.
 */
#include "Runtime/Input/KeyCodes.h"

#include <array>

namespace
{
// Longest name: "joystick 16 button 19" (21 characters).
constexpr int kMaxKeyNameLength = 24;

// Fixed storage lets the names exist at compile time. A name too long for the array makes the
// build fail, as a constant expression may not write out of bounds.
struct KeyName
{
    char text[kMaxKeyNameLength] = {};
    uint8_t length = 0;

    constexpr void Append(std::string_view part)
    {
        for (char c : part)
            text[length++] = c;
    }
    constexpr void AppendNumber(int value)
    {
        // The higher digits go first through the recursion: 19 appends 1, then 9.
        if (value >= 10)
            AppendNumber(value / 10);
        text[length++] = char('0' + value % 10);
    }
    constexpr std::string_view View() const { return std::string_view(text, length); }
};

using KeyNameTable = std::array<KeyName, kKeyCodeCount>;

constexpr void SetName(KeyNameTable& table, int code, std::string_view name)
{
    table[code] = KeyName{};
    table[code].Append(name);
}

constexpr void SetNames(KeyNameTable& table, int firstCode, std::initializer_list<std::string_view> names)
{
    int code = firstCode;
    for (std::string_view name : names)
        SetName(table, code++, name);
}

constexpr KeyNameTable BuildKeyNames()
{
    KeyNameTable table{};
    SetNames(table, 8, {"backspace", "tab"});
    SetName(table, 12, "clear");
    SetName(table, 13, "return");
    SetName(table, 19, "pause");
    SetName(table, 27, "escape");
    SetName(table, 32, "space");
    // Codes 33 to 64 and 91 to 126 are named by their own character. The gap from 65 to 90, the
    // capital letters, stays unnamed.
    for (int code = 33; code <= 64; ++code)
        table[code].text[table[code].length++] = char(code);
    for (int code = 91; code <= 126; ++code)
        table[code].text[table[code].length++] = char(code);
    SetName(table, 127, "delete");
    for (int world = 0; world <= 95; ++world)
    {
        table[160 + world].Append("world ");
        table[160 + world].AppendNumber(world);
    }
    for (int digit = 0; digit <= 9; ++digit)
    {
        table[256 + digit].Append("[");
        table[256 + digit].AppendNumber(digit);
        table[256 + digit].Append("]");
    }
    // A list runs on from its first code, here 266 to 272, so inserting or removing a name shifts
    // the codes of those after it.
    SetNames(table, 266, {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals"});
    SetNames(table, 273, {"up", "down", "right", "left", "insert", "home", "end", "page up", "page down"});
    for (int function = 1; function <= 15; ++function)
    {
        // f1 lands on 281 + 1 = 282 and f15 on 296.
        table[281 + function].Append("f");
        table[281 + function].AppendNumber(function);
    }
    SetNames(table, 300, {"numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl", "left ctrl", "right alt", "left alt",
                          "right cmd", "left cmd", "left super", "right super", "alt gr", "compose", "help", "print screen", "sys req", "break",
                          "menu", "power", "euro", "undo"});
    for (int button = 0; button < kMouseButtonCount; ++button)
    {
        table[kKeyMouse0 + button].Append("mouse ");
        table[kKeyMouse0 + button].AppendNumber(button);
    }
    for (int joystick = 0; joystick <= kMaxJoystickNumber; ++joystick)
    {
        for (int button = 0; button < kJoystickButtonCount; ++button)
        {
            // Each joystick takes 20 codes: button 7 of joystick 3 is 330 + 20 * 3 + 7 = 397. The
            // last one, 330 + 320 + 19 = 669, just fits the table of 670.
            KeyName& name = table[kKeyJoystickButton0 + kJoystickButtonCount * joystick + button];
            name.Append("joystick ");
            if (joystick > 0)
            {
                name.AppendNumber(joystick);
                name.Append(" ");
            }
            name.Append("button ");
            name.AppendNumber(button);
        }
    }
    return table;
}

constexpr KeyNameTable kKeyNames = BuildKeyNames();

// Name lookup: open addressing over a power-of-two table of codes, hashed with FNV-1a.
// Built at compile time, so nothing is allocated or freed at run time.
constexpr int kNameIndexSize = 2048;

constexpr uint32_t HashName(std::string_view name)
{
    uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    return hash;
}

constexpr std::array<int16_t, kNameIndexSize> BuildNameIndex()
{
    std::array<int16_t, kNameIndexSize> index{};
    // Starts at 1 because 0 marks a free slot. At most 669 codes go into 2048 slots, so the
    // probing finds a free one.
    for (int code = 1; code < kKeyCodeCount; ++code)
    {
        if (kKeyNames[code].length == 0)
            continue;
        uint32_t slot = HashName(kKeyNames[code].View()) & (kNameIndexSize - 1);
        while (index[slot] != 0)
            slot = (slot + 1) & (kNameIndexSize - 1);
        index[slot] = int16_t(code);
    }
    return index;
}

constexpr std::array<int16_t, kNameIndexSize> kNameIndex = BuildNameIndex();
} // namespace

std::string_view KeyCodeToName(int code)
{
    if (code < 0 || code >= kKeyCodeCount)
        return {};
    return kKeyNames[code].View();
}

int KeyNameToCode(std::string_view name)
{
    if (name.empty())
        return 0;
    // Hash, mask and step must be those of BuildNameIndex, or names would be missed. An unknown
    // name ends at a free slot, which exists because the table is never full.
    for (uint32_t slot = HashName(name) & (kNameIndexSize - 1);; slot = (slot + 1) & (kNameIndexSize - 1))
    {
        const int code = kNameIndex[slot];
        if (code == 0)
            return 0;
        if (kKeyNames[code].View() == name)
            return code;
    }
}

int GetJoystickButtonKeyCode(int joystick, int button)
{
    if (joystick < 0 || joystick > kMaxJoystickNumber || button < 0 || button >= kJoystickButtonCount)
        return 0;
    return kKeyJoystickButton0 + kJoystickButtonCount * joystick + button;
}
