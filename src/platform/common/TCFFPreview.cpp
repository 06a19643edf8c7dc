/*
 * Stores previews in an archive and builds them again from it, and frees the frame list of an
 * animation. Both Serialize methods read fields in the order they write them. Loading fills a
 * local object first and replaces the held one at the end, so a read that throws leaves the
 * preview as it was.
 */
#include "platform/common/TCFFPreview.h"

#include "platform/framework/Archive.h"

IMPLEMENT_DYNAMIC(TCFFPreview, CObject)
IMPLEMENT_SERIAL(TCFFBitmapPreview, TCFFPreview, 1)
IMPLEMENT_SERIAL(TCFFLTImageListPreview, TCFFPreview, 1)

void TCFFBitmapPreview::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // A missing bitmap is written as an empty one, so the reader finds pixel data either way
        // and turns empty back into null.
        KitBitmap empty;
        TCBitmap::SerializePixels(ar, m_pBitmap ? m_pBitmap->GetKitBitmap() : empty);
        return;
    }
    KitBitmap bitmap;
    TCBitmap::SerializePixels(ar, bitmap);
    m_pBitmap.reset(bitmap.IsEmpty() ? nullptr : new TCBitmap(std::move(bitmap)));
}

TCFFLTImageListPreview::~TCFFLTImageListPreview()
{
    // KitListDestroy needs the list object still alive; m_pList deletes it after this body.
    if (m_pList)
        KitListDestroy(*m_pList);
}

void TCFFLTImageListPreview::SetBitmapList(KitBitmapList* list)
{
    // The list it already owns stays: resetting to it would delete it.
    if (m_pList.get() == list)
        return;
    if (m_pList)
        KitListDestroy(*m_pList);
    m_pList.reset(list);
}

int TCFFLTImageListPreview::GetWidth() const
{
    return m_pList && m_pList->Count() > 0 ? m_pList->items[0].bitmap.width : 0;
}

int TCFFLTImageListPreview::GetHeight() const
{
    return m_pList && m_pList->Count() > 0 ? m_pList->items[0].bitmap.height : 0;
}

void TCFFLTImageListPreview::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int count = m_pList ? m_pList->Count() : 0;
        // Without a list this writes 0, -1, 0, 0, which loads as a list with no frames, not as
        // null.
        ar << count << (m_pList ? m_pList->loop : -1) << (m_pList ? m_pList->width : 0)
           << (m_pList ? m_pList->height : 0);
        for (int i = 0; i < count; ++i) {
            KitListItem& item = m_pList->items[size_t(i)];
            ar << item.delay << item.disposal << item.left << item.top;
            TCBitmap::SerializePixels(ar, item.bitmap);
        }
        return;
    }
    int count = 0;
    auto list = std::make_unique<KitBitmapList>();
    ar >> count >> list->loop >> list->width >> list->height;
    // Each frame takes at least its four numbers and the pixel header.
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // Comes before the reserve, so a damaged count is caught before memory is set aside: 1000
    // frames call for 28000 bytes.
    ar.EnsureAvailable(ULONGLONG(count), 28);
    list->items.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        KitListItem item;
        ar >> item.delay >> item.disposal >> item.left >> item.top;
        TCBitmap::SerializePixels(ar, item.bitmap);
        list->items.push_back(std::move(item));
    }
    SetBitmapList(list.release());
}
