/*
 * Runs friend-code entry from Update, once Awake has recorded the cursor's home and Open has
 * started editing. Each update filters the keyboard's text into m_TypedCode, and done with a valid
 * code leads to Submit. Submit either adds the friend and starts the finishing wait or calls Open
 * to begin again. m_Editing gates the keyboard half of Update and m_Submitting the waiting half.
 */
#include "Game/Online/AddFriendEntry.h"

#include <algorithm>

#include "Game/Online/FriendCode.h"
#include "Game/Online/OnlineSession.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Online
{
using ScriptRuntime::Ref;

namespace
{
void LogEntry(const char* text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}
} // namespace

void AddFriendEntry::Show(const std::u16string& code)
{
    if (ShowCode)
        ShowCode(FriendCode::Format(System::String::NewUtf16(code)));
}

void AddFriendEntry::Open()
{
    LogEntry("Add friend: page opened");
    m_TypedCode.clear();
    // With both codes empty, the first update with no text sees no change and leaves the cursor at
    // home.
    m_LastCode.clear();
    m_Editing = true;
    Show(m_TypedCode);
    if (ShowPanels)
        ShowPanels(true, false);
    CursorPosition = m_CursorHome;
    m_Keyboard = NuvroEngine::TouchScreenKeyboard::Open(System::String::Empty(), NuvroEngine::TouchScreenKeyboardType::Default, false, false, false, false);
}

void AddFriendEntry::Update(float scaledDeltaSeconds)
{
    // The wait is counted before the editing check below, because Submit runs with m_Editing
    // already cleared and the early return would otherwise keep the wait from ever ending.
    if (m_Submitting)
    {
        m_FinishWait -= scaledDeltaSeconds;
        if (m_FinishWait <= 0.0f)
        {
            m_Submitting = false;
            Finished.Invoke();
        }
    }
    if (!m_Editing || m_Keyboard == nullptr)
        return;

    std::u16string typed;
    const Ref<System::String> text = m_Keyboard->text();
    // A null text counts as empty. Valid characters stay, other lower-case letters become capitals
    // without a second look at the alphabet, and the rest are dropped, so "ab1c-d" becomes "ABCD".
    for (char16_t character : text != nullptr ? text->View() : std::u16string_view())
    {
        if (FriendCode::IsValidChar(character))
            typed.push_back(character);
        else if (character >= u'a' && character <= u'z')
            typed.push_back(static_cast<char16_t>(character - u'a' + u'A'));
    }
    m_TypedCode = typed;
    m_Keyboard->set_text(System::String::NewUtf16(m_TypedCode));
    Show(m_TypedCode);

    const int32_t status = m_Keyboard->status();
    if (status == kKeyboardDone)
    {
        if (FriendCode::IsValid(System::String::NewUtf16(m_TypedCode).Get()))
        {
            // Cleared before Submit, since a rejected code makes Submit call Open, which sets it
            // again; the other order would end editing on the restarted page.
            m_Editing = false;
            Submit();
        }
        else
            NuvroEngine::Debug::LogError(System::String::New("Add friend: the code is not a valid friend code"));
    }
    if (status == kKeyboardCancelled)
    {
        // Editing stays on, so the event is raised again on each update for as long as the
        // keyboard reports the cancel.
        Cancelled.Invoke();
        return;
    }
    if (m_TypedCode != m_LastCode)
    {
        if (m_TypedCode.empty())
        {
            CursorPosition = m_CursorHome;
            LogEntry("Add friend: the code is empty");
        }
        else
        {
            // The index skips the separators: after every fourth character one more.
            const int32_t n = static_cast<int32_t>(m_TypedCode.size());
            // Four characters give 3 + 1 = 4, the first separator; five give 4 + 1 = 5, the fifth
            // character itself. The minimum keeps a full or overlong code on the last shown
            // position.
            const int32_t index = std::min(FriendCode::DisplayLength - 1, n - 1 + n / FriendCode::GroupSize);
            if (CharacterWorldX)
                CursorPosition.x = CharacterWorldX(index) + CursorHalfWidth;
            LogEntry("Add friend: the cursor moved");
        }
    }
    m_LastCode = m_TypedCode;
}

void AddFriendEntry::Submit()
{
    const Ref<System::String> code = System::String::NewUtf16(m_TypedCode);
    const bool own = Session != nullptr && Session->OwnId != nullptr && Session->OwnId->View() == code->View();
    // The null test on Session stands before IsFriend, which would otherwise be called through a
    // null pointer.
    if (!FriendCode::IsValid(code.Get()) || Session == nullptr || Session->IsFriend(code.Get()) || own)
    {
        Open();
        return;
    }
    if (ShowPanels)
        ShowPanels(false, true);
    Session->AddFriendById(code);
    if (ReportFriendAdded)
        ReportFriendAdded();
    m_Submitting = true;
    m_FinishWait = kFinishDelay;
}

void AddFriendEntry::OnDisable()
{
    if (m_Keyboard != nullptr)
        m_Keyboard->set_active(false);
}
} // namespace Game::Online
