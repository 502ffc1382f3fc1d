/*
 * Registers itself as the analytics collector on construction and stores a copy of each lifecycle
 * report under a mutex, so a test can read them while other threads still report.
 */
#pragma once
// Test support: an analytics collector that keeps every lifecycle report, installed while
// it lives.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Plugins/iOS/AnalyticsLifecycleHelper.h"

class TestAnalyticsCollector final : public AnalyticsCollector
{
public:
    TestAnalyticsCollector() { AnalyticsCollector::Install(this); }
    // Installs null rather than an earlier collector, so two of these must not overlap: the first
    // to go would uninstall the other.
    ~TestAnalyticsCollector() override { AnalyticsCollector::Install(nullptr); }

    std::string Version() const override { return "7.1"; }
    void CollectLifecycleData(const std::map<std::string, std::string>& additionalData) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Reports.push_back(additionalData);
    }
    std::vector<std::map<std::string, std::string>> Reports() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The copy is made under the lock, so the caller can walk it while new reports arrive.
        return m_Reports;
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<std::map<std::string, std::string>> m_Reports;
};
