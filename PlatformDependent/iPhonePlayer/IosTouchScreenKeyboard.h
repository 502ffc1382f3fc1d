#pragma once
// The native object behind a script's on-screen keyboard. The keyboard itself is the
// shell's keyboard controller; until the shell installs one every query answers as a
// keyboard that is not there (inactive, empty text, status cancelled).

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

// The keyboard's status: 0 visible, 1 done, 2 cancelled, 3 lost focus.
enum : int32_t
{
    kKeyboardStatusVisible = 0,
    kKeyboardStatusDone = 1,
    kKeyboardStatusCanceled = 2,
    kKeyboardStatusLostFocus = 3,
};

struct KeyboardParameters
{
    int32_t keyboardType = 0;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    const char* text = "";
    const char* placeholder = "";
    int32_t characterLimit = 0;
};

// What the shell's keyboard controller offers the engine.
class IKeyboardController
{
public:
    virtual ~IKeyboardController() = default;
    virtual void SetParameters(const KeyboardParameters& parameters) = 0;
    virtual void Show() = 0;
    // The text input loses focus, which closes the keyboard.
    virtual void Hide() = 0;
    virtual core::string GetText() = 0;
    virtual void SetText(const core::string& text) = 0;
    virtual void SetHideInput(bool hide) = 0;
    virtual bool IsActive() = 0;
    virtual int32_t GetStatus() = 0;
    virtual void SetCharacterLimit(int32_t limit) = 0;
    virtual void GetSelection(int32_t& start, int32_t& length) = 0;
    virtual void SetSelection(int32_t start, int32_t length) = 0;
};
// Null until the shell's keyboard exists.
IKeyboardController* GetKeyboardController();
void SetKeyboardController(IKeyboardController* controller);

class IosTouchScreenKeyboard
{
public:
    // Hands the parameters to the controller and asks for the keyboard at the next
    // repaint (never inside the script call).
    IosTouchScreenKeyboard(const core::string& text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                           const core::string& placeholder, int32_t characterLimit);

    core::string GetText() const;
    void SetText(const core::string& text);
    void SetHideInput(bool hide);
    bool IsActive() const;
    bool IsVisible() const { return IsActive(); }
    void SetActive(bool active);
    int32_t GetStatus() const;
    bool IsDone() const { return GetStatus() != 0; }
    void SetCharacterLimit(int32_t limit);
    int32_t GetCharacterLimit() const { return m_CharacterLimit; }
    void GetSelection(int32_t& start, int32_t& length) const;
    void SetSelection(int32_t start, int32_t length);

private:
    int32_t m_KeyboardType;
    core::string m_Placeholder;
    bool m_Autocorrection;
    bool m_Multiline;
    bool m_Secure;
    bool m_Alert;
    int32_t m_CharacterLimit;
};

// Before a scene load replaces the scene the keyboard closes.
void CloseKeyboardBeforeSceneLoad();
