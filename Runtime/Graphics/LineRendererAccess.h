#pragma once
// What the script bindings need of a line or trail renderer: the slot of its shared
// line record (which the render jobs may still read, so a write first makes the record
// the renderer's own) and, for a trail, its time. LineRenderer and TrailRenderer
// implement it.

#include "Runtime/Graphics/SharedLineParameters.h"

class LineRendererAccess
{
public:
    // The renderer's reference to its line record; never null.
    virtual SharedLineParameters*& LineParametersSlot() = 0;
    // The record made the renderer's own, for writing.
    LineParameters& EditLineParameters() { return MakeLineParametersWritable(LineParametersSlot()); }
    const LineParameters& GetLineParameters() { return LineParametersSlot()->parameters; }

protected:
    ~LineRendererAccess() = default;
};

class TrailRendererAccess : public LineRendererAccess
{
public:
    virtual float GetTrailTime() const = 0;
    virtual void SetTrailTime(float seconds) = 0;

protected:
    ~TrailRendererAccess() = default;
};
