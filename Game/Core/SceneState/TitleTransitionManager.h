#pragma once
// What the rest of the game sees of the front end's title and transition manager: the
// one manager of the title scenes (none outside them), whether one of its title or
// screen-transition sequences runs, and its language-change notification, raised by the
// language picker after each language step. Behaviours that follow the language add a
// handler while enabled and remove the same handler when disabled.

#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace Game::FrontEnd
{
using LanguageChangedHandler = ScriptRuntime::Delegate<void()>;

class ITitleTransitionManager
{
public:
    virtual ~ITitleTransitionManager() = default;

    virtual bool IsTransitioning() const = 0;
    // Whether the title shows when the map scene starts; the scene loader skips its
    // scene-change work while it is set. The flag is the one below.
    virtual bool ShowTitle() const { return ShowTitleFlag(); }
    // Brings the title up over the running scene.
    virtual void ShowTitle(bool playIntro, bool instant) { (void)playIntro, (void)instant; }
    virtual void AddLanguageChanged(const LanguageChangedHandler& handler) = 0;
    // Takes out the last handler equal to this one (same target and method).
    virtual void RemoveLanguageChanged(const LanguageChangedHandler& handler) = 0;

    // The manager of the running scenes, or null when none is there.
    static ITitleTransitionManager* Instance();
    // Installs the manager (null removes it); the caller keeps ownership.
    static void SetInstance(ITitleTransitionManager* manager);

    // Show the title when the map scene starts: set by the start-up scene once its intro
    // has played, by the map and by the reset of the saved game before they load the map;
    // the title's intro clears it. It outlives the scenes, so it is read also while no
    // manager is there (the start-up scene has none).
    static bool ShowTitleFlag();
    static void SetShowTitleFlag(bool show);
};
} // namespace Game::FrontEnd
