#include "Classes/UI/Keyboard/KeyboardDelegate.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/IosTouchScreenKeyboard.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
constexpr double kHideDelaySeconds = 0.05;

struct KeyboardShellState
{
    std::unique_ptr<KeyboardDelegate> instance;
    bool hideInputRequested = false;
    bool hideInputApplied = true;
    UIView* mainView = nullptr;
    float safeAreaLeft = 0.0f;
    float safeAreaRight = 0.0f;
};

KeyboardShellState& Shell()
{
    static KeyboardShellState s_State;
    return s_State;
}

void ReportProgrammingError(const char* message)
{
    DebugStringToFile(message, __FILE__, __LINE__, kLogModeAssert);
}

// UIKit keyboard types by the engine's keyboard type index.
constexpr int64_t kKeyboardTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 8};

bool InRanges(char16_t unit)
{
    struct Range { char16_t first, last; };
    static constexpr Range kRanges[] = {
        {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122}, {0x2139, 0x2139}, {0x2194, 0x2199},
        {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x2328, 0x2328}, {0x23CF, 0x23CF}, {0x23E9, 0x23F3}, {0x23F8, 0x23FA}, {0x25AA, 0x25AB},
        {0x25B6, 0x25B6}, {0x25C0, 0x25C0}, {0x25FB, 0x25FE}, {0x2600, 0x2604}, {0x260E, 0x260E}, {0x2611, 0x2611}, {0x2614, 0x2615},
        {0x2618, 0x2618}, {0x261D, 0x261D}, {0x2620, 0x2620}, {0x2622, 0x2623}, {0x2626, 0x2626}, {0x262A, 0x262A}, {0x262E, 0x262F},
        {0x2638, 0x263A}, {0x2648, 0x2653}, {0x2660, 0x2660}, {0x2663, 0x2663}, {0x2665, 0x2666}, {0x2668, 0x2668}, {0x267B, 0x267B},
        {0x267F, 0x267F}, {0x2692, 0x2694}, {0x2696, 0x2697}, {0x2699, 0x2699}, {0x269B, 0x269C}, {0x26A0, 0x26A1}, {0x26AA, 0x26AB},
        {0x26B0, 0x26B1}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26C8, 0x26C8}, {0x26CE, 0x26CF}, {0x26D1, 0x26D1}, {0x26D3, 0x26D4},
        {0x26E9, 0x26EA}, {0x26F0, 0x26F5}, {0x26F7, 0x26FA}, {0x26FD, 0x26FD}, {0x2702, 0x2702}, {0x2705, 0x2705}, {0x2708, 0x270D},
        {0x270F, 0x270F}, {0x2712, 0x2712}, {0x2714, 0x2714}, {0x2716, 0x2716}, {0x271D, 0x271D}, {0x2721, 0x2721}, {0x2728, 0x2728},
        {0x2733, 0x2734}, {0x2744, 0x2744}, {0x2747, 0x2747}, {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757},
        {0x2763, 0x2764}, {0x2795, 0x2797}, {0x27A1, 0x27A1}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2934, 0x2935}, {0x2B05, 0x2B07},
        {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299},
    };
    for (const Range& range : kRanges)
    {
        if (unit >= range.first && unit <= range.last)
            return true;
    }
    return false;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsCombining(char16_t unit) { return (unit >= 0x0300 && unit <= 0x036F) || (unit >= 0x20D0 && unit <= 0x20FF) || (unit >= 0xFE00 && unit <= 0xFE0F); }

// Splits text into composed character sequences: a surrogate pair or a unit, with the
// combining marks and variation selectors that follow it.
template<typename Visit>
bool AnySequence(const std::u16string& text, Visit&& visit)
{
    size_t i = 0;
    while (i < text.size())
    {
        size_t end = i + 1;
        if (IsHighSurrogate(text[i]) && end < text.size() && IsLowSurrogate(text[end]))
            ++end;
        while (end < text.size() && IsCombining(text[end]))
            ++end;
        if (visit(text.data() + i, end - i))
            return true;
        i = end;
    }
    return false;
}

bool ContainsRange(const std::u16string& text, NSRange range)
{
    return range.location >= 0 && range.length >= 0 && int64_t(range.location) + range.length <= int64_t(text.size());
}
} // namespace

