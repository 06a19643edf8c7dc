// Hands the string table to CString::LoadString and AfxMessageBox(id), so
// that every module loads the program's texts the same way.
#include "platform/framework/String.h"
#include "platform/resources/ResourceStringTable.h"

namespace {

bool LoadFromTable(UINT id, CString& out)
{
    const std::string* text = FindResourceString(id);
    if (!text)
        return false;
    out = CString(text->c_str());
    return true;
}

const bool kInstalled = (CString::SetStringLoader(&LoadFromTable), true);

}  // namespace
