#include "document/NewImageDialog.h"

namespace {
NewImageDialogRunner& Runner()
{
    static NewImageDialogRunner runner;
    return runner;
}
}  // namespace

void SetNewImageDialogRunner(NewImageDialogRunner runner)
{
    Runner() = std::move(runner);
}

int RunNewImageDialog(CNewImageValues& values)
{
    const NewImageDialogRunner& runner = Runner();
    // Without a dialog the preset values stand, as if accepted.
    return runner ? runner(values) : 1;
}
