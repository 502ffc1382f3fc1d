#pragma once
// An asset that decides each character typed into a rich-text input field set to the
// custom validation. It may edit the text and move the position itself; it returns the
// character to insert, 0 for none.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace RichText
{
class RichInputValidator : public NuvroEngine::ScriptableObject
{
public:
    virtual char16_t Validate(ScriptRuntime::Ref<System::String>& text, int32_t& position, char16_t ch)
    {
        (void)text;
        (void)position;
        return ch;
    }
};
} // namespace RichText
