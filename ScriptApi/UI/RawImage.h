#pragma once
// A graphic that draws any texture, or the part of it a rectangle in texture coordinates
// picks, as one quad over its rect transform.

#include "ScriptApi/UI/Graphic.h"

namespace NuvroEngine
{
class Texture;
}

namespace NuvroEngine::UI
{
class RawImage : public Graphic
{
public:
    void ctor()
    {
        m_UVRect = NuvroEngine::Rect{0, 0, 1, 1};
        Graphic::ctor();
        useLegacyMeshGeneration = false;
    }
    // The texture when it is live, else the shared white texture.
    Ref<NuvroEngine::Texture> mainTexture() override;
    Ref<NuvroEngine::Texture> texture() { return m_Texture; }
    void set_texture(Ref<NuvroEngine::Texture> value);
    NuvroEngine::Rect uvRect() const { return m_UVRect; }
    void set_uvRect(NuvroEngine::Rect value);
    // Collapses the anchors and sizes the rect to the shown part of the texture in pixels.
    void SnapToNativeSize();

    Ref<NuvroEngine::Texture> m_Texture;
    NuvroEngine::Rect m_UVRect;

protected:
    void OnPopulateMesh(VertexHelper* vh) override;
};
} // namespace NuvroEngine::UI
