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
    // scene-change work while it is set.
    virtual bool ShowTitle() const { return false; }
    // Brings the title up over the running scene.
    virtual void ShowTitle(bool playIntro, bool instant) { (void)playIntro, (void)instant; }
    virtual void AddLanguageChanged(const LanguageChangedHandler& handler) = 0;
    // Takes out the last handler equal to this one (same target and method).
    virtual void RemoveLanguageChanged(const LanguageChangedHandler& handler) = 0;

    // The manager of the running scenes, or null when none is there.
    static ITitleTransitionManager* Instance();
    // Installs the manager (null removes it); the caller keeps ownership.
    static void SetInstance(ITitleTransitionManager* manager);

    // Set by the start-up scene once its intro has played; the manager reads and clears
    // it, so the title knows it follows the intro.
    static bool IntroFinished();
    static void SetIntroFinished(bool finished);
};
} // namespace Game::FrontEnd
