#pragma once
// Measuring the engine's file output with sox (the Debian package sox), for tests that
// check what a listener would hear. Tests skip when sox cannot run.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// What sox prints for a command, standard error included; empty when it cannot run.
inline std::string RunSox(const std::string& arguments)
{
    const std::string command = "sox " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return std::string();
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        output += buffer;
    return pclose(pipe) == 0 ? output : std::string();
}

// The "RMS lev dB" figure of sox's stats (the first column: all channels); NaN when
// the output has none.
inline double SoxRmsLevel(const std::string& wavPath, const std::string& effects)
{
    const std::string output = RunSox("\"" + wavPath + "\" -n " + effects + " stats");
    const size_t at = output.find("RMS lev dB");
    if (at == std::string::npos)
        return NAN;
    return std::strtod(output.c_str() + at + std::strlen("RMS lev dB"), nullptr);
}
