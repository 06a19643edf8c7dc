/*
 * Supplies the run-time class data that CDocParams declares in its header.
 */
#include "document/DocParams.h"

IMPLEMENT_DYNAMIC(CDocParams, CObject)
