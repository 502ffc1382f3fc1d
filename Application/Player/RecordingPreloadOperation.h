#pragma once
// Test double: a load operation that does nothing but note which of its steps ran, so that
// a test can tell whether the loading thread or the main thread ever reached it.

#include <atomic>

#include "Runtime/PreloadManager/PreloadManager.h"

class RecordingPreloadOperation : public PreloadManagerOperation
{
public:
    explicit RecordingPreloadOperation(MemLabelId label) : PreloadManagerOperation(label) {}

    void LoadOnPreloadThread() override { loaded.store(true); }
    bool IntegrateStep(int) override { return true; }
    void FinishOnMainThread() override { finished = true; }

    std::atomic<bool> loaded{false};
    bool finished = false;
};
