#pragma once
// Test support: a shell keyboard controller that keeps what the engine hands it (the
// parameters, text, selection and flags) and answers with the status a test sets.

#include <cstdint>
#include <string>

#include "PlatformDependent/iPhonePlayer/IosTouchScreenKeyboard.h"

class RecordingKeyboardController : public IKeyboardController
{
public:
    void SetParameters(const KeyboardParameters& parameters) override
    {
        text = parameters.text;
        placeholder = parameters.placeholder;
        type = parameters.keyboardType;
        secure = parameters.secure;
        multiline = parameters.multiline;
        limit = parameters.characterLimit;
    }
    void Show() override { active = true; }
    void Hide() override { active = false; }
    core::string GetText() override { return core::string(text.c_str()); }
    void SetText(const core::string& value) override { text = value.c_str(); }
    void SetHideInput(bool hide) override { hidden = hide; }
    bool IsActive() override { return active; }
    int32_t GetStatus() override { return status; }
    void SetCharacterLimit(int32_t value) override { limit = value; }
    void GetSelection(int32_t& start, int32_t& length) override { start = selectionStart, length = selectionLength; }
    void SetSelection(int32_t start, int32_t length) override { selectionStart = start, selectionLength = length; }

    std::string text, placeholder;
    int32_t type = -1, limit = -1, status = 0, selectionStart = 0, selectionLength = 0;
    bool secure = false, multiline = false, active = false, hidden = false;
};
