#pragma once
// The early-game guide's steps, in the order a new player meets them. A step's name is
// part of its save key, so the names are never renamed; the values are the positions,
// because the first open step is found by position and used as the guide's state. The
// enumeration and its names come from one list so that they cannot drift apart.

#include <array>
#include <cstdint>
#include <string_view>

namespace Game::Story
{
// 0 is no step; 4 to 10 are the capsule machine's sub-states and 14 to 19 the first
// purchase's, each group saved together when its scene ends.
#define NUVRO_CONVERSATION_STEPS(X)                                                                                                      \
    X(None)                                                                                                                              \
    X(FirstWalk)                                                                                                                         \
    X(WayToShop)                                                                                                                         \
    X(CapsuleMachine)                                                                                                                    \
    X(CapsuleMachineIntro)                                                                                                               \
    X(CapsuleMachineCoin)                                                                                                                \
    X(CapsuleMachineLever)                                                                                                               \
    X(CapsuleMachineDrop)                                                                                                                \
    X(CapsuleMachineOpen)                                                                                                                \
    X(CapsuleMachineReveal)                                                                                                              \
    X(CapsuleMachineDone)                                                                                                                \
    X(AvatarKeyCheck)                                                                                                                    \
    X(FirstMapSequence)                                                                                                                  \
    X(FirstPurchase)                                                                                                                     \
    X(FirstPurchaseMenu)                                                                                                                 \
    X(FirstPurchaseShopButton)                                                                                                           \
    X(FirstPurchaseOffer)                                                                                                                \
    X(FirstPurchaseLever)                                                                                                                \
    X(FirstPurchaseCapsule)                                                                                                              \
    X(FirstPurchaseDone)                                                                                                                 \
    X(MapTour)                                                                                                                           \
    X(Finished)

#define NUVRO_CONVERSATION_STEP_VALUE(name) name,
#define NUVRO_CONVERSATION_STEP_NAME(name) #name,

enum class ConversationStep : int32_t
{
    NUVRO_CONVERSATION_STEPS(NUVRO_CONVERSATION_STEP_VALUE)
};

// The enumeration's names in declaration order.
inline constexpr std::array kConversationStepNames = {NUVRO_CONVERSATION_STEPS(NUVRO_CONVERSATION_STEP_NAME)};

#undef NUVRO_CONVERSATION_STEP_VALUE
#undef NUVRO_CONVERSATION_STEP_NAME

inline constexpr int32_t kConversationStepCount = static_cast<int32_t>(kConversationStepNames.size());

constexpr std::string_view ConversationStepName(ConversationStep step)
{
    const int32_t index = static_cast<int32_t>(step);
    return index >= 0 && index < kConversationStepCount ? std::string_view(kConversationStepNames[static_cast<size_t>(index)]) : std::string_view();
}

static_assert(kConversationStepCount == 22, "the guide has steps 0 to 21");
static_assert(static_cast<int32_t>(ConversationStep::CapsuleMachine) == 3 && static_cast<int32_t>(ConversationStep::AvatarKeyCheck) == 11 &&
                  static_cast<int32_t>(ConversationStep::FirstPurchase) == 13 && static_cast<int32_t>(ConversationStep::MapTour) == 20 &&
                  static_cast<int32_t>(ConversationStep::Finished) == kConversationStepCount - 1,
              "the steps' values are their positions");
static_assert(ConversationStepName(ConversationStep::MapTour) == "MapTour", "a step's name is its enumeration name");
} // namespace Game::Story
