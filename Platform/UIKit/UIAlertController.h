#pragma once
// A modal alert with actions. Nobody taps here: an answer is scripted beforehand
// (ScriptAnswer), and presenting an alert delivers it through the main run loop after
// the given number of turns, as the system delivers a tap. Without a script the first
// action is tapped at the first turn, so that a player run never hangs on an alert.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct UIAlertAction
{
    std::string title;
    int style = 0;   // 0 default, 1 cancel, 2 destructive
    std::function<void()> handler;
};

class UIAlertController : public std::enable_shared_from_this<UIAlertController>
{
public:
    static std::shared_ptr<UIAlertController> alertControllerWithTitle(const std::string& title, const std::string& message, int preferredStyle);

    void addAction(UIAlertAction action);
    const std::string& title() const { return m_Title; }
    const std::string& message() const { return m_Message; }
    void setTitle(std::string title) { m_Title = std::move(title); }
    void setMessage(std::string message) { m_Message = std::move(message); }
    int preferredStyle() const { return m_Style; }
    const std::vector<UIAlertAction>& actions() const { return m_Actions; }
    bool isPresented() const { return m_Presented; }

    // The next presented alert taps the action with this title after the main run loop
    // turned that many times (0: at the first turn).
    static void ScriptAnswer(const std::string& actionTitle, unsigned afterTurns);
    // The alerts presented since the last reset, oldest first.
    static std::vector<std::shared_ptr<UIAlertController>> PresentedForTests();
    static void ResetForTests();

    // Called by the presenting view controller.
    void DidPresent();

private:
    UIAlertController() = default;
    void Tap(const std::string& actionTitle, unsigned turnsLeft);

    std::string m_Title;
    std::string m_Message;
    int m_Style = 0;
    bool m_Presented = false;
    std::vector<UIAlertAction> m_Actions;
};
