#pragma once
// WorldAnchor: a component scripts add to a game object to pin it to a spatial anchor of
// a mixed-reality platform. It carries no data of its own: its stored form is the
// component part (m_GameObject) with version 2. The platform's anchor source reports
// through ReportTrackingChanged when it locates or loses the anchor; each report goes to
// the installed tracking notifier (the script bindings install one that tells the
// anchor's script object; without it nobody hears).

#include "Runtime/BaseClasses/Component.h"

class WorldAnchor : public Nuvro::Component
{
public:
    typedef Nuvro::Component Super;

    WorldAnchor(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;

    void ReportTrackingChanged(bool located);
};

typedef void (*WorldAnchorTrackingNotifier)(WorldAnchor& anchor, bool located);
// Null removes the notifier.
void SetWorldAnchorTrackingNotifier(WorldAnchorTrackingNotifier notifier);

inline constexpr int32_t kWorldAnchorPersistentTypeID = 362;

// Registers the class under the module "VR".
void RegisterWorldAnchorClass();