bool IsEmojiSequence(const char16_t* units, size_t count)
{
    if (count == 0)
        return false;
    const char16_t first = units[0];
    if (count >= 2 && IsHighSurrogate(first))
    {
        const uint32_t codePoint = 0x10000u + ((uint32_t(first) - 0xD800u) << 10) + (uint32_t(units[1]) - 0xDC00u);
        return codePoint >= 0x1D000 && codePoint <= 0x1F9FF;
    }
    if (count >= 2 && units[1] == 0x20E3)
        return true;
    return InRanges(first);
}

std::u16string UTF8ToUTF16Text(const char* text)
{
    std::u16string result;
    if (text == nullptr)
        return result;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes != 0)
    {
        uint32_t codePoint = *bytes;
        int extra = codePoint >= 0xF0 ? 3 : codePoint >= 0xE0 ? 2 : codePoint >= 0xC0 ? 1 : 0;
        if (extra > 0)
            codePoint &= (0x3Fu >> extra);
        ++bytes;
        for (; extra > 0 && (*bytes & 0xC0) == 0x80; --extra, ++bytes)
            codePoint = (codePoint << 6) | (*bytes & 0x3Fu);
        // Damaged text (a cut sequence or a stray byte) keeps its readable part.
        if (extra > 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
            codePoint = 0xFFFD;
        if (codePoint >= 0x10000)
        {
            result.push_back(char16_t(0xD800 + ((codePoint - 0x10000) >> 10)));
            result.push_back(char16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        }
        else
            result.push_back(char16_t(codePoint));
    }
    return result;
}

std::string UTF16ToUTF8Text(const std::u16string& text)
{
    std::string result(text.size() * 4, '\0');
    size_t length = 0;
    ConvertUTF16ToUTF8(reinterpret_cast<const uint16_t*>(text.data()), text.size(), result.data(), &length);
    result.resize(length);
    return result;
}

void KeyboardDelegate::Initialize()
{
    KeyboardShellState& shell = Shell();
    if (shell.instance != nullptr)
    {
        ReportProgrammingError("[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    shell.instance = std::make_unique<KeyboardDelegate>();
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    KeyboardShellState& shell = Shell();
    if (shell.instance == nullptr)
        shell.instance = std::make_unique<KeyboardDelegate>();
    return *shell.instance;
}

KeyboardDelegate* KeyboardDelegate::InstanceIfCreated()
{
    return Shell().instance.get();
}

void KeyboardDelegate::StartReorientation()
{
    KeyboardDelegate* instance = InstanceIfCreated();
    if (instance != nullptr && instance->m_Active)
        instance->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (KeyboardDelegate* instance = InstanceIfCreated())
        instance->m_Rotating = false;
}

void KeyboardDelegate::Destroy()
{
    Shell().instance.reset();
}

void KeyboardDelegate::DestroyInstanceForTests()
{
    KeyboardShellState& shell = Shell();
    shell.instance.reset();
    shell.hideInputRequested = false;
    shell.hideInputApplied = true;
}

KeyboardDelegate::KeyboardDelegate()
{
    KeyboardShellState& shell = Shell();
    if (shell.instance != nullptr)
        ReportProgrammingError("You can have only one instance of KeyboardDelegate");
    m_TextView.setHidden(true);
    m_TextView.shouldChange = [this](NSRange range, const std::u16string& replacement) {
        return ContainsRange(m_TextView.text(), range) && currentTextShouldChange(m_TextView, range, replacement);
    };
    m_TextField.shouldChange = [this](NSRange range, const std::u16string& replacement) {
        return ContainsRange(m_TextField.text(), range) && currentTextShouldChange(m_TextField, range, replacement);
    };
    m_TextField.shouldReturn = [this] {
        textInputDone();
        return true;
    };
    m_WidthConstraint = m_TextField.frame().width;
    CreateToolbar(m_ViewToolbar, nullptr);
    CreateToolbar(m_FieldToolbar, &m_TextField);
    m_ObserverToken = UIKeyboard::shared().addObserver([this](UIKeyboardNotice notice, CGRect endFrame, UITextInputView* input) { OnKeyboardNotice(notice, endFrame, input); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    UIKeyboard::shared().removeObserver(m_ObserverToken);
    UIDelayedCalls::shared().cancelPreviousPerformRequests(this);
    SetViewTouchProcessing(&m_ViewToolbar, 2);
    SetViewTouchProcessing(&m_FieldToolbar, 2);
}

void KeyboardDelegate::CreateToolbar(KeyboardToolbar& toolbar, UIView* view)
{
    toolbar.setFrame(CGRect{0, 840, 320, 40});
    // Touches on the toolbar belong to it alone, never to the game.
    SetViewTouchProcessing(&toolbar, 0);
    toolbar.setHidden(false);
    toolbar.customView = view;
    toolbar.hasDone = toolbar.hasCancel = true;
}

void KeyboardDelegate::ApplyTraits(UITextInputView& input, const KeyboardParam& param, int64_t capitalization)
{
    input.keyboardType = param.keyboardType;
    input.autocorrectionType = param.autocorrectionType;
    input.keyboardAppearance = param.appearance;
    input.autocapitalizationType = capitalization;
    input.secureTextEntry = param.secure;
}

void KeyboardDelegate::setKeyboardParams(const KeyboardParam& param)
{
    if (m_EditView != nullptr && !m_EditView->isHidden())
    {
        UIDelayedCalls::shared().cancelPreviousPerformRequests(this);
        if (param.multiline != m_CachedParam.multiline || param.secure != m_CachedParam.secure || param.keyboardType != m_CachedParam.keyboardType ||
            param.autocorrectionType != m_CachedParam.autocorrectionType || param.appearance != m_CachedParam.appearance)
            hideUIDelayed();
    }
    m_CachedParam = param;
    // The caller's strings are copied below; none is kept.
    m_CachedParam.text = nullptr;
    m_CachedParam.placeholder = "";
    m_KeyboardType = param.keyboardType;
    if (m_Active)
        hide();
    m_InitialText = UTF8ToUTF16Text(param.text);
    m_CharacterLimit = param.characterLimit;
    m_Multiline = param.multiline;
    const int64_t capitalization = param.keyboardType == 3 || param.keyboardType == 7 || param.keyboardType == 10 ? 0 : 2;
    if (m_Multiline)
    {
        m_TextView.setText(m_InitialText);
        ApplyTraits(m_TextView, param, capitalization);
        m_InputView = &m_TextView;
        m_EditView = &m_TextView;
    }
    else
    {
        m_TextField.setText(m_InitialText);
        ApplyTraits(m_TextField, param, capitalization);
        m_TextField.setPlaceholder(UTF8ToUTF16Text(param.placeholder));
        m_InputView = &m_TextField;
        m_EditView = &m_FieldToolbar;
    }
    shouldHideInput(Shell().hideInputRequested);
    m_Status = kKeyboardVisible;
    m_Active = true;
    m_Opened = true;
}

void KeyboardDelegate::show()
{
    UIDelayedCalls::shared().cancelPreviousPerformRequests(this);
    if (m_InputView == nullptr)
        return;
    if (!m_InputView->isFirstResponder())
    {
        m_EditView->setHidden(true);
        if (UIView* mainView = Shell().mainView)
            mainView->addSubview(*m_EditView);
        m_InputView->becomeFirstResponder();
    }
    m_InputView->reloadInputViews();
}

void KeyboardDelegate::hide()
{
    UIDelayedCalls::shared().cancelPreviousPerformRequests(this);
    UIDelayedCalls::shared().performAfterDelay(this, kHideDelaySeconds, [this] { hideUIDelayed(); });
}

void KeyboardDelegate::hideUIDelayed()
{
    if (m_InputView != nullptr)
        m_InputView->resignFirstResponder();
    if (m_EditView != nullptr)
    {
        m_EditView->removeFromSuperview();
        m_EditView->setHidden(true);
    }
}

void KeyboardDelegate::systemHideKeyboard()
{
    if (m_Rotating)
        return;
    // Only the multi-line view can be the first responder among the edit views.
    m_Active = m_EditView == &m_TextView && m_TextView.isFirstResponder();
    if (m_EditView != nullptr)
        m_EditView->setHidden(true);
    m_Area = CGRect{};
}

void KeyboardDelegate::shouldHideInput(bool hide)
{
    switch (m_KeyboardType)
    {
        case 0: case 1: case 2: case 3: case 7: case 9: case 10:
            m_InputHidden = hide;
            break;
        default:
            m_InputHidden = false;
            break;
    }
}

void KeyboardDelegate::updateInputHidden()
{
    KeyboardShellState& shell = Shell();
    if (!shell.hideInputApplied)
    {
        shouldHideInput(shell.hideInputRequested);
        shell.hideInputApplied = true;
    }
    m_TextField.returnKeyType = m_InputHidden ? 9 : 0;
    if (m_EditView != nullptr)
        m_EditView->setHidden(m_InputHidden);
    if (m_InputView != nullptr)
        m_InputView->setHidden(m_InputHidden);
}

void KeyboardDelegate::positionInput(CGRect keyboard, float x, float y)
{
    const KeyboardShellState& shell = Shell();
    const float left = shell.safeAreaLeft, right = shell.safeAreaRight;
    if (m_Multiline)
    {
        const float height = NuvroGetScreenDPI() > 300.0f ? 75.0f : 100.0f;
        m_TextView.setFrame(CGRect{left, y - height, keyboard.width - left - right, height});
    }
    else
    {
        m_FieldToolbar.setFrame(CGRect{0.0f, y - 40.0f, keyboard.width, 40.0f});
        CGRect field = m_TextField.frame();
        field.width = keyboard.width - left - right - 174.0f;
        m_TextField.setFrame(field);
        m_WidthConstraint = field.width;
    }
    m_Area = CGRect{x, y, keyboard.width, keyboard.height};
    updateInputHidden();
}

void KeyboardDelegate::OnKeyboardNotice(UIKeyboardNotice notice, CGRect endFrame, UITextInputView* input)
{
    UIView* mainView = Shell().mainView;
    const float mainHeight = mainView != nullptr ? mainView->boundsHeight() : 0.0f;
    // The keyboard's frame in the main view: the window frame less the view's origin.
    const CGRect frame{endFrame.x - (mainView != nullptr ? mainView->frame().x : 0.0f), endFrame.y - (mainView != nullptr ? mainView->frame().y : 0.0f),
                       endFrame.width, endFrame.height};
    switch (notice)
    {
        case UIKeyboardWillShowNotification:
            if (m_InputView != nullptr)
            {
                const float y = mainHeight - frame.height;
                positionInput(CGRect{frame.x, y, frame.width, frame.height}, frame.x, y);
            }
            break;
        case UIKeyboardDidShowNotification:
            m_Active = true;
            break;
        case UIKeyboardWillHideNotification:
            systemHideKeyboard();
            break;
        case UIKeyboardDidChangeFrameNotification:
            m_Active = true;
            if (frame.y >= mainHeight)
                systemHideKeyboard();
            else if (m_InputView != nullptr)
            {
                const float y = mainHeight - frame.height;
                positionInput(CGRect{frame.x, y, frame.width, frame.height}, frame.x, y);
            }
            break;
        case UITextFieldTextDidEndEditingNotification:
            (void)input;
            textInputDone();
            break;
    }
}

void KeyboardDelegate::textInputDone()
{
    if (m_Status == kKeyboardVisible)
        m_Status = kKeyboardDone;
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    m_Status = kKeyboardCanceled;
    hide();
}

void KeyboardDelegate::textInputLostFocus()
{
    if (m_Status == kKeyboardVisible)
        m_Status = kKeyboardLostFocus;
    hide();
}

void KeyboardDelegate::becomeFirstResponder()
{
    if (m_Status == kKeyboardVisible && m_InputView != nullptr)
        m_InputView->becomeFirstResponder();
}

std::u16string KeyboardDelegate::getText() const
{
    if (m_Status == kKeyboardCanceled)
        return m_InitialText;
    return m_InputView != nullptr ? m_InputView->text() : std::u16string();
}

void KeyboardDelegate::setText(const std::u16string& text)
{
    if (m_InputView != nullptr)
        m_InputView->setText(text);
}

NSRange KeyboardDelegate::querySelection() const
{
    return m_InputView != nullptr ? m_InputView->selectedRange() : NSRange{};
}

void KeyboardDelegate::assignSelection(NSRange range)
{
    if (m_InputView != nullptr)
        m_InputView->setSelectedRange(range);
}

bool KeyboardDelegate::currentTextShouldChange(UITextInputView& input, NSRange range, const std::u16string& replacement)
{
    const std::u16string& text = input.text();
    const int64_t current = int64_t(text.size());
    const int64_t limit = m_CharacterLimit;
    const int64_t newLength = current - range.length + int64_t(replacement.size());
    if (limit == 0 || newLength <= limit)
        return true;
    if (AnySequence(replacement, [](const char16_t* units, size_t count) { return IsEmojiSequence(units, count); }))
        return false;
    // Deleting is always allowed, even above the limit.
    if (newLength < current)
        return true;
    const int64_t keep = current - range.length < limit ? range.length + limit - current : 0;
    std::u16string changed = text;
    changed.replace(size_t(range.location), size_t(range.length), replacement.substr(0, size_t(std::max<int64_t>(keep, 0))));
    input.setText(changed);
    return false;
}

CGRect KeyboardDelegate::queryArea() const
{
    if (m_EditView == nullptr || m_EditView->isHidden())
        return m_Area;
    const CGRect edit = m_EditView->frame();
    if (m_Area.width <= 0.0f && m_Area.height <= 0.0f)
        return edit;
    const float left = std::min(m_Area.x, edit.x), top = std::min(m_Area.y, edit.y);
    const float rightEdge = std::max(m_Area.x + m_Area.width, edit.x + edit.width), bottom = std::max(m_Area.y + m_Area.height, edit.y + edit.height);
    return CGRect{left, top, rightEdge - left, bottom - top};
}

void KeyboardCreate(int32_t keyboardTypeIndex, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                    const char* placeholder, int32_t characterLimit)
{
    KeyboardParam param;
    param.text = text;
    param.placeholder = placeholder != nullptr ? placeholder : "";
    param.keyboardType = keyboardTypeIndex >= 0 && keyboardTypeIndex < int32_t(std::size(kKeyboardTypes)) ? kKeyboardTypes[keyboardTypeIndex] : 0;
    param.autocorrectionType = autocorrection ? 0 : 1;
    param.appearance = alert ? 1 : 0;
    param.multiline = multiline;
    param.secure = secure;
    param.characterLimit = characterLimit;
    KeyboardDelegate::Instance().setKeyboardParams(param);
}

void KeyboardShow()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated())
        keyboard->show();
}

void KeyboardHide()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated())
        keyboard->textInputLostFocus();
}

void KeyboardSetText(const char* text)
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated())
        keyboard->setText(UTF8ToUTF16Text(text));
}

