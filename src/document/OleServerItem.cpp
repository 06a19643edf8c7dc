/*
 * Numbers named clipboard formats and renders a server item's offered formats for the clipboard. A
 * derived item offers formats through DelayRenderData; CopyToClipboard then calls
 * OnRenderGlobalData for each in the order offered and passes the results to the model host. The
 * name list is shared by the whole process and just grows, so a number stays valid once given out.
 */
#include "document/OleServerItem.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <utility>

#include "document/ModelHost.h"

IMPLEMENT_DYNAMIC(COleServerItem, CObject)

namespace {

std::vector<std::string>& RegisteredFormats()
{
    static std::vector<std::string> names;
    return names;
}

bool SameName(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal would otherwise read past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

constexpr UINT kFirstRegisteredFormat = 0xC000;

}  // namespace

UINT RegisterClipboardFormat(const char* name)
{
    if (!name || !*name)
        return 0;
    auto& names = RegisteredFormats();
    for (size_t i = 0; i < names.size(); ++i)
        if (SameName(names[i], name))
            return kFirstRegisteredFormat + UINT(i);
    names.emplace_back(name);
    return kFirstRegisteredFormat + UINT(names.size() - 1);
}

std::string GetClipboardFormatName(UINT format)
{
    const auto& names = RegisteredFormats();
    // 0xC002 is the third name registered; CF_DIB (8) lies below the range and gives an empty
    // name.
    if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= names.size())
        return std::string();
    return names[format - kFirstRegisteredFormat];
}

COleServerItem::COleServerItem(CCrestollDoc* document, BOOL autoDelete)
    : m_pDocument(document), m_bAutoDelete(autoDelete)
{
}

void COleServerItem::DelayRenderData(UINT format)
{
    if (std::find(m_formats.begin(), m_formats.end(), format) == m_formats.end())
        m_formats.push_back(format);
}

BOOL COleServerItem::CopyToClipboard(BOOL /*includeLink*/)
{
    std::vector<ClipboardFormatData> rendered;
    try {
        for (UINT format : m_formats) {
            ClipboardFormatData data;
            data.format = format;
            // The base renderer returns TRUE with no bytes, so success alone does not mean there
            // is data.
            if (OnRenderGlobalData(format, data.bytes) && !data.bytes.empty())
                rendered.push_back(std::move(data));
        }
    } catch (const std::bad_alloc&) {
        // Nothing has reached the clipboard yet, so its old contents survive a lack of memory.
        return FALSE;
    }
    if (rendered.empty())
        return FALSE;
    return GetModelHost().PutOnClipboard(std::move(rendered)) ? TRUE : FALSE;
}

BOOL COleServerItem::OnGetExtent(DWORD, CSize&) { return FALSE; }

BOOL COleServerItem::OnRenderGlobalData(UINT, std::vector<uint8_t>& data, bool callerHandle)
{
    data.clear();
    return callerHandle ? FALSE : TRUE;
}
