/*
 * Makes, shows and checks friend codes, all from the alphabet, length and group size in the
 * header. Generate draws one character at a time, IsValid stops at the first broken rule and logs
 * it, and Format only lays out text without checking it.
 */
#include "Game/Online/FriendCode.h"

#include <cstring>
#include <random>
#include <string>

#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Online
{
namespace
{
constexpr size_t kAlphabetSize = 32;
// Stops the build if the alphabet changes length without the constant, since the unbiased pick in
// Generate relies on this size.
static_assert(std::char_traits<char>::length(FriendCode::Alphabet) == kAlphabetSize);

void LogFriendCode(const char* message)
{
    NuvroEngine::Debug::Log(System::String::New(message));
}
} // namespace

ScriptRuntime::Ref<System::String> FriendCode::Generate()
{
    // The library's nondeterministic source reads the operating system's random device.
    std::random_device device;
    std::u16string code;
    // The alphabet's size divides 2^32, so the low bits of a draw pick a character without bias.
    for (int32_t i = 0; i < Length; ++i)
        code.push_back(static_cast<char16_t>(Alphabet[device() % kAlphabetSize]));
    return System::String::NewUtf16(code);
}

ScriptRuntime::Ref<System::String> FriendCode::Format(const ScriptRuntime::Ref<System::String>& code)
{
    const int32_t length = code->Length();
    std::u16string display;
    for (int32_t i = 0; i < Length; ++i)
    {
        display.push_back(i < length ? code->View()[i] : u' ');
        // Separators follow i = 3 and i = 7; the second test leaves out i = 11, the end of the
        // code, which gives 12 + 2 = 14 characters.
        if (i % GroupSize == GroupSize - 1 && i != Length - 1)
            display.push_back(GroupSeparator);
    }
    return System::String::NewUtf16(display);
}

bool FriendCode::IsValid(const System::String* text)
{
    if (text == nullptr || text->Length() == 0)
    {
        LogFriendCode("Friend code is empty");
        return false;
    }
    if (text->Length() != Length)
    {
        LogFriendCode("Friend code has the wrong length");
        return false;
    }
    for (char16_t character : text->View())
        if (!IsValidChar(character))
        {
            LogFriendCode("Friend code holds a character outside its alphabet");
            return false;
        }
    return true;
}

bool FriendCode::IsValidChar(char16_t character)
{
    // Zero is excluded first because strchr would find the alphabet's terminator. The limit of 128
    // comes before the narrowing cast, which would otherwise turn U+0141 into 0x41, the letter A.
    return character != 0 && character < 128 && std::strchr(Alphabet, static_cast<char>(character)) != nullptr;
}
} // namespace Game::Online