std::string KeyboardGetText()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated();
    return keyboard != nullptr ? UTF16ToUTF8Text(keyboard->getText()) : std::string();
}

bool KeyboardIsActive()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated();
    return keyboard != nullptr && keyboard->active();
}

int32_t KeyboardGetStatus()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated();
    return keyboard != nullptr ? keyboard->status() : kKeyboardCanceled;
}

void KeyboardSetInputHidden(bool hidden)
{
    KeyboardShellState& shell = Shell();
    shell.hideInputRequested = hidden;
    shell.hideInputApplied = false;
    KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated();
    if (keyboard != nullptr && keyboard->active())
        keyboard->updateInputHidden();
}

void KeyboardSetCharacterLimit(int32_t limit)
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated())
        keyboard->setCharacterLimit(limit);
}

void KeyboardGetSelection(int32_t& start, int32_t& length)
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated();
    const NSRange range = keyboard != nullptr ? keyboard->querySelection() : NSRange{};
    start = range.location;
    length = range.length;
}

void KeyboardSetSelection(int32_t start, int32_t length)
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfCreated())
        keyboard->assignSelection(NSRange{start, length});
}

void SetKeyboardMainView(UIView* view, float safeAreaLeft, float safeAreaRight)
{
    KeyboardShellState& shell = Shell();
    shell.mainView = view;
    shell.safeAreaLeft = safeAreaLeft;
    shell.safeAreaRight = safeAreaRight;
}

