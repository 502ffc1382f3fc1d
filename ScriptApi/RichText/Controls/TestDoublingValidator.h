#pragma once
// Test support: a validator that writes each typed character twice into the text itself,
// moves the position past both and hands the character back.

#include <string>

#include "ScriptApi/RichText/Controls/RichInputValidator.h"

namespace RichText
{
class TestDoublingValidator : public RichInputValidator
{
public:
    char16_t Validate(ScriptRuntime::Ref<System::String>& text, int32_t& position, char16_t ch) override
    {
        std::u16string units(text->View());
        units.insert(static_cast<size_t>(position), std::u16string(2, ch));
        text = System::String::NewUtf16(units);
        position += 2;
        return ch;
    }
};
} // namespace RichText
