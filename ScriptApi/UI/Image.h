#pragma once
// The image graphic, so far its sprite, the override sprite that controls swap in to show
// a state (null restores the image's own sprite), its type and its fill amount.

#include "ScriptApi/CoreModule/Sprite.h"
#include "ScriptApi/UI/Graphic.h"

namespace NuvroEngine::UI
{
class Image : public Graphic
{
public:
    enum class Type : int32_t
    {
        Simple = 0,
        Sliced = 1,
        Tiled = 2,
        Filled = 3,
    };

    void ctor()
    {
        Graphic::ctor();
        m_FillAmount = 1.0f;
    }
    Type type() const { return m_Type; }
    void set_type(Type value) { m_Type = value; }
    float fillAmount() const { return m_FillAmount; }
    // Kept in 0..1.
    void set_fillAmount(float value) { m_FillAmount = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
    Ref<NuvroEngine::Sprite> sprite() const { return m_Sprite; }
    void set_sprite(Ref<NuvroEngine::Sprite> value) { m_Sprite = std::move(value); }
    Ref<NuvroEngine::Sprite> overrideSprite() const { return m_OverrideSprite != nullptr ? m_OverrideSprite : m_Sprite; }
    void set_overrideSprite(Ref<NuvroEngine::Sprite> value) { m_OverrideSprite = std::move(value); }

    Ref<NuvroEngine::Sprite> m_Sprite;
    Ref<NuvroEngine::Sprite> m_OverrideSprite;
    Type m_Type;
    float m_FillAmount;
};
} // namespace NuvroEngine::UI
