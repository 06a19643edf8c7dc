// lumarbo-plugin-host: runs filter plug-in modules for the editor, so that a
// module that crashes or hangs ends this process and not the user's work.
// The editor starts it with its end of a socket as descriptor 3.
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "pluginhost/PluginHostServer.h"

int main(int argc, char** argv)
{
    // Ends with the editor, whatever happens to it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc > 1 && getppid() != pid_t(std::atol(argv[1])))
        return 1;
    // What a module starts and leaves behind becomes ours when its parent
    // goes, so that none of it outlives a run.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::signal(SIGPIPE, SIG_IGN);
    PluginHostServer server(3);
    return server.Serve();
}
