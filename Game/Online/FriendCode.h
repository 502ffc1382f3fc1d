#pragma once
// The rules of the friend code, every player's one user id: twelve characters from a fixed
// alphabet, shown in groups of four with a separator between the groups.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Online
{
class FriendCode
{
public:
    // Letters and digits that cannot be mistaken for one another; 32 of them, so a random
    // byte's low five bits pick one without bias.
    static constexpr const char* Alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    static constexpr int32_t GroupSize = 4;
    static constexpr int32_t Length = 12;
    static constexpr char16_t GroupSeparator = u'-';
    // The display form of a full code: the code and a separator between each two groups.
    static constexpr int32_t DisplayLength = Length + Length / GroupSize - 1;

    // A new code from the operating system's random source, so that codes cannot be
    // foreseen and no seeded random stream of the game is moved on.
    static ScriptRuntime::Ref<System::String> Generate();
    // The first twelve characters grouped in fours, blanks standing for missing ones. A
    // missing code is a null reference error.
    static ScriptRuntime::Ref<System::String> Format(const ScriptRuntime::Ref<System::String>& code);
    // False (logged) for a missing or empty text, a wrong length or a character outside
    // the alphabet.
    static bool IsValid(const System::String* text);
    static bool IsValidChar(char16_t character);
};
} // namespace Game::Online
