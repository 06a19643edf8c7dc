// The standard summary-information property set of a compound file
// ("\005SummaryInformation"), so that any compound-file reader can show the
// document's title, author, dates and thumbnail. Written in the public
// property-set form: Unicode code page, the thumbnail as a device-independent
// bitmap in clipboard data.
#pragma once

#include <ctime>
#include <memory>
#include <vector>

#include "platform/common/TCBitmap.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class TCFFStorage;

class TCFFSummaryInfo {
public:
    TCFFSummaryInfo();
    ~TCFFSummaryInfo();

    static constexpr const char* kStreamName = "\005SummaryInformation";

    // Replaces every value by the stored ones (defaults when the file has no
    // summary information). A damaged property set throws a
    // CArchiveException; properties of other kinds are skipped.
    void ReadFromStorage(TCFFStorage& storage);
    // Writes the property set; throws on failure.
    void WriteToStorage(TCFFStorage& storage);

    void SetRevNumber(int revision) { m_nRevNumber = revision; }
    void SetNumberOfPages(int pages) { m_nNumberOfPages = pages; }
    void SetSaveTime(time_t when) { m_saveTime = when; }
    void SetSaveTime() { m_saveTime = time(nullptr); }
    void SetLastAuthor(const char* author) { m_strLastAuthor = author ? author : ""; }
    // The logged-in user's name, for the last author.
    void SetLastAuthor();
    void SetTitle(const char* title) { m_strTitle = title ? title : ""; }
    // Takes ownership (null clears).
    void SetThumbNail(TCBitmap* bitmap)
    {
        if (m_pThumbNail.get() != bitmap)
            m_pThumbNail.reset(bitmap);
    }

    int GetRevNumber() const { return m_nRevNumber; }
    int GetNumberOfPages() const { return m_nNumberOfPages; }
    time_t GetSaveTime() const { return m_saveTime; }
    const CString& GetLastAuthor() const { return m_strLastAuthor; }
    const CString& GetTitle() const { return m_strTitle; }
    TCBitmap* GetThumbNail() const { return m_pThumbNail.get(); }

    // The stream's bytes and their reading (exposed for tests).
    std::vector<BYTE> ToBytes() const;
    void FromBytes(const std::vector<BYTE>& bytes);

    // Largest summary stream read.
    static constexpr size_t kMaxStreamBytes = size_t(16) << 20;

private:
    void Reset();

    int m_nRevNumber = 0;
    int m_nNumberOfPages = 0;
    time_t m_saveTime = 0;
    CString m_strLastAuthor;
    CString m_strTitle;
    std::unique_ptr<TCBitmap> m_pThumbNail;
};
