/*
 * Forwards the request to the current model host and returns its result unchanged.
 */
#include "document/NewImageDialog.h"

#include "document/ModelHost.h"

int RunNewImageDialog(CNewImageValues& values)
{
    return GetModelHost().RunNewImageDialog(values);
}
