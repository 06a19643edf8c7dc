// Opening and saving pictures, and the native document body.
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "platform/framework/Archive.h"

void CCrestollDoc::Serialize(CArchive& ar)
{
    ar.ThrowException(CArchiveException::genericException);
}

BOOL CCrestollDoc::OnOpenDocument(LPCTSTR)
{
    return FALSE;
}

BOOL CCrestollDoc::OnSaveDocument(LPCTSTR)
{
    return FALSE;
}

BOOL CCrestollDoc::SaveModified()
{
    return CDocument::SaveModified();
}

void CCrestollDoc::LoadFromStorage(TCFFRootStorage*) {}

void CCrestollDoc::SaveToStorage(TCFFRootStorage*, CObject*) {}

void CCrestollDoc::StorageLoadSave(TCFFStorage&, int) {}

void CCrestollDoc::WriteSummaryInfo(TCFFStorage&, int) {}

void CCrestollDoc::SerializeContents(TCFFStorage&, int) {}

void CCrestollDoc::BuildPreview() {}

void CCrestollDoc::BuildThumbnail() {}

void CCrestollDoc::BuildFramePreviewList() {}

void CCrestollDoc::OnFileSave() {}

void CCrestollDoc::OnFileSaveAs() {}

BOOL CCrestollDoc::SaveThroughFilter(LPCTSTR)
{
    return FALSE;
}

void CCrestollDoc::ReadPngExportOptions(ExportOptions&) {}

bool CCrestollDoc::ImportMultiPage(LPCTSTR, int)
{
    return false;
}
