/*
 * Keeps the state of the tower battle in file-level statics, one set for the whole process, which
 * the static getters and setters read and write without checks. Begin counts a start and then runs
 * the installed function. State set for one battle stays until it is overwritten or ResetStatics
 * puts back the starting values.
 */
#include "Game/Tower/TowerBattleContext.h"

#include <utility>

namespace Game::Tower
{
namespace
{
bool s_TowerBattleRunning = false;
int32_t s_TowerEntryKind = 0;
int32_t s_TowerFloor = 0;
int32_t s_TowerStep = TowerBattleContext::kNoStep;
bool s_TowerDirectorEnabled = false;
int32_t s_TowerDirectorStarts = 0;
// Built on first use, so the string is ready even if another file's static initialisation asks for
// it.
std::string& TowerReturnScene()
{
    static std::string scene;
    return scene;
}
std::function<void()>& TowerDirectorStart()
{
    static std::function<void()> start;
    return start;
}
} // namespace

bool TowerBattleContext::IsRunning()
{
    return s_TowerBattleRunning;
}

void TowerBattleContext::SetRunning(bool running)
{
    s_TowerBattleRunning = running;
}

int32_t TowerBattleContext::CurrentEntryKind()
{
    return s_TowerEntryKind;
}

void TowerBattleContext::SetCurrentEntryKind(int32_t kind)
{
    s_TowerEntryKind = kind;
}
int32_t TowerBattleContext::Floor()
{
    return s_TowerFloor;
}

void TowerBattleContext::SetFloor(int32_t floor)
{
    s_TowerFloor = floor;
}

int32_t TowerBattleContext::CurrentStep()
{
    return s_TowerStep;
}

void TowerBattleContext::SetCurrentStep(int32_t step)
{
    s_TowerStep = step;
}

const std::string& TowerBattleContext::ReturnScene()
{
    return TowerReturnScene();
}

void TowerBattleContext::SetReturnScene(std::string scene)
{
    TowerReturnScene() = std::move(scene);
}

bool TowerBattleContext::DirectorEnabled()
{
    return s_TowerDirectorEnabled;
}

void TowerBattleContext::SetDirectorEnabled(bool enabled)
{
    s_TowerDirectorEnabled = enabled;
}

void TowerBattleContext::Begin()
{
    // Counted before the call, so the count rises even with no start installed, and a start that
    // reads BeginCount finds itself included.
    ++s_TowerDirectorStarts;
    if (TowerDirectorStart())
        TowerDirectorStart()();
}

int32_t TowerBattleContext::BeginCount()
{
    return s_TowerDirectorStarts;
}

void TowerBattleContext::InstallBegin(std::function<void()> begin)
{
    TowerDirectorStart() = std::move(begin);
}

void TowerBattleContext::ResetStatics()
{
    SetRunning(false);
    SetCurrentEntryKind(0);
    s_TowerFloor = 0;
    s_TowerStep = kNoStep;
    s_TowerDirectorEnabled = false;
    s_TowerDirectorStarts = 0;
    // Cleared in place, so a reference handed out earlier by ReturnScene stays valid and now reads
    // as empty.
    TowerReturnScene().clear();
    TowerDirectorStart() = nullptr;
}
} // namespace Game::Tower
