/*
 * Destroys the game object of the parent transform, and with it this component's own object, which
 * is a child of it.
 */
#include "Game/Story/Tutorial/ParentDestroyer.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Story
{
void ParentDestroyer::DestroyParent()
{
    // The object must have a parent, since the result is not checked.
    NuvroEngine::Object::Destroy(transform()->parent()->gameObject().Get());
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::ParentDestroyer, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "ParentDestroyer")
{
    c.Method("DestroyParent", &Game::Story::ParentDestroyer::DestroyParent);
}
