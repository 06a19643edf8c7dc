// What the view needs of the main frame: passing every document update on
// to the command controllers. The main frame implements it.
#pragma once

#include "platform/framework/WinTypes.h"

class CObject;
class CView;

class CControllerHost {
public:
    virtual ~CControllerHost() = default;
    // Calls OnUpdate on every controller, the last created first.
    virtual void NotifyControllers(CView* view, LPARAM hint, CObject* hintObject) = 0;
};

// Hands the update to the main window's controllers when it has any.
void NotifyControllersOf(CView* view, LPARAM hint, CObject* hintObject);
