#pragma once
// The collision and trigger messages a game object's scripts may handle, as far as the
// shapes' filter words and the scene's trigger pairs follow them: a game object that
// handles a collision message has its shapes' contacts reported, one that handles
// "OnTriggerStay" has its trigger pairs kept for stay reports. And the velocity a body's
// game object is told after every step that moved it, when it listens.

#include <cstdint>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/Dynamics/Collider.h"

inline EngineMessage g_DidVelocityChangeMessage{"OnDidVelocityChange", EngineMessage::kEnabledBehavioursOnly | EngineMessage::kInSupportedMessagesMask,
                                                GetCoreValueType("Vector3f")};

inline constexpr int32_t kPhysicsScriptMessageOptions = EngineMessage::kSendToScripts | EngineMessage::kInSupportedMessagesMask;
// The collision messages carry the scene's collision record; the script host asks the
// module's interface for its script object.
inline EngineMessage g_CollisionEnterMessage{"OnCollisionEnter", kPhysicsScriptMessageOptions, GetCoreValueType("Collision"), "Collision"};
inline EngineMessage g_CollisionExitMessage{"OnCollisionExit", kPhysicsScriptMessageOptions, GetCoreValueType("Collision"), "Collision"};
inline EngineMessage g_CollisionStayMessage{"OnCollisionStay", kPhysicsScriptMessageOptions, GetCoreValueType("Collision"), "Collision"};
// The trigger messages carry the other collider.
inline EngineMessage g_TriggerEnterMessage{"OnTriggerEnter", kPhysicsScriptMessageOptions, Collider::GetTypeStatic()};
inline EngineMessage g_TriggerExitMessage{"OnTriggerExit", kPhysicsScriptMessageOptions, Collider::GetTypeStatic()};
inline EngineMessage g_TriggerStayMessage{"OnTriggerStay", kPhysicsScriptMessageOptions, Collider::GetTypeStatic()};

// The message's bit in a supported-messages mask; 0 for a message outside the mask or
// one that scripts never receive.
inline uint32_t SupportedMessageBit(const EngineMessage& message)
{
    const bool masked = (message.options & kPhysicsScriptMessageOptions) == kPhysicsScriptMessageOptions;
    return masked && message.messageIndex >= 0 && message.messageIndex < 32 ? 1u << message.messageIndex : 0u;
}

// The contact-report bits of a shape's filter word 0 for a game object's messages mask:
// touch found, persisting and lost with contact points for a stay handler, found and lost
// with contact points for an enter or exit handler.
inline uint32_t ContactReportBits(uint32_t supportedMessages)
{
    if (supportedMessages & SupportedMessageBit(g_CollisionStayMessage))
        return 0x21C00u;
    if (supportedMessages & (SupportedMessageBit(g_CollisionEnterMessage) | SupportedMessageBit(g_CollisionExitMessage)))
        return 0x21400u;
    return 0u;
}

inline bool HandlesTriggerStay(uint32_t supportedMessages)
{
    return (supportedMessages & SupportedMessageBit(g_TriggerStayMessage)) != 0;
}
