#pragma once
// A component that removes its parent object, reached by an engine message, an animation
// event or a message send.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class ParentDestroyer : public NuvroEngine::NovaBehaviour
{
public:
    // Destroys the parent's game object, with this object and its siblings, at the end
    // of the frame.
    void DestroyParent();
};
} // namespace Game::Story
