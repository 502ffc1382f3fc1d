#include "Game/Battle/FigurePresentation.h"

namespace Game::Battle
{
namespace
{
FigurePresentation s_NeutralPresentation;
FigurePresentation* s_PresentationSource = nullptr;
} // namespace

CameraFraming FigurePresentation::Framing(Figures::FigureStats&, bool)
{
    return CameraFraming{};
}

bool FigurePresentation::UsesAlternateFraming(Figures::FigureStats&)
{
    return false;
}

bool FigurePresentation::HasFlaggedStatus(Figures::FigureStats&)
{
    return false;
}

ScriptRuntime::Ref<FigureVoiceTable> FigurePresentation::Voices(Figures::FigureStats&)
{
    return nullptr;
}

NuvroEngine::Vector3 FigurePresentation::CutInPartnerPosition(Figures::FigureDefinition&, bool)
{
    return NuvroEngine::Vector3{0, 0, 0};
}

FigurePresentation& FigurePresentation::Current()
{
    return s_PresentationSource != nullptr ? *s_PresentationSource : s_NeutralPresentation;
}

void FigurePresentation::Install(FigurePresentation* source)
{
    s_PresentationSource = source;
}
} // namespace Game::Battle
