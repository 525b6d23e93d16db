#pragma once

#include <QWidget>
#include <vector>

class CToolPage;
struct AppSettings;

// The fixed table of the 21 tools. Command numbers are stored as "LastTool" and must never change.
struct ToolInfo {
    int command;
    const char* menuText;
    const char* panelText;
    const char* pageTitle;
    const char* description;  // status-bar text and panel tool-tip; empty for none
    bool local;               // one of the five local tools
    CToolPage* (*create)(AppSettings& settings, QWidget* parent);  // null while the page is not built
};

const std::vector<ToolInfo>& ToolCatalogue();
const ToolInfo* FindTool(int command);
// The tool shown at a first start and for an unknown stored tool: Ping once it is built, otherwise the
// first tool that is.
int DefaultTool();

inline constexpr int kPingCommand = 1;
