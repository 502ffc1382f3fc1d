/*
 * Builds and copies the records a conversation is made of: lines, options, rewards, actions and
 * variants. Create makes an object and then runs its ctor, which for a line also makes the
 * contents its kind needs. A line's Clone starts from Create with the same kind, overwrites the
 * plain fields and then replaces options, rewards, offer texts and action with copies of their
 * own. Clone and CopyRewards call each other, so nested rewards are copied to their full depth.
 * The registrations at the end list the fields and methods for the script runtime.
 */
#include "Game/Story/Dialogue/ConversationRecords.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

namespace
{
// Makes a new pair, so giving the copy another text or key leaves the source pair as it was. A
// null source stays null.
Ref<Core::TextKeyPair> CopyTextKeyPair(const Ref<Core::TextKeyPair>& source)
{
    if (source.Get() == nullptr)
        return nullptr;
    Ref<Core::TextKeyPair> copy = ScriptRuntime::New<Core::TextKeyPair>();
    copy->Text = source->Text;
    copy->Key = source->Key;
    return copy;
}

using RewardArray = ScriptRuntime::Array<Ref<ConversationReward>>;

// Copies the array slot by slot and clones each reward, whose Clone comes back here for its own
// nested array. The recursion ends at a null or empty array, so a reward must never contain
// itself, directly or further down. A null source gives null and an empty one gives an empty
// array, which keeps the two cases apart.
Ref<RewardArray> CopyRewards(const Ref<RewardArray>& source)
{
    if (source.Get() == nullptr)
        return nullptr;
    const int32_t length = source->Length();
    Ref<RewardArray> copy = ScriptRuntime::NewArray<Ref<ConversationReward>>(length);
    for (int32_t i = 0; i < length; ++i)
    {
        // A null slot stays null, so rewards keep their indexes: reward, null, reward copies to
        // the same three places.
        const Ref<ConversationReward>& reward = (*source.Get())[i];
        (*copy.Get())[i] = reward.Get() != nullptr ? reward->Clone() : nullptr;
    }
    return copy;
}
} // namespace

// Fields are assigned one by one here and in the other Clone methods. A field added to a record
// must be added to its Clone too, or copies silently lose it.
Ref<ConversationOption> ConversationOption::Clone() const
{
    Ref<ConversationOption> copy = ScriptRuntime::New<ConversationOption>();
    copy->optionId = optionId;
    copy->text = text;
    return copy;
}

Ref<ConversationReward> ConversationReward::Clone() const
{
    Ref<ConversationReward> copy = ScriptRuntime::New<ConversationReward>();
    copy->kind = kind;
    copy->id = id;
    copy->count = count;
    copy->amount = amount;
    // The nested array needs a copy of its own. A plain assignment would leave both rewards
    // holding one array, and a change through either would show in the other.
    copy->rewards = CopyRewards(rewards);
    return copy;
}

// The way to get an action whose ctor has run, used both for new action lines and for Clone.
Ref<ConversationAction> ConversationAction::Create()
{
    Ref<ConversationAction> action = ScriptRuntime::New<ConversationAction>();
    action->ctor();
    return action;
}

Ref<ConversationAction> ConversationAction::Clone() const
{
    // The ctor runs first and the assignments then put the source's values over its defaults, so
    // their order matters.
    Ref<ConversationAction> copy = Create();
    copy->type = type;
    copy->configEntryId = configEntryId;
    copy->requestName = requestName;
    copy->requestArgument = requestArgument;
    copy->entryId = entryId;
    copy->missionKey = missionKey;
    copy->unlockKey = unlockKey;
    copy->soundName = soundName;
    copy->soundGroup = soundGroup;
    copy->volume = volume;
    copy->loop = loop;
    return copy;
}

Ref<ConversationLine> ConversationLine::Create(int32_t lineKind)
{
    Ref<ConversationLine> line = ScriptRuntime::New<ConversationLine>();
    line->ctor(lineKind);
    return line;
}

// Sets the defaults shared by all lines and then makes the contents for one kind. Option lines get
// a full list, reward lines an empty array and action lines an action; other kinds get none of
// these here. Code that reads options, rewards or action must therefore check the kind or test for
// null.
void ConversationLine::ctor(int32_t lineKind)
{
    reservedSpeakerValue = -1;
    reservedPoseValue = -1;
    reservedFaceValue = -1;
    reservedVoiceValue = -1;
    missionId = -1;
    // Both texts start as empty string objects, not null references.
    text = System::String::New("");
    textKey = System::String::New("");
    kind = lineKind;
    switch (lineKind)
    {
        case kOptions:
            options = ScriptRuntime::New<RecordList<ConversationOption>>();
            // The list starts with kOptionCount blank options already in place, so they can be
            // edited by index. Code that wants another number has to clear or extend the list, as
            // Clone does.
            for (int32_t i = 0; i < kOptionCount; ++i)
            {
                Ref<ConversationOption> option = ScriptRuntime::New<ConversationOption>();
                // New is followed by an explicit ctor call here too, so each blank option starts
                // with its ctor's values.
                option->ctor();
                options->Add(option);
            }
            break;
        // An empty array, not null, so its length can be read at once. An array has a fixed
        // length, so adding rewards means assigning a new one.
        case kRewards: rewards = ScriptRuntime::NewArray<Ref<ConversationReward>>(0); break;
        case kAction: action = ConversationAction::Create(); break;
        default: break;
    }
}

