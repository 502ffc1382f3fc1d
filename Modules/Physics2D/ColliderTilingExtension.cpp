/*
 * Keeps a collider's copy of its sprite's tiling and rebuilds the collider when a pushed change
 * differs and auto tiling is on.
 */
#include "Modules/Physics2D/Public/ColliderTilingExtension.h"

void ColliderTilingExtension::OnSpriteTilingPropertyChange(const SpriteTilingProperty& property)
{
    if (property.IsEquivalent(m_SpriteTilingProperty))
        return;
    // Stored even with auto tiling off, so the copy stays current.
    m_SpriteTilingProperty = property;
    if (m_AutoTiling)
        RecreateCollider();
}

void ColliderTilingExtension::RefreshFromRenderer(GameObject& gameObject)
{
    SpriteTilingServices& services = GetSpriteTilingServices();
    SpriteTilingProperty property;
    if (services.getRendererTiling == nullptr || !services.getRendererTiling(gameObject, property))
        return;
    if (!property.IsEquivalent(m_SpriteTilingProperty))
        m_SpriteTilingProperty = property;
}
