#pragma once

#include <string>
#include <vector>

#include "link/Reporter.h"

// A board link's reporter without widgets: the lines the main window's log would hold, "<time>"
// for a line of the local time alone.
class ReportRecorder : public boardlink::Reporter {
public:
    std::vector<std::string> log;

    void LogLine(std::string text) override { log.push_back(std::move(text)); }
    void LogTimestamped() override { log.push_back("<time>"); }
};
