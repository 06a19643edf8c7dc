#include "tools/ToolViewSite.h"

#include "platform/framework/Document.h"

namespace {

std::function<CToolViewSite*(CView*)>& Resolver()
{
    static std::function<CToolViewSite*(CView*)> resolver;
    return resolver;
}

}  // namespace

CToolViewSite* GetToolViewSite(CView* view)
{
    if (!view)
        return nullptr;
    if (CToolViewSite* site = dynamic_cast<CToolViewSite*>(view))
        return site;
    return Resolver() ? Resolver()(view) : nullptr;
}

void SetToolViewSiteResolver(std::function<CToolViewSite*(CView*)> resolver)
{
    Resolver() = std::move(resolver);
}
