#pragma once
// The in-app web view as the game finds it in a scene: a component with two fixed pages.
// The platform layer's view derives from it and shows them; this base has no view to show.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Platform
{
class WebViewController : public NuvroEngine::NovaBehaviour
{
public:
    virtual void ShowFirstPage() {}
    virtual void ShowSecondPage() {}
};
} // namespace Game::Platform