// Copies a line so that its options, rewards, offer texts and action can be changed without
// touching the source. The remaining fields are assigned as they stand, so anything held there by
// reference, such as the text, stays shared between the two lines.
Ref<ConversationLine> ConversationLine::Clone() const
{
    // Create also makes the default contents for the kind. Each of them is replaced or cleared
    // further down, so the copy ends with what the source holds, not with fresh defaults.
    Ref<ConversationLine> copy = Create(kind);
    copy->reservedReference = reservedReference;
    copy->endsConversation = endsConversation;
    copy->emphasised = emphasised;
    copy->reservedFlag = reservedFlag;
    copy->characterSpeaks = characterSpeaks;
    copy->speakerId = speakerId;
    copy->side = side;
    copy->reservedSpeakerValue = reservedSpeakerValue;
    copy->pose = pose;
    copy->reservedPoseValue = reservedPoseValue;
    copy->face = face;
    copy->reservedFaceValue = reservedFaceValue;
    copy->reservedAsset = reservedAsset;
    copy->text = text;
    copy->textKey = textKey;
    // Assigned and not cloned, unlike the options and rewards below.
    copy->formatArguments = formatArguments;
    copy->voiceClip = voiceClip;
    copy->reservedVoiceValue = reservedVoiceValue;
    copy->listenerFace = listenerFace;
    // The copy follows the source's list, not its kind: an option line whose list was set to null
    // gets a null list as well, in place of the blank one from Create.
    if (options.Get() != nullptr)
    {
        // A line whose kind made no list of its own still gets one for the source's options.
        if (copy->options.Get() == nullptr)
            copy->options = ScriptRuntime::New<RecordList<ConversationOption>>();
        // Removes the blank options that Create added. Without this, a source with two options
        // would give a copy with kOptionCount blanks followed by those two.
        copy->options->Clear();
        const int32_t count = options->Count();
        for (int32_t i = 0; i < count; ++i)
        {
            const Ref<ConversationOption>& option = (*options.Get())[i];
            // Null entries are added as null, so an option keeps its index in the copy.
            copy->options->Add(option.Get() != nullptr ? option->Clone() : nullptr);
        }
    }
    else
        copy->options = nullptr;
    // Overwrites the empty array that Create made for a reward line; a null source array therefore
    // gives null.
    copy->rewards = CopyRewards(rewards);
    copy->offerTitle = CopyTextKeyPair(offerTitle);
    copy->offerBody = CopyTextKeyPair(offerBody);
    copy->priceCurrency = priceCurrency;
    copy->price = price;
    copy->missionId = missionId;
    // An action line whose action is null loses the default action from Create, so the copy
    // matches the source.
    copy->action = action.Get() != nullptr ? action->Clone() : nullptr;
    return copy;
}

// Makes a variant with its id set and an empty list of lines, ready to be added to a
// conversation's variants.
Ref<ConversationVariant> ConversationVariant::Create(int32_t variantId)
{
    Ref<ConversationVariant> variant = ScriptRuntime::New<ConversationVariant>();
    variant->ctor(variantId);
    return variant;
}

// The reserved values start at -1 as they do in Conversation. Speakers, poses and faces are not
// set here and are left to whoever fills the variant.
void ConversationVariant::ctor(int32_t variantId)
{
    id = variantId;
    lines = ScriptRuntime::New<RecordList<ConversationLine>>();
    leftReservedA = leftReservedB = -1;
    rightReservedA = rightReservedB = -1;
}
} // namespace Game::Story

// The quoted names are separate from the member pointers beside them, here and in the blocks
// below. Renaming a member in C++ does not change the name it is registered under.
NUVRO_SCRIPT_CLASS(Game::Story::ConversationOption, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "ConversationOption")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("optionId", &Game::Story::ConversationOption::optionId);
    c.Field("text", &Game::Story::ConversationOption::text);
    c.Method("ctor", &Game::Story::ConversationOption::ctor);
    c.Method("Clone", &Game::Story::ConversationOption::Clone);
}

NUVRO_SCRIPT_CLASS(Game::Story::ConversationReward, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "ConversationReward")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("kind", &Game::Story::ConversationReward::kind);
    c.Field("id", &Game::Story::ConversationReward::id);
    c.Field("count", &Game::Story::ConversationReward::count);
    c.Field("amount", &Game::Story::ConversationReward::amount);
    // A reward holding rewards of its own class is a composition cycle the engine's stored
    // form cannot hold; the nested rewards live at run time only.
    c.Field("rewards", &Game::Story::ConversationReward::rewards, ScriptRuntime::kFieldPublic | ScriptRuntime::kFieldNotSerialized);
    // Clone does copy the nested rewards, so a copy made at run time keeps what the stored form
    // leaves out.
    c.Method("Clone", &Game::Story::ConversationReward::Clone);
}

