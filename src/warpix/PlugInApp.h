#pragma once
// The module object: the enumeration state shared by every caller in the
// process. It makes no widget: it exists before the application does.

#include "warpix/PlugInFilterList.h"

class PlugInApp {
public:
    static PlugInApp& Instance();

    PlugInFilterList& GetFilterList() { return m_list; }
    int& Counter() { return m_counter; }

private:
    PlugInFilterList m_list;
    int m_counter = 0;
};
