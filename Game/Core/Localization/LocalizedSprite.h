#pragma once
// Swaps a toolkit sprite to the current language's sprite collection, keeping the sprite
// it shows by name: the collection is loaded from the resources at prefix + language
// code + suffix. ApplyAtEndOfFrame does it once the frame is drawn, for sprites that are
// set up during the frame.

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/Sprite2D/Sprite.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class LocalizedSprite : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kCollectionPrefix = "SpriteCollections/";
    static constexpr const char* kCollectionSuffix = "_Sprites";

    void Apply();
    void ApplyAtEndOfFrame();
    ScriptRuntime::IEnumerator ApplyAfterFrame();

    // The toolkit sprite of this object.
    void SetSprite(Sprite2D::Sprite* sprite) { m_Sprite = sprite; }

private:
    Sprite2D::Sprite* m_Sprite = nullptr;
};
} // namespace Game::Core
