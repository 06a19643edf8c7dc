/*
 * Keeps three factory registries as function-local statics, built on first call, so registrations
 * from other source files can run in any order during static initialisation.
 */
#include "shell/ShellFactories.h"

std::map<int, MouseToolFactory>& MouseToolFactories()
{
    static std::map<int, MouseToolFactory> factories;
    return factories;
}

std::map<UINT, DialogFactory>& DialogFactories()
{
    static std::map<UINT, DialogFactory> factories;
    return factories;
}

std::map<std::string, ControllerFactory>& ControllerFactories()
{
    static std::map<std::string, ControllerFactory> factories;
    return factories;
}