NUVRO_SCRIPT_CLASS(Game::Story::ConversationAction, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "ConversationAction")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Story::ConversationAction;
    c.Field("type", &ConversationAction::type);
    c.Field("configEntryId", &ConversationAction::configEntryId);
    c.Field("requestName", &ConversationAction::requestName);
    c.Field("requestArgument", &ConversationAction::requestArgument);
    c.Field("entryId", &ConversationAction::entryId);
    c.Field("missionKey", &ConversationAction::missionKey);
    c.Field("unlockKey", &ConversationAction::unlockKey);
    c.Field("soundName", &ConversationAction::soundName);
    c.Field("soundGroup", &ConversationAction::soundGroup);
    c.Field("volume", &ConversationAction::volume);
    c.Field("loop", &ConversationAction::loop);
    c.Method("ctor", &ConversationAction::ctor);
    c.Method("Clone", &ConversationAction::Clone);
}

// Registers the contents of every kind side by side, since one class serves all lines and kind
// tells which of them apply.
NUVRO_SCRIPT_CLASS(Game::Story::ConversationLine, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "ConversationLine")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Story::ConversationLine;
    c.Field("reservedReference", &ConversationLine::reservedReference);
    c.Field("endsConversation", &ConversationLine::endsConversation);
    c.Field("emphasised", &ConversationLine::emphasised);
    c.Field("reservedFlag", &ConversationLine::reservedFlag);
    c.Field("characterSpeaks", &ConversationLine::characterSpeaks);
    c.Field("speakerId", &ConversationLine::speakerId);
    c.Field("side", &ConversationLine::side);
    c.Field("reservedSpeakerValue", &ConversationLine::reservedSpeakerValue);
    c.Field("pose", &ConversationLine::pose);
    c.Field("reservedPoseValue", &ConversationLine::reservedPoseValue);
    c.Field("face", &ConversationLine::face);
    c.Field("reservedFaceValue", &ConversationLine::reservedFaceValue);
    c.Field("reservedAsset", &ConversationLine::reservedAsset);
    c.Field("text", &ConversationLine::text);
    c.Field("textKey", &ConversationLine::textKey);
    c.Field("formatArguments", &ConversationLine::formatArguments);
    c.Field("voiceClip", &ConversationLine::voiceClip);
    c.Field("reservedVoiceValue", &ConversationLine::reservedVoiceValue);
    c.Field("listenerFace", &ConversationLine::listenerFace);
    c.Field("options", &ConversationLine::options);
    c.Field("rewards", &ConversationLine::rewards);
    c.Field("offerTitle", &ConversationLine::offerTitle);
    c.Field("offerBody", &ConversationLine::offerBody);
    c.Field("priceCurrency", &ConversationLine::priceCurrency);
    c.Field("price", &ConversationLine::price);
    c.Field("missionId", &ConversationLine::missionId);
    c.Field("action", &ConversationLine::action);
    // The kind is registered as a field like the contents it governs. Clone depends on it to build
    // a matching copy.
    c.Field("kind", &ConversationLine::kind);
    c.Method("ctor", &ConversationLine::ctor);
    c.Method("get_Kind", &ConversationLine::get_Kind);
    c.Method("Clone", &ConversationLine::Clone);
}

// No Clone is registered for a variant, unlike for the line, option, reward and action records.
NUVRO_SCRIPT_CLASS(Game::Story::ConversationVariant, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "ConversationVariant")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Story::ConversationVariant;
    c.Field("id", &ConversationVariant::id);
    c.Field("lines", &ConversationVariant::lines);
    c.Field("leftSpeakerId", &ConversationVariant::leftSpeakerId);
    c.Field("rightSpeakerId", &ConversationVariant::rightSpeakerId);
    c.Field("leftReservedA", &ConversationVariant::leftReservedA);
    c.Field("leftReservedB", &ConversationVariant::leftReservedB);
    c.Field("leftPose", &ConversationVariant::leftPose);
    c.Field("leftFace", &ConversationVariant::leftFace);
    c.Field("rightReservedA", &ConversationVariant::rightReservedA);
    c.Field("rightReservedB", &ConversationVariant::rightReservedB);
    c.Field("rightPose", &ConversationVariant::rightPose);
    c.Field("rightFace", &ConversationVariant::rightFace);
    c.Method("ctor", &ConversationVariant::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Story::ConversationExtra, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "ConversationExtra")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("firstValue", &Game::Story::ConversationExtra::firstValue);
    c.Field("secondValue", &Game::Story::ConversationExtra::secondValue);
    c.Field("note", &Game::Story::ConversationExtra::note);
    c.Method("ctor", &Game::Story::ConversationExtra::ctor);
}
