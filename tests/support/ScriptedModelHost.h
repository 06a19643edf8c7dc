// A model host for tests: each service a test sets answers through its
// function, the others go to the host below (the running program's, or the
// quiet answers). Install() puts it on top; it takes itself out as it goes.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "document/ModelHost.h"
#include "document/OleServerItem.h"

struct ScriptedModelHost : CModelHost {
    std::function<CCrestollDoc*()> activeDocument;
    std::function<bool(CCrestollDoc&, CString&)> saveAs;
    std::function<int(CNewImageValues&)> newImage;
    std::function<bool(CTextDialogData&)> textDialog;
    std::function<bool(std::vector<ClipboardFormatData>)> clipboard;

    CCrestollDoc* GetActiveDocument() override
    {
        return activeDocument ? activeDocument() : CModelHost::GetActiveDocument();
    }
    bool AskSaveAsPath(CCrestollDoc& doc, CString& path) override
    {
        return saveAs ? saveAs(doc, path) : CModelHost::AskSaveAsPath(doc, path);
    }
    int RunNewImageDialog(CNewImageValues& values) override
    {
        return newImage ? newImage(values) : CModelHost::RunNewImageDialog(values);
    }
    bool RunTextDialog(CTextDialogData& data) override
    {
        return textDialog ? textDialog(data) : CModelHost::RunTextDialog(data);
    }
    bool PutOnClipboard(std::vector<ClipboardFormatData> formats) override
    {
        return clipboard ? clipboard(std::move(formats)) : CModelHost::PutOnClipboard(std::move(formats));
    }
};
