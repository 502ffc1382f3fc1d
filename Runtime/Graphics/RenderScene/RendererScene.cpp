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
    const BaseRenderer* drawable = renderer != nullptr ? renderer->GetBaseRenderer() : nullptr;
    return drawable != nullptr ? static_cast<uint8_t>(drawable->GetRendererType()) : kSceneNodeTypeUnknown;
}
