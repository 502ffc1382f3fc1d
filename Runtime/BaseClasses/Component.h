#pragma once
// Nuvro::Component: the base of everything attached to a game object. The game object
// drives its components through the seven operations after the Object ones: the
// supported-messages mask, destruction notice, deactivation and the optional
// enabled property.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"

class GameObject;
class EngineMessage;

// Reasons passed to Component::OnDeactivate.
enum DeactivateOperation : int
{
    kDefaultDeactivate = 0,
    kDeprecatedDeactivateToggleForLevelLoad = -1,
    kWillDestroySingleComponentDeactivate = 1,
    kWillDestroyGameObjectDeactivate = 2,
};

namespace Nuvro
{
class Component : public EditorExtension
{
public:
    Component(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void OnLoaded(int loadMode) override { (void)loadMode; }
    void CheckConsistency() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    // "m_GameObject" as a hierarchy reference, left out under kTransferSkipComponents.
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    virtual uint32_t GetSupportedMessagesMask() const { return 0; }
    virtual void SupportedMessagesChanged(uint32_t mask) { (void)mask; }
    virtual void WillDestroyComponent() {}
    virtual void OnDeactivate(int deactivateOperation) { (void)deactivateOperation; }
    virtual bool HasEnabledProperty() const { return false; }
    virtual bool GetEnabled() const { return true; }
    virtual void SetEnabled(bool enabled);

    GameObject* GetGameObject() const { return m_GameObject; }
    bool IsAttached() const { return m_GameObject != nullptr; }
    // Sets the owner link only; the game object keeps its list itself.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }
    void SendMessageToGameObject(const EngineMessage& message, const void* data);
    // The unused-asset collection's visit: hands the owner's instance ID to the
    // collector (0 when detached); the owner then keeps every component.
    void MarkOwnerForCollection(GenerateIDFunctor& collector) const;

private:
    GameObject* m_GameObject = nullptr;
};
} // namespace Nuvro
