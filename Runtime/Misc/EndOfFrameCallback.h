#pragma once

// An object whose Invoke runs once at an end-of-frame trigger, registered from any thread;
// it frees itself when it must.
class EndOfFrameCallback
{
public:
    virtual void Invoke() = 0;
    virtual ~EndOfFrameCallback() = default;
};
