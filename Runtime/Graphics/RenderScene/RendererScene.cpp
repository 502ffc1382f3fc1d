#include "Runtime/Graphics/RenderScene/RendererScene.h"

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
