#include "tamsk2d/Tamsk2D.h"

namespace {

// Constructed when the process attaches the library and destroyed when it
// detaches. The class records register themselves through their own static
// objects in the same library, so they come and go with it.
class Tamsk2DModule {
public:
    Tamsk2DModule() { s_attached = true; }
    ~Tamsk2DModule() { s_attached = false; }
    Tamsk2DModule(const Tamsk2DModule&) = delete;
    Tamsk2DModule& operator=(const Tamsk2DModule&) = delete;

    static bool s_attached;
};

bool Tamsk2DModule::s_attached = false;
const Tamsk2DModule s_module;

} // namespace

bool Tamsk2D::IsAttached()
{
    return Tamsk2DModule::s_attached;
}
