#pragma once
// The add-friend page: the player types another player's friend code on the on-screen
// keyboard, sees it grouped in fours with a cursor after the last character, and submits
// it; a valid code that is neither the player's own nor a friend's is added as a friend
// (which starts the friend request), and two seconds later the page is finished. The
// widgets are reached through the page's hooks: the code text, the two panels and the
// layout position of a character of the shown code.

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/CoreModule/TouchScreenKeyboard.h"

namespace Game::Online
{
class MatchSession;

class AddFriendEntry
{
public:
    // The keyboard's status once the player pressed done, and once the player cancelled.
    static constexpr int32_t kKeyboardDone = 1;
    static constexpr int32_t kKeyboardCancelled = 2;
    static constexpr float kFinishDelay = 2.0f;

    struct Position
    {
        float x, y, z;
    };

    // Remembers where the cursor stands as its home.
    void Awake() { m_CursorHome = CursorPosition; }
    void Start() {}
    // Starts the page over: an empty code, the entry panel, the cursor at home and a new
    // keyboard.
    void Open();
    // Reads the keyboard while editing, and moves the submitted code's wait on by the
    // frame's scaled time.
    void Update(float scaledDeltaSeconds);
    void OnDisable();

    ScriptRuntime::InterlockedEvent<> Finished;
    ScriptRuntime::InterlockedEvent<> Cancelled;

    // The session whose friends the code joins, and the progress of the add-a-friend
    // achievement.
    MatchSession* Session = nullptr;
    std::function<void()> ReportFriendAdded;
    // The widgets: the code text shown, the panels, the x in world space of a character of
    // the shown text, and half the cursor's width.
    std::function<void(const ScriptRuntime::Ref<System::String>&)> ShowCode;
    std::function<void(bool entry, bool confirmation)> ShowPanels;
    std::function<float(int32_t characterIndex)> CharacterWorldX;
    float CursorHalfWidth = 0.0f;
    Position CursorPosition{0.0f, 0.0f, 0.0f};

    const std::u16string& TypedCode() const { return m_TypedCode; }
    bool IsEditing() const { return m_Editing; }
    bool IsSubmitting() const { return m_Submitting; }
    const ScriptRuntime::Ref<NuvroEngine::TouchScreenKeyboard>& Keyboard() const { return m_Keyboard; }

private:
    void Submit();
    void Show(const std::u16string& code);

    std::u16string m_TypedCode;
    std::u16string m_LastCode;
    ScriptRuntime::Ref<NuvroEngine::TouchScreenKeyboard> m_Keyboard;
    Position m_CursorHome{0.0f, 0.0f, 0.0f};
    bool m_Editing = false;
    bool m_Submitting = false;
    float m_FinishWait = 0.0f;
};
} // namespace Game::Online
