/*
 * Forwards the calls of a script's keyboard to the one controller the shell has installed, held
 * here in a static pointer. The pointer is looked up anew in each call, so keyboard objects share
 * the controller's text and status, and an object made before the controller arrives can still use
 * it later. The constructor's parameters are handed over only if the controller exists at that
 * moment.
 */
#include "PlatformDependent/iPhonePlayer/IosTouchScreenKeyboard.h"

#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "Runtime/Input/PlatformInputHooks.h"

namespace
{
// Never deleted here, so whoever installed the controller must pass null before destroying it.
IKeyboardController* s_Controller = nullptr;
}

IKeyboardController* GetKeyboardController()
{
    return s_Controller;
}

void SetKeyboardController(IKeyboardController* controller)
{
    s_Controller = controller;
    // The engine closes the keyboard before a scene load through its hook.
    SetCloseKeyboardHook(controller != nullptr ? &CloseKeyboardBeforeSceneLoad : nullptr);
}

IosTouchScreenKeyboard::IosTouchScreenKeyboard(const core::string& text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                                               bool alert, const core::string& placeholder, int32_t characterLimit)
    : m_KeyboardType(keyboardType), m_Placeholder(placeholder), m_Autocorrection(autocorrection), m_Multiline(multiline), m_Secure(secure),
      m_Alert(alert), m_CharacterLimit(characterLimit)
{
    if (s_Controller != nullptr)
    {
        KeyboardParameters parameters;
        parameters.keyboardType = m_KeyboardType;
        parameters.autocorrection = m_Autocorrection;
        parameters.multiline = m_Multiline;
        parameters.secure = m_Secure;
        parameters.alert = m_Alert;
        // Both strings go over as bare pointers, and this one belongs to the caller, so a
        // controller that needs it after the call must copy it.
        parameters.text = text.c_str();
        parameters.placeholder = m_Placeholder.c_str();
        parameters.characterLimit = m_CharacterLimit;
        s_Controller->SetParameters(parameters);
    }
    // Comes after the parameters, so the keyboard appears with them already set; the request is
    // made even without a controller.
    RequestKeyboardShow();
}

core::string IosTouchScreenKeyboard::GetText() const
{
    return s_Controller != nullptr ? s_Controller->GetText() : core::string(kMemString);
}

void IosTouchScreenKeyboard::SetText(const core::string& text)
{
    if (s_Controller != nullptr)
        s_Controller->SetText(text);
}

void IosTouchScreenKeyboard::SetHideInput(bool hide)
{
    if (s_Controller != nullptr)
        s_Controller->SetHideInput(hide);
}

bool IosTouchScreenKeyboard::IsActive() const
{
    return s_Controller != nullptr && s_Controller->IsActive();
}

void IosTouchScreenKeyboard::SetActive(bool active)
{
    if (s_Controller == nullptr)
        return;
    // Acts at once, unlike the constructor, which only files a request.
    if (active)
        s_Controller->Show();
    else
        s_Controller->Hide();
}

int32_t IosTouchScreenKeyboard::GetStatus() const
{
    // Without the shell's keyboard the script's keyboard can never be used: cancelled.
    return s_Controller != nullptr ? s_Controller->GetStatus() : kKeyboardStatusCanceled;
}

void IosTouchScreenKeyboard::SetCharacterLimit(int32_t limit)
{
    // Kept even without a controller, so GetCharacterLimit returns the last value set.
    m_CharacterLimit = limit;
    if (s_Controller != nullptr)
        s_Controller->SetCharacterLimit(limit);
}

void IosTouchScreenKeyboard::GetSelection(int32_t& start, int32_t& length) const
{
    // Gives the caller an empty selection at 0 when no controller fills it in.
    start = 0;
    length = 0;
    if (s_Controller != nullptr)
        s_Controller->GetSelection(start, length);
}

void IosTouchScreenKeyboard::SetSelection(int32_t start, int32_t length)
{
    if (s_Controller != nullptr)
        s_Controller->SetSelection(start, length);
}

void CloseKeyboardBeforeSceneLoad()
{
    if (s_Controller != nullptr)
        s_Controller->Hide();
}
