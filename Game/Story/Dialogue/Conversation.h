#pragma once
// A conversation between the game's characters: who stands left and right, the lines in
// the order they are played, and what happens at its end (a battle, an opened target, a
// request, a mission offered, a progress entry completed, an achievement advanced). With
// variants it holds one set of speakers and lines per player avatar. The asset's name is
// its identity: the played flag is saved under it.

#include <cstdint>

#include "Game/Story/Dialogue/ConversationRecords.h"
#include "Game/Core/Localization/LocalizedString.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Story
{
class Conversation : public NuvroEngine::ScriptableObject
{
public:
    // The speaker id that stands for nobody.
    static constexpr int32_t kNoSpeaker = 54;

    void ctor();
    // The first variant of the id, in list order; null when none has it.
    ScriptRuntime::Ref<ConversationVariant> GetVariant(int32_t variantId) const;

    bool useVariants;
    bool showBackPanel;
    bool reservedFlag;
    bool startsBattle;
    bool opensTarget;
    ScriptRuntime::Ref<NuvroEngine::Object> target;
    bool sendsRequest;
    ScriptRuntime::Ref<System::String> requestName;
    ScriptRuntime::Ref<System::String> requestArgument;
    bool fixedSpeakers;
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
    int32_t offeredMissionId;
    int32_t completedEntryId;
    ScriptRuntime::Ref<System::String> achievementId;
    bool hideLeftSpeaker;
    bool hideRightSpeaker;
    int32_t reservedValueA;
    int32_t reservedValueB;
    int32_t reservedPairA;
    int32_t reservedPairB;
    ScriptRuntime::Ref<RecordList<ConversationExtra>> extraRecords;
    ScriptRuntime::Ref<RecordList<ConversationLine>> lines;
    ScriptRuntime::Ref<RecordList<ConversationVariant>> variants;
};

// One action the dialogue screen offers on an option bubble; the screen fills its fields.
// Kinds: 0 talk, 1 battle, 2 shop, 3 paid mode choice, 4 no action, 5 open a thing, 6 and
// 8 fixed screen requests, 7 custom (its own icon, caption and colour, and the callback).
class DialogueItem : public ScriptRuntime::Object
{
public:
    // Called with no arguments; every subscribed target in subscription order.
    using Callback = ScriptRuntime::Event<>;

    static ScriptRuntime::Ref<DialogueItem> Create(int32_t kind);
    void ctor(int32_t itemKind) { kind = itemKind; }

    int32_t kind;
    ScriptRuntime::Ref<System::String> icon;
    ScriptRuntime::Ref<Game::Core::LocalizedString> caption;
    NuvroEngine::Color colour;
    Callback callback;
    int32_t shopEntryId;
    // 0 coins, 1 the second currency.
    int32_t priceCurrency;
    int32_t price;
    ScriptRuntime::Ref<NuvroEngine::Object> target;
};
} // namespace Game::Story
