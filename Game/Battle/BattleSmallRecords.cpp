/*
 * Copies the two small records, plays a fixed animator state and lets a button show and load one
 * scene name, then registers the four classes with the script runtime. A clone is a new object
 * whose plain values no longer follow its source.
 */
#include "Game/Battle/BattleSmallRecords.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Battle
{
ScriptRuntime::Ref<CountedEntry> CountedEntry::Clone() const
{
    ScriptRuntime::Ref<CountedEntry> copy = ScriptRuntime::New<CountedEntry>();
    // Both fields are overwritten, so a source with Count 3 gives a copy with 3, not the 1 that
    // ctor sets.
    copy->Key = Key;
    copy->Count = Count;
    return copy;
}

ScriptRuntime::Ref<EntryRecord> EntryRecord::Clone() const
{
    ScriptRuntime::Ref<EntryRecord> copy = ScriptRuntime::New<EntryRecord>();
    // Only the references are copied: both records share the subject and the texts. Flag is a
    // separate value, so ClearFlag on one leaves the other as it was.
    copy->Subject = Subject;
    copy->TextA = TextA;
    copy->TextB = TextB;
    copy->Flag = Flag;
    return copy;
}

void StatePlayer::Play()
{
    if (Animator != nullptr)
        Animator->Play(System::String::New(kState), 0, 0.0f);
}

void SceneButton::Start()
{
    // The label is written once, here; a SceneName changed afterwards is what Load opens, while
    // the label keeps the earlier name. A button without a rich text stays unlabelled and can
    // still load.
    if (ScriptRuntime::Ref<RichText::RichTextBase> label = GetComponentInChildren<RichText::RichTextBase>())
        label->set_text(SceneName);
}

void SceneButton::Load()
{
    NuvroEngine::SceneManagement::SceneManager::LoadScene(SceneName);
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::CountedEntry, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "CountedEntry")
{
    using Game::Battle::CountedEntry;
    c.Field("Key", &CountedEntry::Key);
    c.Field("Count", &CountedEntry::Count);
    c.Method("ctor", &CountedEntry::ctor);
    c.Method("Clone", &CountedEntry::Clone);
}

NUVRO_SCRIPT_CLASS(Game::Battle::EntryRecord, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "EntryRecord")
{
    using Game::Battle::EntryRecord;
    c.Field("Subject", &EntryRecord::Subject);
    c.Field("TextA", &EntryRecord::TextA);
    c.Field("TextB", &EntryRecord::TextB);
    c.Field("Flag", &EntryRecord::Flag);
    c.Method("Clone", &EntryRecord::Clone);
    c.Method("ClearFlag", &EntryRecord::ClearFlag);
}

NUVRO_SCRIPT_CLASS(Game::Battle::StatePlayer, Game::Core::AnimatedItem, "Game.Battle.dll", "Game.Battle", "StatePlayer")
{
    using Game::Battle::StatePlayer;
    c.Field("Animator", &StatePlayer::Animator);
    c.Method("Play", &StatePlayer::Play);
}

NUVRO_SCRIPT_CLASS(Game::Battle::SceneButton, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "SceneButton")
{
    using Game::Battle::SceneButton;
    c.Field("SceneName", &SceneButton::SceneName);
    c.Method("Start", &SceneButton::Start);
    c.Method("Load", &SceneButton::Load);
}
