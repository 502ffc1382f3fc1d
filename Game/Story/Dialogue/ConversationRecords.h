#pragma once
// The records nested in a conversation asset: a line (speech, options, rewards, a paid
// offer or an action, by kind), its options, rewards and action, a variant with its own
// speakers and lines per player avatar, and a further record only the asset files hold.
// Fields the game never reads are kept in their places so that stored assets read and
// write back whole.

#include <cstdint>

#include "Game/Core/Localization/TextKeyPair.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Story
{
template<typename T>
using RecordList = System::Collections::Generic::List<ScriptRuntime::Ref<T>>;

// One choice of an options line.
class ConversationOption : public ScriptRuntime::Object
{
public:
    void ctor() { text = System::String::New(""); }
    ScriptRuntime::Ref<ConversationOption> Clone() const;

    int32_t optionId;
    ScriptRuntime::Ref<System::String> text;
};

// A reward handed out by a reward line; a bundle holds further rewards of its own.
class ConversationReward : public ScriptRuntime::Object
{
public:
    // A copy together with its nested rewards.
    ScriptRuntime::Ref<ConversationReward> Clone() const;

    int32_t kind;
    int32_t id;
    int32_t count;
    int32_t amount;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<ConversationReward>>> rewards;
};

// What an action line does: 1 raise the configured-item request, 2 raise a request of two
// texts, 3 create a progress entry, 4 report mission progress, 5 add an unlock key,
// 6 refresh the player's profile, 7 play a sound.
class ConversationAction : public ScriptRuntime::Object
{
public:
    static ScriptRuntime::Ref<ConversationAction> Create();
    void ctor() { volume = 1.0f; }
    ScriptRuntime::Ref<ConversationAction> Clone() const;

    int32_t type;
    int32_t configEntryId;
    ScriptRuntime::Ref<System::String> requestName;
    ScriptRuntime::Ref<System::String> requestArgument;
    int32_t entryId;
    ScriptRuntime::Ref<System::String> missionKey;
    ScriptRuntime::Ref<System::String> unlockKey;
    ScriptRuntime::Ref<System::String> soundName;
    ScriptRuntime::Ref<ScriptRuntime::Object> soundGroup;
    float volume;
    bool loop;
};

class ConversationLine : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kSpeech = 0;
    static constexpr int32_t kOptions = 1;
    static constexpr int32_t kRewards = 2;
    static constexpr int32_t kOffer = 3;
    static constexpr int32_t kAction = 4;
    static constexpr int32_t kOptionCount = 3;

    static ScriptRuntime::Ref<ConversationLine> Create(int32_t kind);
    // The defaults, then the payload of the kind: three options, an empty reward array
    // or an action; the other kinds carry none.
    void ctor(int32_t kind);
    int32_t get_Kind() const { return kind; }
    // A line of the same kind with every field copied; the options, rewards, offer texts
    // and action are copies of their own, the format arguments the same array.
    ScriptRuntime::Ref<ConversationLine> Clone() const;

    ScriptRuntime::Ref<ScriptRuntime::Object> reservedReference;
    bool endsConversation;
    bool emphasised;
    bool reservedFlag;
    bool characterSpeaks;
    int32_t speakerId;
    // 0 the left portrait speaks, 1 the right one.
    int32_t side;
    int32_t reservedSpeakerValue;
    ScriptRuntime::Ref<System::String> pose;
    int32_t reservedPoseValue;
    ScriptRuntime::Ref<System::String> face;
    int32_t reservedFaceValue;
    ScriptRuntime::Ref<ScriptRuntime::Object> reservedAsset;
    ScriptRuntime::Ref<System::String> text;
    ScriptRuntime::Ref<System::String> textKey;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>> formatArguments;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> voiceClip;
    int32_t reservedVoiceValue;
    ScriptRuntime::Ref<System::String> listenerFace;
    ScriptRuntime::Ref<RecordList<ConversationOption>> options;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<ConversationReward>>> rewards;
    ScriptRuntime::Ref<Core::TextKeyPair> offerTitle;
    ScriptRuntime::Ref<Core::TextKeyPair> offerBody;
    // 0 coins, 1 the second currency.
    int32_t priceCurrency;
    int32_t price;
    int32_t missionId;
    ScriptRuntime::Ref<ConversationAction> action;
    int32_t kind;
};

// The speakers and lines of a conversation for one player avatar (1, 2, 4, 8 or 16).
class ConversationVariant : public ScriptRuntime::Object
{
public:
    static ScriptRuntime::Ref<ConversationVariant> Create(int32_t id);
    void ctor(int32_t variantId);

    int32_t id;
    ScriptRuntime::Ref<RecordList<ConversationLine>> lines;
    int32_t leftSpeakerId;
    int32_t rightSpeakerId;
    int32_t leftReservedA;
    int32_t leftReservedB;
    ScriptRuntime::Ref<System::String> leftPose;
    ScriptRuntime::Ref<System::String> leftFace;
    int32_t rightReservedA;
    int32_t rightReservedB;
    ScriptRuntime::Ref<System::String> rightPose;
    ScriptRuntime::Ref<System::String> rightFace;
};

// A record the asset files carry and nothing reads.
class ConversationExtra : public ScriptRuntime::Object
{
public:
    void ctor()
    {
        firstValue = -1;
        secondValue = -1;
    }

    int32_t firstValue;
    int32_t secondValue;
    ScriptRuntime::Ref<System::String> note;
};
} // namespace Game::Story