namespace
{
// The engine's script keyboard object speaks to the shell's keyboard through this.
class ShellKeyboardController final : public IKeyboardController
{
public:
    void SetParameters(const KeyboardParameters& parameters) override
    {
        KeyboardCreate(parameters.keyboardType, parameters.autocorrection, parameters.multiline, parameters.secure, parameters.alert, parameters.text,
                       parameters.placeholder, parameters.characterLimit);
    }
    void Show() override { KeyboardShow(); }
    void Hide() override { KeyboardHide(); }
    core::string GetText() override { return core::string(KeyboardGetText().c_str(), kMemString); }
    void SetText(const core::string& text) override { KeyboardSetText(text.c_str()); }
    void SetHideInput(bool hide) override { KeyboardSetInputHidden(hide); }
    bool IsActive() override { return KeyboardIsActive(); }
    int32_t GetStatus() override { return KeyboardGetStatus(); }
    void SetCharacterLimit(int32_t limit) override { KeyboardSetCharacterLimit(limit); }
    void GetSelection(int32_t& start, int32_t& length) override { KeyboardGetSelection(start, length); }
    void SetSelection(int32_t start, int32_t length) override { KeyboardSetSelection(start, length); }
};

ShellKeyboardController s_ShellKeyboardController;
} // namespace

void InstallShellKeyboardController()
{
    SetKeyboardController(&s_ShellKeyboardController);
}

void RemoveShellKeyboardController()
{
    if (GetKeyboardController() == &s_ShellKeyboardController)
        SetKeyboardController(nullptr);
}
