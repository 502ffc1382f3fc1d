#pragma once
// The colour-gradient preset asset of the rich-text package: a gradient mode and the four
// corner colours a text takes from it, in the corner order of the text component's
// four-corner gradient.

#include <cstdint>

#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace RichText
{
class RichColorGradient : public NuvroEngine::ScriptableObject
{
public:
    // The gradient mode every constructor sets: the four-corner mode.
    static constexpr int32_t kFourCornersGradient = 3;

    void ctor() { ctor(s_DefaultColor); }
    void ctor(NuvroEngine::Color color) { ctor(color, color, color, color); }
    void ctor(NuvroEngine::Color topLeft, NuvroEngine::Color topRight, NuvroEngine::Color bottomLeft, NuvroEngine::Color bottomRight)
    {
        NuvroEngine::ScriptableObject::ctor();
        m_ColorMode = kFourCornersGradient;
        m_TopLeft = topLeft;
        m_TopRight = topRight;
        m_BottomLeft = bottomLeft;
        m_BottomRight = bottomRight;
    }

    static NuvroEngine::Color s_DefaultColor;

    int32_t m_ColorMode;
    NuvroEngine::Color m_TopLeft;
    NuvroEngine::Color m_TopRight;
    NuvroEngine::Color m_BottomLeft;
    NuvroEngine::Color m_BottomRight;
};
} // namespace RichText
