/*
 * Answers which sound name an announcer voice uses for a countdown number or for the start of a
 * battle. Both lookups pass their result through one helper, so a name left unset comes back as an
 * empty string and callers need no null check. The registration at the end exposes the fields and
 * methods to the script runtime by name.
 */
#include "Game/Battle/Tuning/AnnouncerVoiceSet.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
namespace
{
ScriptRuntime::Ref<System::String> TextOrEmpty(const ScriptRuntime::Ref<System::String>& text)
{
    return text != nullptr ? text : System::String::New("");
}
} // namespace

void AnnouncerVoiceSet::ctor()
{
    // Just the list is made here; the three count names stay unset until something fills them.
    m_StartLines = ScriptRuntime::New<TextList>();
}

ScriptRuntime::Ref<System::String> AnnouncerVoiceSet::CountdownLine(int32_t count) const
{
    switch (count)
    {
        case 1:
            return TextOrEmpty(m_CountOne);
        case 2:
            return TextOrEmpty(m_CountTwo);
        case 3:
            return TextOrEmpty(m_CountThree);
        default:
            return System::String::New("");
    }
}

ScriptRuntime::Ref<System::String> AnnouncerVoiceSet::RandomStartLine() const
{
    // Covers a list that is missing as well as an empty one, so the draw below has at least one
    // line to choose from.
    if (m_StartLines == nullptr || m_StartLines->Count() == 0)
        return System::String::New("");
    // Relies on the integer Range leaving out its upper bound: with 3 lines the index is 0, 1 or
    // 2.
    return TextOrEmpty((*m_StartLines.Get())[NuvroEngine::Random::Range(0, m_StartLines->Count())]);
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::AnnouncerVoiceSet, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "AnnouncerVoiceSet")
{
    using Game::Battle::AnnouncerVoiceSet;
    c.Field("countOne", &AnnouncerVoiceSet::m_CountOne);
    c.Field("countTwo", &AnnouncerVoiceSet::m_CountTwo);
    c.Field("countThree", &AnnouncerVoiceSet::m_CountThree);
    c.Field("startLines", &AnnouncerVoiceSet::m_StartLines);
    c.Method("ctor", &AnnouncerVoiceSet::ctor);
    c.Method("CountdownLine", &AnnouncerVoiceSet::CountdownLine);
    c.Method("RandomStartLine", &AnnouncerVoiceSet::RandomStartLine);
}
