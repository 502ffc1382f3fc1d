#pragma once
// Test support: an asynchronous operation that a test completes by hand.

#include "Runtime/Misc/AsyncOperation.h"

class TestAsyncOperation : public AsyncOperation
{
public:
    explicit TestAsyncOperation(MemLabelId label) : AsyncOperation(label) {}
    bool IsDone() const override { return m_Done; }
    float GetProgress() const override { return m_Done ? 1.0f : m_Progress; }
    // Done, and completion delivered to the waiter and the script wrapper, as a
    // finished load delivers it.
    void Complete()
    {
        m_Done = true;
        InvokeCompletionEvent();
    }

    bool m_Done = false;
    float m_Progress = 0.0f;
};
