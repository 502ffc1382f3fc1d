#pragma once
// The part of the box and polygon colliders that follows the tiling of the sprite drawn
// on their GameObject. Stored right after the Collider2D fields: m_SpriteTilingProperty
// (its fields, aligned after adaptiveTiling), m_AutoTiling (bool), align.

#include "Runtime/2D/SpriteTiling.h"

class GameObject;

class ColliderTilingExtension
{
public:
    virtual ~ColliderTilingExtension() = default;

    void ResetTilingToDefaults() { m_AutoTiling = false; }
    // Tiling is active when the collider follows it and the sprite is sliced or tiled.
    bool IsTilingActive() const { return m_AutoTiling && m_SpriteTilingProperty.drawMode != 0; }
    virtual void RecreateCollider() = 0;
    // A changed property is copied in and, with auto tiling, the collider rebuilt.
    void OnSpriteTilingPropertyChange(const SpriteTilingProperty& property);
    // Copies the renderer's current tiling state without rebuilding.
    void RefreshFromRenderer(GameObject& gameObject);

    template<typename Fields>
    void TransferTiling(Fields& fields);

    bool m_AutoTiling = false;
    SpriteTilingProperty m_SpriteTilingProperty;
};

template<typename Fields>
void ColliderTilingExtension::TransferTiling(Fields& fields)
{
    SpriteTilingProperty& p = m_SpriteTilingProperty;
    fields.Record("m_SpriteTilingProperty", "SpriteTilingProperty", &p, [&] {
        fields.Value("border", p.border);
        fields.Value("pivot", p.pivot);
        fields.Value("oldSize", p.oldSize);
        fields.Value("newSize", p.newSize);
        fields.Basic("adaptiveTilingThreshold", p.adaptiveTilingThreshold);
        fields.Basic("drawMode", p.drawMode);
        fields.Basic("adaptiveTiling", p.adaptiveTiling);
        fields.Align();
    }, 0x800011);
    fields.Basic("m_AutoTiling", m_AutoTiling, 0x800000);
    fields.Align();
}
