#pragma once
// Test support: a graphic that records every colour and alpha fade it is asked for and counts
// the mesh rebuilds it is asked for.

#include <vector>

#include "ScriptApi/UI/Graphic.h"

namespace NuvroEngine::UI
{
class RecordingGraphic : public Graphic
{
public:
    struct Fade
    {
        NuvroEngine::Color color;
        float duration;
        bool ignoreTimeScale;
        bool useAlpha;
    };
    void FadeColorTo(NuvroEngine::Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha) override
    {
        fades.push_back(Fade{targetColor, duration, ignoreTimeScale, useAlpha});
    }
    void FadeAlphaTo(float alpha, float duration, bool ignoreTimeScale) override { alphaFades.push_back(Fade{NuvroEngine::Color{0, 0, 0, alpha}, duration, ignoreTimeScale, true}); }
    void FlagVerticesDirty() override
    {
        ++verticesDirtied;
        Graphic::FlagVerticesDirty();
    }
    std::vector<Fade> fades;
    std::vector<Fade> alphaFades;
    int verticesDirtied = 0;
};
} // namespace NuvroEngine::UI
