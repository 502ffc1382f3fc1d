#pragma once
// OcclusionPortal: an opening (a door, a window) in the baked occlusion data. While
// closed the occlusion culling treats it as a wall. Each live portal is given its index
// in the loaded data when the renderer scene builds its static part, and hands its open
// state to the occlusion module when it loads or is deactivated. Portals on active game
// objects are members of one global list, so the scene can reset their indices when
// the data goes away.
//
// Stored form after the component: m_Open (1 byte, then aligned to 4), m_Center and
// m_Size (3 floats each).

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Math/Vector3.h"

class OcclusionPortal : public Nuvro::Component
{
public:
    typedef Nuvro::Component Super;

    OcclusionPortal(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode), m_PortalNode(this) {}

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void OnLoaded(int loadMode) override;
    void OnDeactivate(int deactivateOperation) override;

    // Open without a game object, on an inactive one, or when set open.
    bool IsOpen() const;
    void SetOpen(bool open) { m_Open = open; }
    bool GetOpen() const { return m_Open; }
    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    int32_t GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int32_t index) { m_PortalIndex = index; }
    bool IsInPortalList() const { return m_PortalNode.IsInList(); }

private:
    void SendStateToOcclusion(bool open) const;

    ListNode<OcclusionPortal> m_PortalNode;
    Vector3f m_Center = Vector3f(0, 0, 0);
    Vector3f m_Size = Vector3f(1, 1, 1);
    int32_t m_PortalIndex = -1;
    bool m_Open = true;
};

// Every portal in the list loses its index into the occlusion data.
void ResetOcclusionPortalIndices();
size_t GetOcclusionPortalCount();
void RegisterOcclusionPortalClass();
