// Keeps what the status bar would be told of a long operation: its text,
// each step and each end.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "document/ModelHost.h"

class RecordedProgress : public CModelHost {
public:
    void SetProgressText(const char* text) override { texts.push_back(text); }
    void SendProgress(WPARAM step, LPARAM total) override { steps.emplace_back(int(step), int(total)); }
    void EndProgress() override { ++ends; }
    std::vector<std::string> texts;
    std::vector<std::pair<int, int>> steps;
    int ends = 0;
};
