/*
 * Models text editing, the keyboard's notices and delayed calls. An input becoming or resigning
 * first responder goes through the shared keyboard, which records it and tells the observers.
 * Typing ends in Replace, where the delegate can refuse the change before text and caret move.
 * Delayed calls are separate: they wait in a list until RunDue is called.
 */
#include "Platform/UIKit/UITextInput.h"

#include <algorithm>

#include "Platform/Base/Clock.h"

UIKeyboard& UIKeyboard::shared()
{
    static UIKeyboard s_Keyboard;
    return s_Keyboard;
}

int UIKeyboard::addObserver(Observer observer)
{
    m_Observers.emplace_back(m_NextToken, std::move(observer));
    return m_NextToken++;
}

void UIKeyboard::removeObserver(int token)
{
    m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(), [&](const auto& entry) { return entry.first == token; }), m_Observers.end());
}

void UIKeyboard::post(UIKeyboardNotice notice, CGRect endFrame, UITextInputView* input)
{
    // Observers may remove themselves while being told.
    const std::vector<std::pair<int, Observer>> observers = m_Observers;
    for (const auto& entry : observers)
        entry.second(notice, endFrame, input);
}

void UIKeyboard::Became(UITextInputView* input)
{
    // Read before the pointer changes. When focus passes straight from one input to another the
    // keyboard is already up, so only the frame notice is posted.
    const bool wasUp = m_FirstResponder != nullptr;
    m_FirstResponder = input;
    if (!wasUp)
        post(UIKeyboardWillShowNotification, VisibleFrame());
    post(UIKeyboardDidChangeFrameNotification, VisibleFrame());
    if (!wasUp)
        post(UIKeyboardDidShowNotification, VisibleFrame());
}

void UIKeyboard::Resigned(UITextInputView* input)
{
    // An input that is not first responder gives up nothing, so no notices go out.
    if (m_FirstResponder != input)
        return;
    // Cleared before posting, so observers asking for the first responder during the hide notices
    // get null.
    m_FirstResponder = nullptr;
    post(UIKeyboardWillHideNotification, HiddenFrame());
    post(UIKeyboardDidChangeFrameNotification, HiddenFrame());
    if (!input->isMultiline())
        post(UITextFieldTextDidEndEditingNotification, HiddenFrame(), input);
}

void UIKeyboard::ResetForTests()
{
    // The token counter runs on, so a token from before the reset cannot remove an observer added
    // later.
    m_Observers.clear();
    m_FirstResponder = nullptr;
    m_WindowWidth = 320.0f;
    m_WindowHeight = 568.0f;
}

UITextInputView::~UITextInputView()
{
    // The keyboard holds a plain pointer, which must not outlive the input. No notices are posted
    // here.
    if (UIKeyboard::shared().m_FirstResponder == this)
        UIKeyboard::shared().m_FirstResponder = nullptr;
}

void UITextInputView::setText(const std::u16string& text)
{
    m_Text = text;
    m_Selection = NSRange{int32_t(m_Text.size()), 0};
}

void UITextInputView::setSelectedRange(NSRange range)
{
    const int32_t size = int32_t(m_Text.size());
    // Location is clamped first because the room left for length depends on it: with 5 units of
    // text, {3, 9} becomes {3, 2}.
    range.location = std::clamp(range.location, 0, size);
    range.length = std::clamp(range.length, 0, size - range.location);
    m_Selection = range;
}

bool UITextInputView::isFirstResponder() const
{
    return UIKeyboard::shared().firstResponder() == this;
}

bool UITextInputView::becomeFirstResponder()
{
    if (!isFirstResponder())
        UIKeyboard::shared().Became(this);
    return true;
}

bool UITextInputView::resignFirstResponder()
{
    UIKeyboard::shared().Resigned(this);
    return true;
}

void UITextInputView::Replace(NSRange range, const std::u16string& replacement)
{
    if (shouldChange && !shouldChange(range, replacement))
        return;
    // Measured after the delegate has run, since it may itself have changed the text. Replacing
    // {2, 2} of "hello" with "XY" gives "heXYo" with the caret at 4.
    const size_t size = m_Text.size();
    const size_t location = std::min(size_t(std::max(range.location, 0)), size);
    const size_t length = std::min(size_t(std::max(range.length, 0)), size - location);
    m_Text.replace(location, length, replacement);
    m_Selection = NSRange{int32_t(location + replacement.size()), 0};
}

void UITextInputView::Type(const std::u16string& replacement)
{
    NSRange range = m_Selection;
    // Backspace with nothing selected takes the unit before the caret.
    if (replacement.empty() && range.length == 0)
    {
        if (range.location == 0)
            return;
        // A caret at 3 gives {2, 1}, so the delegate is asked about the very unit to be deleted.
        range = NSRange{range.location - 1, 1};
    }
    Replace(range, replacement);
}

void UITextInputView::TapReturn()
{
    if (m_Multiline)
    {
        // A line break is ordinary typing, so it replaces the selection and can be refused by
        // shouldChange.
        Type(u"\n");
        return;
    }
    if (shouldReturn)
        shouldReturn();
}

UIDelayedCalls& UIDelayedCalls::shared()
{
    static UIDelayedCalls s_Calls;
    return s_Calls;
}

void UIDelayedCalls::SetClock(Clock* clock)
{
    m_Clock = clock;
}

double UIDelayedCalls::Now() const
{
    return (m_Clock != nullptr ? *m_Clock : GetSystemClock()).GetElapsedSeconds();
}

void UIDelayedCalls::performAfterDelay(const void* target, double seconds, std::function<void()> call)
{
    m_Calls.push_back(DelayedCall{target, Now() + seconds, m_NextOrder++, std::move(call)});
}

void UIDelayedCalls::cancelPreviousPerformRequests(const void* target)
{
    m_Calls.erase(std::remove_if(m_Calls.begin(), m_Calls.end(), [&](const DelayedCall& entry) { return entry.target == target; }), m_Calls.end());
}

void UIDelayedCalls::RunDue()
{
    const double now = Now();
    // Due calls are moved out of m_Calls before any runs, so a call may schedule others without
    // disturbing the loop. Those wait for the next RunDue, even with a delay of zero.
    std::vector<DelayedCall> due;
    for (auto it = m_Calls.begin(); it != m_Calls.end();)
    {
        if (it->due <= now)
        {
            due.push_back(std::move(*it));
            it = m_Calls.erase(it);
        }
        else
            ++it;
    }
    // Calls due at the same moment run in the order they were scheduled, which the order number
    // records.
    std::stable_sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) { return a.due < b.due || (a.due == b.due && a.order < b.order); });
    for (DelayedCall& entry : due)
        entry.call();
}

void UIDelayedCalls::ResetForTests()
{
    m_Calls.clear();
    m_Clock = nullptr;
}
