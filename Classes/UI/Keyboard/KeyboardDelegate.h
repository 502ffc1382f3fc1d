#pragma once
// The shell's on-screen keyboard: one text input owned by the single KeyboardDelegate,
// a single-line field in a toolbar above the system keyboard or a multi-line view, each
// with Done and Cancel. The engine opens it with parameters, polls text, status and
// selection every frame and may hide the input field so that only the keyboard shows.
// Status: 0 visible, 1 done, 2 canceled, 3 lost focus. Main thread only.

#include <cstdint>
#include <string>

#include "Platform/UIKit/UITextInput.h"

struct KeyboardParam
{
    const char* text = nullptr;  // may be null
    const char* placeholder = "";
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t appearance = 0;
    bool multiline = false;
    bool secure = false;
    int32_t characterLimit = 0;
};

enum KeyboardStatus : int32_t
{
    kKeyboardVisible = 0,
    kKeyboardDone = 1,
    kKeyboardCanceled = 2,
    kKeyboardLostFocus = 3,
};

// A toolbar: a view with its items (an optional custom view, Done, Cancel).
struct KeyboardToolbar : UIView
{
    UIView* customView = nullptr;
    bool hasDone = false;
    bool hasCancel = false;
};

class KeyboardDelegate
{
public:
    // Creates the instance at launch; reported when it exists already.
    static void Initialize();
    // The instance, created on first use.
    static KeyboardDelegate& Instance();
    static KeyboardDelegate* InstanceIfCreated();
    static void StartReorientation();
    static void FinishReorientation();
    // At termination, while the system keyboard and the touch views it observes still
    // exist.
    static void Destroy();
    static void DestroyInstanceForTests();

    KeyboardDelegate();
    ~KeyboardDelegate();
    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

    void setKeyboardParams(const KeyboardParam& param);
    void show();
    void hide();
    void hideUIDelayed();
    void systemHideKeyboard();
    void updateInputHidden();
    void shouldHideInput(bool hide);
    // The keyboard's rectangle (width and height in points) and its top-left corner.
    void positionInput(CGRect keyboard, float x, float y);

    void textInputDone();
    void textInputCancel();
    void textInputLostFocus();
    void becomeFirstResponder();

    std::u16string getText() const;
    void setText(const std::u16string& text);
    NSRange querySelection() const;
    void assignSelection(NSRange range);
    // The character-limit rule; answers whether the input applies the change itself.
    bool currentTextShouldChange(UITextInputView& input, NSRange range, const std::u16string& replacement);

    bool active() const { return m_Active; }
    // Opened and neither done, canceled nor out of focus: typing belongs to its input.
    bool isShowing() const { return m_Opened && m_Status == kKeyboardVisible; }
    int32_t status() const { return m_Status; }
    int32_t characterLimit() const { return m_CharacterLimit; }
    void setCharacterLimit(int32_t limit) { m_CharacterLimit = limit; }
    CGRect queryArea() const;
    bool isInputHidden() const { return m_InputHidden; }

    UITextInputView& textField() { return m_TextField; }
    UITextInputView& textView() { return m_TextView; }
    KeyboardToolbar& fieldToolbar() { return m_FieldToolbar; }
    KeyboardToolbar& viewToolbar() { return m_ViewToolbar; }
    UITextInputView* inputView() const { return m_InputView; }
    UIView* editView() const { return m_EditView; }
    float textFieldWidthConstraint() const { return m_WidthConstraint; }

private:
    void CreateToolbar(KeyboardToolbar& toolbar, UIView* view);
    void OnKeyboardNotice(UIKeyboardNotice notice, CGRect endFrame, UITextInputView* input);
    void ApplyTraits(UITextInputView& input, const KeyboardParam& param, int64_t capitalization);

    UITextInputView m_TextView{CGRect{0, 840, 480, 30}, true};
    KeyboardToolbar m_ViewToolbar;
    float m_WidthConstraint = 0.0f;
    UITextInputView m_TextField{CGRect{0, 0, 120, 30}, false};
    KeyboardToolbar m_FieldToolbar;
    UITextInputView* m_InputView = nullptr;
    UIView* m_EditView = nullptr;
    KeyboardParam m_CachedParam;
    CGRect m_Area;
    std::u16string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    int32_t m_Status = kKeyboardVisible;
    int32_t m_CharacterLimit = 0;
    bool m_Rotating = false;
    bool m_Opened = false;
    int m_ObserverToken = 0;
};

// Whether a composed character sequence (its first one or two UTF-16 units) is an emoji.
bool IsEmojiSequence(const char16_t* units, size_t count);

// The engine's way in: plain values only.
void KeyboardCreate(int32_t keyboardTypeIndex, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                    const char* placeholder, int32_t characterLimit);
void KeyboardShow();
void KeyboardHide();
void KeyboardSetText(const char* text);
std::string KeyboardGetText();
bool KeyboardIsActive();
int32_t KeyboardGetStatus();
void KeyboardSetInputHidden(bool hidden);
void KeyboardSetCharacterLimit(int32_t limit);
void KeyboardGetSelection(int32_t& start, int32_t& length);
void KeyboardSetSelection(int32_t start, int32_t length);

// The main view the edit view is placed in and whose safe area and height count.
void SetKeyboardMainView(UIView* view, float safeAreaLeft, float safeAreaRight);
// Lets the engine's script keyboard object reach this keyboard.
void InstallShellKeyboardController();
void RemoveShellKeyboardController();

std::u16string UTF8ToUTF16Text(const char* text);
std::string UTF16ToUTF8Text(const std::u16string& text);
