/*
 * Sets up the anchor component's type record and its field transfer, and passes tracking reports
 * to one process-wide callback that a later setter call replaces.
 */
#include "Modules/XR/VR/HoloLens/WorldAnchor.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord WorldAnchor::s_Type;

namespace
{
WorldAnchorTrackingNotifier s_TrackingNotifier = nullptr;
}

void SetWorldAnchorTrackingNotifier(WorldAnchorTrackingNotifier notifier)
{
    s_TrackingNotifier = notifier;
}

void WorldAnchor::ReportTrackingChanged(bool located)
{
    if (s_TrackingNotifier != nullptr)
        s_TrackingNotifier(*this, located);
}

template<typename Fields>
void WorldAnchor::TransferFields(Fields& fields)
{
    // No field is named here; the 2 is what the type tree's root node reports as its version.
    fields.Version(2);
}

NUVRO_DEFINE_FIELD_TRANSFERS(WorldAnchor)

void RegisterWorldAnchorClass()
{
    RegisterObjectClass({&WorldAnchor::s_Type, Nuvro::Component::GetTypeStatic(), "WorldAnchor", "", "VR", kWorldAnchorPersistentTypeID, sizeof(WorldAnchor),
                         &ProduceObjectOfType<WorldAnchor>});
}
