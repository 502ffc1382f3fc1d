#pragma once
// Text input as the engine's on-screen keyboard uses it: a single-line field and a
// multi-line view that edit UTF-16 text with a selection and text traits, become first
// responder to bring up the system keyboard, and ask their delegate before every change.
// The system keyboard is a model: it posts the keyboard notices with its frame when an
// input becomes or stops being first responder, and a script types, pastes, deletes and
// taps return or rotates. Delayed calls run on an injectable clock when the run loop
// asks for the due ones. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/UIKit/UITouch.h"

class Clock;

struct NSRange
{
    int32_t location = 0;
    int32_t length = 0;
};

enum UIKeyboardNotice : int32_t
{
    UIKeyboardWillShowNotification,
    UIKeyboardDidShowNotification,
    UIKeyboardWillHideNotification,
    UIKeyboardDidChangeFrameNotification,
    UITextFieldTextDidEndEditingNotification,
};

class UITextInputView;

// The system keyboard: its frame in window points and the observers of its notices.
class UIKeyboard
{
public:
    static UIKeyboard& shared();

    typedef std::function<void(UIKeyboardNotice notice, CGRect endFrame, UITextInputView* input)> Observer;
    // Returns a token for removeObserver.
    int addObserver(Observer observer);
    void removeObserver(int token);
    void post(UIKeyboardNotice notice, CGRect endFrame, UITextInputView* input = nullptr);

    // The window the keyboard sits at the bottom of, and the keyboard's height.
    void SetWindowSize(float width, float height) { m_WindowWidth = width, m_WindowHeight = height; }
    CGRect VisibleFrame() const { return CGRect{0.0f, m_WindowHeight - m_Height, m_WindowWidth, m_Height}; }
    CGRect HiddenFrame() const { return CGRect{0.0f, m_WindowHeight, m_WindowWidth, m_Height}; }
    UITextInputView* firstResponder() const { return m_FirstResponder; }
    void ResetForTests();

private:
    friend class UITextInputView;
    void Became(UITextInputView* input);
    void Resigned(UITextInputView* input);

    std::vector<std::pair<int, Observer>> m_Observers;
    int m_NextToken = 1;
    UITextInputView* m_FirstResponder = nullptr;
    float m_WindowWidth = 320.0f;
    float m_WindowHeight = 568.0f;
    float m_Height = 216.0f;
};

// UITextField (multiline false) or UITextView (multiline true).
class UITextInputView : public UIView
{
public:
    UITextInputView(CGRect frame, bool multiline) : UIView(frame), m_Multiline(multiline) {}
    ~UITextInputView();

    bool isMultiline() const { return m_Multiline; }
    const std::u16string& text() const { return m_Text; }
    // Sets the text without asking the delegate; the selection moves to the end.
    void setText(const std::u16string& text);
    const std::u16string& placeholder() const { return m_Placeholder; }
    void setPlaceholder(const std::u16string& text) { m_Placeholder = text; }
    NSRange selectedRange() const { return m_Selection; }
    // Clamped to the text.
    void setSelectedRange(NSRange range);

    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t keyboardAppearance = 0;
    int64_t autocapitalizationType = 0;
    bool secureTextEntry = false;
    int64_t returnKeyType = 0;

    bool isFirstResponder() const;
    bool becomeFirstResponder();
    bool resignFirstResponder();
    void reloadInputViews() { ++m_Reloads; }
    int ReloadCount() const { return m_Reloads; }

    // The delegate: asked before each change (range in UTF-16 units of the current text);
    // told when return is tapped.
    std::function<bool(NSRange range, const std::u16string& replacement)> shouldChange;
    std::function<bool()> shouldReturn;

    // The script's hands: replace the selection (typing, pasting; empty replacement with
    // an empty selection deletes the unit before it), replace a range, tap return.
    void Type(const std::u16string& replacement);
    void Replace(NSRange range, const std::u16string& replacement);
    void TapReturn();

private:
    bool m_Multiline;
    std::u16string m_Text;
    std::u16string m_Placeholder;
    NSRange m_Selection;
    int m_Reloads = 0;
};

// performSelector:withObject:afterDelay: and cancelPreviousPerformRequestsWithTarget:.
class UIDelayedCalls
{
public:
    static UIDelayedCalls& shared();

    void SetClock(Clock* clock);
    void performAfterDelay(const void* target, double seconds, std::function<void()> call);
    void cancelPreviousPerformRequests(const void* target);
    // Runs the calls that are due, in the order they fall due.
    void RunDue();
    size_t PendingCount() const { return m_Calls.size(); }
    void ResetForTests();

private:
    struct DelayedCall
    {
        const void* target;
        double due;
        uint64_t order;
        std::function<void()> call;
    };
    double Now() const;

    Clock* m_Clock = nullptr;
    std::vector<DelayedCall> m_Calls;
    uint64_t m_NextOrder = 0;
};
