#include "Runtime/Graphics/RenderScene/RendererScene.h"

#include "Runtime/Graphics/RenderScene/BaseRenderer.h"

namespace
{
RendererScene* s_RendererScene = nullptr;
}

RendererScene* GetRendererScene()
{
    return s_RendererScene;
}

void SetRendererScene(RendererScene* scene)
{
    s_RendererScene = scene;
}

static_assert(kRendererTypeMask < kSceneNodeTypeUnknown, "every renderer type fits a scene node");
static_assert(sizeof(SceneNode) == 32, "two scene nodes a cache line");

uint8_t SceneNodeRendererType(SceneRenderer* renderer)
{
    // The type is kept only when the drawable is the scene renderer itself: preparation then
    // takes the node's renderer as the drawable without asking it.
    const BaseRenderer* drawable = renderer != nullptr ? renderer->GetBaseRenderer() : nullptr;
    const bool same = drawable != nullptr && static_cast<const SceneRenderer*>(drawable) == renderer;
    return same ? static_cast<uint8_t>(drawable->GetRendererType()) : kSceneNodeTypeUnknown;
}
