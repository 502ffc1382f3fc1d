/*
 * Builds the parts of a sprite animation out of toolkit sprites, and tears them down when the
 * asset, its clip or the collection is missing. Setting another collection runs Rebuild, which
 * leaves the building to the base class; the base's part hooks are overridden here to make toolkit
 * parts and to hand them the collection.
 */
#include "Game/Core/SpriteAnimation/ToolkitSpriteAnimationState.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

void ToolkitSpriteAnimationState::Rebuild()
{
    // In play mode a rebuild before initialisation is only noted in RebuildPending, and nothing is
    // built or destroyed yet.
    if (NuvroEngine::Application::isPlaying() && !Initialized)
    {
        RebuildPending = true;
        return;
    }
    if (m_Asset.Get() != nullptr && m_Asset->Clip() != nullptr && m_SpriteCollection != nullptr)
    {
        Ref<NuvroEngine::Transform> own = transform();
        const NuvroEngine::Vector3 scale = own->localScale();
        own->set_localScale(NuvroEngine::Vector3{1, 1, 1});
        BuildAndPlace();
        own->set_localScale(scale);
        return;
    }
    if (m_Root.Get() != nullptr)
    {
        NuvroEngine::Object::DestroyImmediate(m_Root->gameObject().Get());
        // The root and both part lists are dropped together, so that none of them refers to a
        // destroyed part.
        m_Root = nullptr;
        m_Parts.clear();
        m_ActiveParts.clear();
    }
}

Ref<SpritePart> ToolkitSpriteAnimationState::CreatePart()
{
    return ToolkitSpritePart::Create();
}

void ToolkitSpriteAnimationState::InitPart(SpritePart* part, SpriteLayerData* layer, bool rename)
{
    const Sprite2D::SpriteCollection* extra[] = {m_SpriteCollection};
    part->Init(m_Asset, layer, PixelsPerUnit, rename, extra);
}

void ToolkitSpriteAnimationState::set_SpriteCollection(const Sprite2D::SpriteCollection* collection)
{
    // Setting the same collection again keeps the parts; setting null goes on to Rebuild, which
    // removes them.
    if (collection == m_SpriteCollection)
        return;
    m_SpriteCollection = collection;
    Rebuild();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::ToolkitSpriteAnimationState, Game::Core::SpriteAnimationState, "Game.Core.dll", "Game.Core", "ToolkitSpriteAnimationState")
{
}
