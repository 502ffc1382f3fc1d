#pragma once
// A figure's 3D model as the screens spawn it from the object pool: it is bound to one owned
// figure and follows its changes, and wears a texture on the materials of its first two
// renderers, the first of which gives the default look's texture. Its extra object (none
// for most models) is the part that some screens hide while they show the model.

#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace Game::Figures
{
class FigureModel : public NuvroEngine::NovaBehaviour
{
public:
    // Binds the figure (none unbinds), moving the change handler to it.
    void SetFigure(ScriptRuntime::Ref<FigureInstance> figure);
    const ScriptRuntime::Ref<FigureInstance>& get_Figure() const { return m_Figure; }
    const ScriptRuntime::Ref<NuvroEngine::GameObject>& get_ExtraObject() const { return m_ExtraObject; }
    void SetTexture(ScriptRuntime::Ref<NuvroEngine::Texture> texture);
    // The first renderer's main texture; none without a renderer.
    ScriptRuntime::Ref<NuvroEngine::Texture> DefaultTexture();
    // What the model shows of a change of its figure; nothing by default.
    virtual void OnFigureChanged() {}
    void OnDestroy() { SetFigure(nullptr); }

    ScriptRuntime::Ref<FigureInstance> m_Figure;
    // The texture worn last.
    ScriptRuntime::Ref<NuvroEngine::Texture> m_Texture;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_ExtraObject;
};
} // namespace Game::Figures
