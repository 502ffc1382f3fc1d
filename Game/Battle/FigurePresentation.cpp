/*
 * Answers how a figure is framed, voiced and placed in a cut-in by reading its record and its
 * definition's battle data on each call, with nothing cached. Callers go through Current(), which
 * yields the installed source or else the static one over the figure data; the voice functions do
 * the same, so an installed source changes their lines too. Absent data never fails a query here:
 * it ends in zero vectors, a null table or no sound.
 */
#include "Game/Battle/FigurePresentation.h"

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/FigureDefinition.h"

namespace Game::Battle
{
namespace
{
FigureDataPresentation s_FigureDataPresentation;
// Not owned: Install only swaps this pointer, and null means that the figure-data source answers.
FigurePresentation* s_PresentationSource = nullptr;

const FigureBattleData* BattleDataOf(const Figures::FigureDefinition* definition)
{
    // The cast also yields null when the definition has no battle data or holds an object of
    // another type, so callers need just one null check.
    return definition != nullptr ? dynamic_cast<const FigureBattleData*>(definition->BattleData.Get()) : nullptr;
}

const FigureBattleData* BattleDataOf(const Figures::FigureStats& record)
{
    return BattleDataOf(record.Definition.Get());
}

// The framing set of the variant the record wears, when it has its own.
const CameraFramingSet* VariantFramingOf(const Figures::FigureStats& record)
{
    const ScriptRuntime::Ref<Figures::FigureVariant>& variant = record.CurrentVariant;
    // A variant whose framing is unset or of another type counts as having none, which lets
    // Framing fall back to the definition's set.
    return variant != nullptr ? dynamic_cast<const CameraFramingSet*>(variant->m_BattleFraming.Get()) : nullptr;
}

// One side's idle and action vectors of a framing set into the framing's normal or
// alternate slots.
void TakeSide(const CameraFramingSet& set, bool firstSide, NuvroEngine::Vector3& idlePosition, NuvroEngine::Vector3& idleRotation,
              NuvroEngine::Vector3& actionPosition, NuvroEngine::Vector3& actionRotation)
{
    // All four vectors come from the same side; mixing sides would pair one side's position with
    // the other's rotation.
    idlePosition = firstSide ? set.firstIdlePosition() : set.secondIdlePosition();
    idleRotation = firstSide ? set.firstIdleRotation() : set.secondIdleRotation();
    actionPosition = firstSide ? set.firstActionPosition() : set.secondActionPosition();
    actionRotation = firstSide ? set.firstActionRotation() : set.secondActionRotation();
}
} // namespace

CameraFraming FigureDataPresentation::Framing(Figures::FigureStats& record, bool firstSide)
{
    CameraFraming framing;
    const FigureBattleData* data = BattleDataOf(record);
    // A worn variant's own set replaces the definition's; the alternate form is always the
    // definition's.
    const CameraFramingSet* normal = VariantFramingOf(record);
    // The choice is made for the whole set, never vector by vector: a variant's set with a zero
    // vector keeps that zero and does not borrow the definition's.
    if (normal == nullptr && data != nullptr)
        normal = data->framing.Get();
    if (normal != nullptr)
        TakeSide(*normal, firstSide, framing.idlePosition, framing.idleRotation, framing.actionPosition, framing.actionRotation);
    // Tested apart from the normal set, so either form can be filled while the other stays at
    // zero.
    if (data != nullptr && data->alternateFraming != nullptr)
        TakeSide(*data->alternateFraming.Get(), firstSide, framing.alternateIdlePosition, framing.alternateIdleRotation, framing.alternateActionPosition,
                 framing.alternateActionRotation);
    return framing;
}

bool FigureDataPresentation::UsesAlternateFraming(Figures::FigureStats& record)
{
    return record.UsesAlternateFraming();
}

bool FigureDataPresentation::HasFlaggedStatus(Figures::FigureStats& record)
{
    return record.HasFlaggedStatusEffect();
}

ScriptRuntime::Ref<FigureVoiceTable> FigureDataPresentation::Voices(Figures::FigureStats& record)
{
    const FigureBattleData* data = BattleDataOf(record);
    return data != nullptr ? data->voices : nullptr;
}

ScriptRuntime::Ref<System::String> PickVoiceLine(Figures::FigureStats& record, VoiceSetGetter set)
{
    ScriptRuntime::Ref<FigureVoiceTable> voices = FigurePresentation::Current().Voices(record);
    // The table is tested first because the getter is called on it; a table may also lack this one
    // set.
    if (voices == nullptr || ((*voices.Get()).*set)() == nullptr)
        return nullptr;
    // Drawn once and kept, since the draw involves chance and a second call could give another
    // result.
    ScriptRuntime::Ref<System::String> line = ((*voices.Get()).*set)()->PickToPlay();
    // An empty line counts as no line, so callers have only null to test.
    return line != nullptr && line->Length() > 0 ? line : nullptr;
}

void PlayVoiceLine(Figures::FigureStats& record, VoiceSetGetter set, float delay)
{
    Core::ISoundPlayer* player = Core::ISoundPlayer::Instance();
    // Without a sound player no line is drawn at all.
    ScriptRuntime::Ref<System::String> line = player != nullptr ? PickVoiceLine(record, set) : nullptr;
    if (line == nullptr)
        return;
    Core::SoundPlayRequest request;
    request.name = line->ToUtf8();
    request.group = Core::SoundGroup::VoiceGroup;
    request.delay = delay;
    player->Play(request);
}

NuvroEngine::Vector3 FigureDataPresentation::CutInPartnerPosition(Figures::FigureDefinition& definition, bool firstSideShot)
{
    const FigureBattleData* data = BattleDataOf(&definition);
    if (data == nullptr)
        return NuvroEngine::Vector3{0, 0, 0};
    return firstSideShot ? data->firstShotPartnerPosition : data->secondShotPartnerPosition;
}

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
    // Looked up on each call, so a reference kept from before an Install still points at the
    // earlier source.
    return s_PresentationSource != nullptr ? *s_PresentationSource : s_FigureDataPresentation;
}

void FigurePresentation::Install(FigurePresentation* source)
{
    s_PresentationSource = source;
}
} // namespace Game::Battle
