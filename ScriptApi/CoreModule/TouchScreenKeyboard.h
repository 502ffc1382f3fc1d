#pragma once
// The script handle of the on-screen keyboard. Opening one makes a native peer whose
// address the handle keeps; the keyboard on screen is the shell's one keyboard, so most
// properties act on it whatever handle they are called on. Destroying the handle (or its
// finaliser) frees only the peer, once; the keyboard on screen stays as it is.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    Social = 9,
    Search = 10,
};

// The constructor's arguments as the engine reads them: flags 0 or 1.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
    int32_t characterLimit;
};

class TouchScreenKeyboard : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
              Ref<System::String> textPlaceholder, int32_t characterLimit);
    ~TouchScreenKeyboard() override;

    // An empty placeholder and no character limit.
    static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                         bool secure, bool alert);
    static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                         bool secure, bool alert, Ref<System::String> textPlaceholder, int32_t characterLimit);
    static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                                         bool secure);

    void Destroy();
    // Whether the application's platform has an on-screen keyboard.
    static bool isSupported();
    // Whether the platform of that code has one: 8 and 11 (the phone and tablet players),
    // 31 and 32.
    static bool IsSupportedOn(int32_t platform);

    Ref<System::String> text();
    void set_text(Ref<System::String> value);
    static void set_hideInput(bool hide);
    bool active();
    void set_active(bool value);
    // False once the handle is destroyed.
    bool done();
    // 0 while editing, another value once editing ended; 2 when the shell has no keyboard.
    int32_t status();
    void set_characterLimit(int32_t limit);
    bool canGetSelection() const { return m_CanGetSelection; }
    bool canSetSelection() const { return m_CanSetSelection; }
    IntSpan selection();
    // Raises ArgumentOutOfRangeException unless 0 <= start, 0 <= length and
    // start + length <= the text's length.
    void set_selection(IntSpan value);
    static bool visible();

    System::IntPtr m_KeyboardPtr;
    bool m_CanGetSelection;
    bool m_CanSetSelection;
};
} // namespace NuvroEngine
