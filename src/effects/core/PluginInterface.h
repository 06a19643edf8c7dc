/* The published filter plug-in interface; plug-in modules include it from
 * here. It lives with the plug-in host program, which serves it. */
#ifndef LUMARBO_EFFECTS_PLUGIN_INTERFACE_H
#define LUMARBO_EFFECTS_PLUGIN_INTERFACE_H
#include "pluginhost/PluginInterface.h"
#endif
