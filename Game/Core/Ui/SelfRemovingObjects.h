#pragma once
// Objects that remove themselves as they come to life: AutoDestroy always, and
// RemoveDuringTransition while the title and transition manager plays a transition (an
// object that comes to life after it ended stays). Both act in their wake message; the
// removal takes effect at the end of the frame.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class RemoveDuringTransition : public NuvroEngine::NovaBehaviour
{
public:
    void Awake();
};

class AutoDestroy : public NuvroEngine::NovaBehaviour
{
public:
    void Awake();
};
} // namespace Game::Core
