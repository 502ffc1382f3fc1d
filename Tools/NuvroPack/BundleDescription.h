#pragma once
// What a player bundle holds, read from a text description so that content is added by
// editing the description, not the tool.
//
// One entry per line, "key = value"; blank lines and lines starting with "#" are
// skipped. Keys that may repeat collect their values in order:
//   product-name, company-name, bundle-version       texts of the player settings
//   scene = Assets/Scenes/Main.nuvro                  build order; at least one
//   data-version = 5.0.0f1                            version the data claims to come from
//   boot = key=value                                  a line of "boot.config"
//   tag = Enemy                                       user tags, numbered in order
//   level0-object = Main                              name of the first scene's game object
//   active-color-space (0 gamma, 1 linear), target-pixel-density (30-1000),
//   default-screen-width, default-screen-height (1-16384), run-in-background (bool)
//   fixed-timestep (0.0001-10 s), maximum-timestep (from the fixed step to 10 s),
//   time-scale (0-100)
// Values outside a record's limits are refused, never clamped, so a bundle holds what
// its description says.

#include <string>
#include <vector>

struct BundleDescription
{
    std::string productName = "Nuvro";
    std::string companyName = "Nuvro";
    std::string bundleVersion = "1.0";
    std::vector<std::string> scenes;
    std::string dataVersion = "5.0.0f1";
    std::vector<std::string> bootLines;
    std::vector<std::string> tags;
    std::string level0ObjectName = "Main";

    int activeColorSpace = 0;
    int targetPixelDensity = 30;
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    bool runInBackground = false;

    float fixedTimestep = 0.02f;
    float maximumTimestep = 1.0f / 3.0f;
    float timeScale = 1.0f;
};

// Parses and checks the whole text. False with a one-line message naming the line
// ("line 3: ...") or the missing entry.
bool ParseBundleDescription(const std::string& text, BundleDescription& description, std::string& error);
// Reads the file, then parses it; the message names the file.
bool ReadBundleDescription(const std::string& path, BundleDescription& description, std::string& error);
