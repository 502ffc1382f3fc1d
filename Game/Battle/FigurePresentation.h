#pragma once
// What the battle's views read of a figure's record beyond its numbers: the camera
// framing of each side (idle and action, position and rotation, normal and alternate),
// whether a status asks for the alternate framing or for the action framing, the voice
// lines and where the other side's camera goes in a close cut-in. Unless another source
// is installed, they are read from the figure definition's battle data. The base answers
// neutrally: every figure framed at zero, no flagged status, no voice lines.

#include "Game/Battle/Records/FigureBattleRecords.h"
#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Battle
{
struct CameraFraming
{
    NuvroEngine::Vector3 idlePosition{0, 0, 0};
    NuvroEngine::Vector3 idleRotation{0, 0, 0};
    NuvroEngine::Vector3 actionPosition{0, 0, 0};
    NuvroEngine::Vector3 actionRotation{0, 0, 0};
    NuvroEngine::Vector3 alternateIdlePosition{0, 0, 0};
    NuvroEngine::Vector3 alternateIdleRotation{0, 0, 0};
    NuvroEngine::Vector3 alternateActionPosition{0, 0, 0};
    NuvroEngine::Vector3 alternateActionRotation{0, 0, 0};
};

class FigurePresentation
{
public:
    virtual ~FigurePresentation() = default;

    virtual CameraFraming Framing(Figures::FigureStats& record, bool firstSide);
    // The record holds a status of the alternate-framing type whose flag is set.
    virtual bool UsesAlternateFraming(Figures::FigureStats& record);
    // A status of the record answers its flag query with true.
    virtual bool HasFlaggedStatus(Figures::FigureStats& record);
    virtual ScriptRuntime::Ref<FigureVoiceTable> Voices(Figures::FigureStats& record);
    // The other camera's rig position in a close shot of the given side.
    virtual NuvroEngine::Vector3 CutInPartnerPosition(Figures::FigureDefinition& definition, bool firstSideShot);

    // The installed source, or the one over the figure data.
    static FigurePresentation& Current();
    // Installs the source (none puts the one over the figure data back); it must outlive
    // its use.
    static void Install(FigurePresentation* source);
};

// A voice set of the table, by its getter.
using VoiceSetGetter = const FigureVoiceTable::VoiceLines& (FigureVoiceTable::*)() const;
// The line of the record's voice set to play now (the set's chance decides), or null when
// the record's voices lack the set or the draw gives none.
ScriptRuntime::Ref<System::String> PickVoiceLine(Figures::FigureStats& record, VoiceSetGetter set);
// Plays that line, when there is one, on the voice channel after the delay in seconds.
void PlayVoiceLine(Figures::FigureStats& record, VoiceSetGetter set, float delay);

// The source over the figure data: the definition's battle data (FigureBattleData) gives
// the framing, its alternate form, the voice lines and the partner positions; a record
// without one frames at zero. The variant a record wears frames it with its own set when
// it has one. A flagged status of the record asks for the action framing, its
// alternate-framing status for the alternate form.
class FigureDataPresentation : public FigurePresentation
{
public:
    CameraFraming Framing(Figures::FigureStats& record, bool firstSide) override;
    bool UsesAlternateFraming(Figures::FigureStats& record) override;
    bool HasFlaggedStatus(Figures::FigureStats& record) override;
    ScriptRuntime::Ref<FigureVoiceTable> Voices(Figures::FigureStats& record) override;
    NuvroEngine::Vector3 CutInPartnerPosition(Figures::FigureDefinition& definition, bool firstSideShot) override;
};
} // namespace Game::Battle
