/*
 * Connects a button's click to a fixed run of skip steps and keeps the request that the skip
 * leaves behind. The installed steps and the request are shared by all buttons, so the request
 * outlasts the behaviour that raised it and stays until it is set again. Start and OnDestroy pair
 * up around the click handler, whose id is 0 while no click is listened to.
 */
#include "Game/Missions/OpeningSkipButton.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/Sprite2D/UIItem.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Missions
{
namespace
{
bool s_SkipRequested = false;
OpeningSkipSteps* s_Steps = nullptr;
} // namespace

OpeningSkipSteps* OpeningSkipSteps::Installed()
{
    return s_Steps;
}

void OpeningSkipSteps::Install(OpeningSkipSteps* steps)
{
    s_Steps = steps;
}

bool OpeningSkipButton::get_skipRequested()
{
    return s_SkipRequested;
}

void OpeningSkipButton::set_skipRequested(bool requested)
{
    s_SkipRequested = requested;
}

void OpeningSkipButton::Start()
{
    // A second Start adds no second handler, so one click cannot run the steps twice.
    if (button == nullptr || m_ClickHandler != 0)
        return;
    m_ClickHandler = button->Item().OnClick.Add([this] { Skip(); });
}

void OpeningSkipButton::OnDestroy()
{
    // The button may outlive this behaviour; its clicks must not reach a destroyed one.
    if (button != nullptr && m_ClickHandler != 0)
        button->Item().OnClick.Remove(m_ClickHandler);
    m_ClickHandler = 0;
}

void OpeningSkipButton::Skip()
{
    NuvroEngine::Debug::Log(System::String::New(kSkipLog));
    OpeningSkipSteps* steps = OpeningSkipSteps::Installed();
    if (steps == nullptr)
        return;
    steps->MarkConversationsPlayed();
    steps->CompleteTutorialSteps();
    for (int32_t id : kStarterFigureIds)
        steps->GiveStarterFigure(id);
    // The request is only raised here and not lowered: on a save with the opening completed an
    // earlier value stays as it is.
    if (!steps->OpeningCompleted())
        set_skipRequested(true);
    steps->FinishMission(kFinishedMission);
    steps->OpenMission(kOpenedMission);
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::OpeningSkipButton, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "OpeningSkipButton")
{
    using Game::Missions::OpeningSkipButton;
    c.Field("button", &OpeningSkipButton::button);
    c.Method("Start", &OpeningSkipButton::Start);
    c.Method("OnDestroy", &OpeningSkipButton::OnDestroy);
    c.Method("Skip", &OpeningSkipButton::Skip);
}
