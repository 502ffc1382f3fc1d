#pragma once
// The animation binding of line and trail renderers: one float property,
// "m_Parameters.widthMultiplier". A curve writes into the renderer's own copy of its line
// parameters (a record shared with another renderer or a pending job is copied first),
// stores the value as given and marks the bounds for recomputation, since they grow with
// the width.

#include "Runtime/BaseClasses/GenericPropertyBinding.h"

class LineWidthAnimationBinding final : public GenericPropertyBinding<16>
{
public:
    // The custom binding kinds the two classes are registered under; clips store them.
    static constexpr int kLineBindingType = 29;
    static constexpr int kTrailBindingType = 33;

    explicit LineWidthAnimationBinding(const TypeRecord* rendererType);
};

// Run by the line renderer's class initialisation and clean-up; registration creates the
// binding only when the animation module is present.
void RegisterLineWidthAnimationBinding();
void CleanupLineWidthAnimationBinding();
// The same for the trail renderer.
void RegisterTrailWidthAnimationBinding();
void CleanupTrailWidthAnimationBinding();
// The registered bindings, or null.
LineWidthAnimationBinding* GetLineWidthAnimationBinding();
LineWidthAnimationBinding* GetTrailWidthAnimationBinding();
