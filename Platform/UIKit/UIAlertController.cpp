#include "Platform/UIKit/UIAlertController.h"

#include <deque>
#include <mutex>

#include "Platform/Foundation/NSRunLoop.h"

namespace
{
struct ScriptedAnswer
{
    std::string title;
    unsigned afterTurns;
};

std::mutex s_AlertMutex;
std::deque<ScriptedAnswer> s_Script;
std::vector<std::shared_ptr<UIAlertController>> s_Presented;
}

std::shared_ptr<UIAlertController> UIAlertController::alertControllerWithTitle(const std::string& title, const std::string& message, int preferredStyle)
{
    std::shared_ptr<UIAlertController> alert(new UIAlertController());
    alert->m_Title = title;
    alert->m_Message = message;
    alert->m_Style = preferredStyle;
    return alert;
}

void UIAlertController::addAction(UIAlertAction action)
{
    m_Actions.push_back(std::move(action));
}

void UIAlertController::ScriptAnswer(const std::string& actionTitle, unsigned afterTurns)
{
    std::lock_guard<std::mutex> lock(s_AlertMutex);
    s_Script.push_back({actionTitle, afterTurns});
}

std::vector<std::shared_ptr<UIAlertController>> UIAlertController::PresentedForTests()
{
    std::lock_guard<std::mutex> lock(s_AlertMutex);
    return s_Presented;
}

void UIAlertController::ResetForTests()
{
    std::lock_guard<std::mutex> lock(s_AlertMutex);
    s_Script.clear();
    s_Presented.clear();
}

void UIAlertController::DidPresent()
{
    m_Presented = true;
    ScriptedAnswer answer{m_Actions.empty() ? std::string() : m_Actions.front().title, 0};
    {
        std::lock_guard<std::mutex> lock(s_AlertMutex);
        s_Presented.push_back(shared_from_this());
        if (!s_Script.empty())
        {
            answer = s_Script.front();
            s_Script.pop_front();
        }
    }
    Tap(answer.title, answer.afterTurns);
}

void UIAlertController::Tap(const std::string& actionTitle, unsigned turnsLeft)
{
    std::shared_ptr<UIAlertController> self = shared_from_this();
    NSRunLoop::currentRunLoop().performBlock([self, actionTitle, turnsLeft] {
        if (turnsLeft > 0)
        {
            self->Tap(actionTitle, turnsLeft - 1);
            return;
        }
        self->m_Presented = false;
        for (const UIAlertAction& action : self->m_Actions)
        {
            if (action.title == actionTitle)
            {
                if (action.handler)
                    action.handler();
                return;
            }
        }
    });
}
