#pragma once
// A mask: its graphic's shape is written into the stencil buffer (drawn or not), the
// maskable graphics below it draw only inside that shape, and a pop pass afterwards
// returns the buffer to the bits of the masks above.

#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"
#include "ScriptApi/UI/MaterialModifier.h"

namespace NuvroEngine::UI
{
class Graphic;

class Mask : public UIBehaviour, public IMaterialModifier
{
public:
    // Stencil buffers have eight bits, one per nesting level.
    static constexpr int32_t kMaxDepth = 8;

    void ctor() { m_ShowGraphic = true; }

    bool showGraphic() const { return m_ShowGraphic; }
    void set_showGraphic(bool value);
    // The graphic on the mask's object, looked up once found.
    Graphic* graphic();
    // Active and enabled, with a graphic.
    virtual bool IsMaskActive();
    // The material the mask's graphic writes the stencil with; the base material when the
    // mask is inactive or nested too deep.
    Ref<NuvroEngine::Material> ModifyMaterial(NuvroEngine::Material* baseMaterial) override;

    void OnEnable() override;
    void OnDisable() override;

    bool m_ShowGraphic = true;
    Ref<NuvroEngine::Component> m_Graphic;
    Ref<NuvroEngine::Material> m_WriteMaterial;
    Ref<NuvroEngine::Material> m_ClearMaterial;
};
} // namespace NuvroEngine::UI
