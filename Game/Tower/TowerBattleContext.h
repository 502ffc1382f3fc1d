#pragma once
// What the battle knows of a tower battle's director: whether a tower battle runs, the
// kind of the entry it fights and the step of that entry the director is at, the floor,
// the scene a lost battle returns to, and whether the director leads the battle. The
// battle manager clears the running flag when it goes; the tower screens set the rest,
// and install what starts the director once the battle's start banner shows.

#include <cstdint>
#include <functional>
#include <string>

namespace Game::Tower
{
class TowerBattleContext
{
public:
    static bool IsRunning();
    static void SetRunning(bool running);
    // The kind of the tower entry being fought (0 when none is set).
    static int32_t CurrentEntryKind();
    static void SetCurrentEntryKind(int32_t kind);
    static int32_t Floor();
    static void SetFloor(int32_t floor);
    // The step of the current entry the director is at: kFirstStep as an entry begins,
    // kNoStep while no entry is set.
    static constexpr int32_t kNoStep = -1;
    static constexpr int32_t kFirstStep = 0;
    static int32_t CurrentStep();
    static void SetCurrentStep(int32_t step);
    // The scene a battle of the context returns to after a loss; "" when none is set.
    static const std::string& ReturnScene();
    static void SetReturnScene(std::string scene);
    static bool DirectorEnabled();
    static void SetDirectorEnabled(bool enabled);
    // Starts the director: the installed start, once per call; the count of starts since
    // the last reset is kept for whoever asks.
    static void Begin();
    static int32_t BeginCount();
    static void InstallBegin(std::function<void()> begin);
    // Forgets every flag, the kind, the floor, the step and the installed start (the script runtime's
    // restart).
    static void ResetStatics();
};
} // namespace Game::Tower
