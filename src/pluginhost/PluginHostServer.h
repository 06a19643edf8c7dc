// The plug-in host program's side of the conversation: answers the
// editor's requests on one socket until the editor goes away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pluginhost/HostedModules.h"
#include "pluginhost/PluginProtocol.h"

// Ends every process the modules started (the program is their subreaper)
// and reaps them.
void EndPluginProcesses();

class PluginHostServer {
public:
    explicit PluginHostServer(int socket);
    ~PluginHostServer();
    PluginHostServer(const PluginHostServer&) = delete;
    PluginHostServer& operator=(const PluginHostServer&) = delete;

    // Serves requests; returns when the editor closes its end.
    int Serve();

private:
    bool OnLoad(pluginhost::MessageReader& in);
    bool OnShare(pluginhost::MessageReader& in, int fd);
    void OnPrepare(pluginhost::MessageReader& in);
    bool OnRun(pluginhost::MessageReader& in);
    bool PickColour(COLORREF& colour);
    void Unmap();

    int m_socket;
    HostedModules m_modules;
    uint8_t* m_region = nullptr;
    size_t m_regionSize = 0;
    bool m_alive = true;
};
