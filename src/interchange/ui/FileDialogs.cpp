/*
 * Provides the open, save, export and preview file dialogs on top of Qt's file dialog, translating
 * between bar-separated filter strings with one-based filter indexes and Qt's name filters. When a
 * name is accepted, it is checked first, then the controls and registry values are stored, and
 * only then does the box close, so a refused name leaves everything as it was. The export dialogs
 * share one row of extra controls and one routine that settles the final path and format from the
 * typed name and the type list. Folders, the last export format and the HTML choice are kept in
 * the user's registry key. The preview dialog instead reacts to each change of the current file
 * and fills its labels and thumbnail from the file itself.
 */
#include "interchange/ui/FileDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "Libraries/General/RegistryKey.h"
#include "document/NativeFormat.h"
#include "interchange/core/HtmlPage.h"
#include "platform/framework/MulDiv.h"
#include "document/Preferences.h"
#include "interchange/filters/Filter.h"
#include "interchange/filters/FilterList.h"
#include "platform/common/TCBitmap.h"
#include "platform/common/TCFFPreview.h"
#include "platform/common/TCFFStorage.h"
#include "platform/framework/MessageBox.h"
#include "platform/imagingkit/KitBitmapList.h"
#include "platform/imagingkit/KitFile.h"
#include "platform/imagingkit/KitImageProcessing.h"
#include "platform/ui/TUIHelp.h"

namespace {

// Handed out by reference so that SetModalHook can swap the one hook that CKFileDialog and its
// derived dialogs share. Being local to the function, it is constructed on first use.
CKFileDialog::ModalHook& Hook()
{
    static CKFileDialog::ModalHook hook;
    return hook;
}

// May be null; the helpers below then return their defaults and skip writes, so code that uses the
// key directly must test it too.
CRegistryKey* UserKey() { return GetRegistryKey(0); }

const char kDirectories[] = "Directories";
const char kImportExport[] = "Import/Export";

// Gives an empty string without a key or a stored value. SetInitialDir refuses an empty folder,
// which is how a missing setting shows up.
CString ReadString(const char* section, const char* name)
{
    CString text;
    if (UserKey())
        UserKey()->ReadStringDefault(text, section, name, "");
    return text;
}

// Values pass through DWORD and back, so a default of -1 travels as 0xFFFFFFFF and returns as -1.
// The export dialog relies on that to notice that no format is stored.
int ReadInt(const char* section, const char* name, int def)
{
    return UserKey() ? int(UserKey()->ReadDwordDefault(section, name, DWORD(def))) : def;
}

void WriteInt(const char* section, const char* name, int value)
{
    if (UserKey())
        UserKey()->WriteDword(section, name, DWORD(value));
}

// CString text is treated as UTF-8 throughout; the way back is toUtf8().constData(), and mixing in
// another encoding would break non-ASCII paths.
QString Q(const CString& s) { return QString::fromUtf8(s.GetString()); }

// A kit bitmap of 24 or 32 bits as an image (blue-first bytes).
QImage ToImage(const KitBitmap& bitmap)
{
    // Other depths and empty bitmaps give a null image.
    if (bitmap.IsEmpty() || (bitmap.bitsPerPixel != 32 && bitmap.bitsPerPixel != 24))
        return {};
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height; ++y) {
        const uint8_t* src = bitmap.Row(y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Source pixels are 3 or 4 bytes wide, while the target is always one 32-bit QRgb per
        // pixel.
        const int step = bitmap.bitsPerPixel / 8;
        for (int x = 0; x < bitmap.width; ++x, src += step) {
            const bool bgr = bitmap.colourOrder == KIT_ORDER_BGR;
            // A 24-bit source has no alpha byte, so its pixels are made opaque; a 32-bit source
            // passes its alpha through unchanged.
            dst[x] = qRgba(bgr ? src[2] : src[0], src[1], bgr ? src[0] : src[2], step == 4 ? src[3] : 255);
        }
    }
    return image;
}

}  // namespace

// Reads description and pattern pairs until an empty description, as left by the closing double
// bar. In "Animated GIF(*.gif)|*.gif||" the first bar is at 19 and the second at 25, so the pair
// is taken and reading resumes at 26, where another bar stands and ends the loop with one entry. A
// null string gives no entries.
std::vector<FileFilterEntry> ParseFilterString(const char* pszFilter)
{
    std::vector<FileFilterEntry> entries;
    const std::string text = pszFilter ? pszFilter : "";
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t bar = text.find('|', pos);
        // A description with no bar after it has no patterns and is dropped.
        if (bar == std::string::npos || bar == pos)
            break;
        const size_t end = text.find('|', bar + 1);
        FileFilterEntry entry;
        entry.description = text.substr(pos, bar - pos);
        entry.patterns = text.substr(bar + 1, (end == std::string::npos ? text.size() : end) - bar - 1);
        entries.push_back(entry);
        // The last pair may lack its closing bar; its patterns then run to the end of the text.
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return entries;
}

// Qt takes the patterns from the parentheses at the end of a name filter and wants them separated
// by spaces. A pattern list already in the description is cut off first so that it does not appear
// twice: "Pictures (*.jpg)" with "*.jpg;*.jpeg" becomes "Pictures (*.jpg *.jpeg)".
QString QtNameFilter(const FileFilterEntry& entry)
{
    QString description = Q(entry.description).trimmed();
    if (description.endsWith(')')) {
        const int open = description.lastIndexOf('(');
        // A description that is nothing but a parenthesis is kept, since cutting it would leave no
        // text.
        if (open > 0)
            description = description.left(open).trimmed();
    }
    QString patterns = Q(entry.patterns);
    patterns.replace(';', ' ');
    return description + " (" + patterns + ")";
}

// Takes the first pattern's extension without its dot: in "*.jpg;*.jpeg" the dot is at 1 and the
// semicolon at 5, giving "jpg". "*.*" gives "*", which callers must not append to a name.
CString ExtensionOfPatterns(const CString& patterns)
{
    const std::string p = patterns.GetString();
    const size_t dot = p.find('.');
    if (dot == std::string::npos)
        return CString();
    const size_t semi = p.find(';', dot);
    return CString(p.substr(dot + 1, (semi == std::string::npos ? p.size() : semi) - dot - 1));
}

// --- CKFileDialog -----------------------------------------------------------

CKFileDialog::CKFileDialog(QWidget* parent, BOOL bOpen) : QFileDialog(parent), m_bOpen(bOpen)
{
    // The extra controls are placed in Qt's own grid layout, which a native system dialog would
    // not show.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontConfirmOverwrite, false);
    setAcceptMode(bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setWindowTitle(bOpen ? "Open" : "Save As");
    connect(this, &QFileDialog::filterSelected, this, [this](const QString&) { OnTypeChange(); });
}

// Returns the hook that was set before, so that a caller can put it back afterwards.
CKFileDialog::ModalHook CKFileDialog::SetModalHook(ModalHook hook)
{
    ModalHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

INT_PTR CKFileDialog::DoModal()
{
    if (Hook()) {
        // A hook that neither accepts nor rejects the dialog thus counts as Cancel.
        setResult(QDialog::Rejected);
        Hook()(this);
        return result() == QDialog::Accepted ? IDOK : IDCANCEL;
    }
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// On FALSE the current folder stays as it was; the export dialog keeps this result to decide
// whether the picture's folder may be used.
BOOL CKFileDialog::SetInitialDir(const CString& folder)
{
    if (folder.IsEmpty() || !QFileInfo(Q(folder)).isDir())
        return FALSE;
    setDirectory(Q(folder));
    return TRUE;
}

void CKFileDialog::SetCaption(const CString& caption) { setWindowTitle(Q(caption)); }

void CKFileDialog::SetFilter(const char* pszFilter, int nFilterIndex)
{
    // The entries and Qt's names are built in the same order, so one index minus one addresses
    // both lists.
    m_filters = ParseFilterString(pszFilter);
    QStringList names;
    for (const FileFilterEntry& entry : m_filters)
        names << QtNameFilter(entry);
    setNameFilters(names);
    SetFilterIndex(nFilterIndex);
}

// One-based, with 0 when the selected name is not in the list. The match is by text, so of two
// identical names the first is reported.
int CKFileDialog::GetFilterIndex() const
{
    const QStringList names = nameFilters();
    const int i = int(names.indexOf(selectedNameFilter()));
    return i < 0 ? 0 : i + 1;
}

// An index outside 1 to the number of names leaves the selection alone.
void CKFileDialog::SetFilterIndex(int nFilterIndex)
{
    const QStringList names = nameFilters();
    if (nFilterIndex >= 1 && nFilterIndex <= names.size())
        selectNameFilter(names[nFilterIndex - 1]);
}

CString CKFileDialog::GetPathName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? CString() : CString(files.first().toUtf8().constData());
}

QStringList CKFileDialog::GetPathNames() const { return selectedFiles(); }

BOOL CKFileDialog::OnFileNameOK()
{
    const QStringList files = selectedFiles();
    return !files.isEmpty() && !files.first().isEmpty();
}

// Closes the dialog only after OnFileNameOK agrees. OnOK comes after that check and before the
// close, so settings are not stored for a name that was refused.
void CKFileDialog::accept()
{
    const QStringList files = selectedFiles();
    // A folder typed as the name is entered, as the dialog does.
    if (files.size() == 1 && QFileInfo(files.first()).isDir()) {
        QFileDialog::accept();
        return;
    }
    if (!OnFileNameOK())
        return;
    OnOK();
    QDialog::accept();
}

// The row count is the index just past the last row, so the widget gets a new row across all
// columns. Without a grid layout nothing is placed.
void CKFileDialog::AddExtraWidget(QWidget* widget)
{
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(widget, grid->rowCount(), 0, 1, grid->columnCount());
}

// Appends the selected filter's first extension to a bare name: "photo" under "*.jpg;*.jpeg"
// becomes "photo.jpg".
CString GetFileNameWithFilterExtension(const CKFileDialog* pDialog)
{
    CString path = pDialog->GetPathName();
    const QFileInfo info(Q(path));
    // The empty test must come first, because the last one indexes the final character. A name
    // ending in a dot has an empty suffix too, so it needs its own test to stay as typed.
    if (path.IsEmpty() || !info.suffix().isEmpty() || path.GetString()[path.GetLength() - 1] == '.')
        return path;
    const int index = pDialog->GetFilterIndex() - 1;
    const auto& filters = pDialog->GetFilters();
    if (index < 0 || index >= int(filters.size()))
        return path;
    const CString extension = ExtensionOfPatterns(filters[size_t(index)].patterns);
    if (extension.IsEmpty() || extension == "*")
        return path;
    return path + "." + extension;
}

// Settles the path to write and, if pFilter is given, the zero-based export filter. With JPG
// selected, "photo.png" stays as it is and pFilter moves to the PNG filter if there is one, while
// "photo.v2" becomes "photo.v2.jpg" if v2 names no export format. Dialogs of other kinds use the
// plain extension rule.
CString GetExportPathAndFilter(const CExportDlg* pDialog, int* pFilter)
{
    if (pFilter)
        *pFilter = pDialog->GetFilterIndex() - 1;
    CFilterList* list = GetFilterList();
    CString path = pDialog->GetPathName();
    if (pDialog->m_nKind != CExportDlg::KIND_PICTURE || !list || path.IsEmpty())
        return GetFileNameWithFilterExtension(pDialog);
    // A name ending in a dot is taken as it is, as the plain dialog does.
    if (path.GetString()[path.GetLength() - 1] == '.')
        return path;
    // A typed extension of an export format chooses that format, unless the
    // list's own filter already writes it (two metafile filters share wmf).
    const bool typedSuffix = !QFileInfo(Q(path)).suffix().isEmpty();
    const int typed = typedSuffix ? list->FindExportFilter(path.GetString()) : -1;
    const int listed = pDialog->GetFilterIndex() - 1;
    CFilter* chosen = list->GetExportFilter(listed);
    if (typed >= 0) {
        if (pFilter && !(chosen && chosen->GetExtension().CompareNoCase(list->GetExportFilter(typed)->GetExtension()) == 0))
            *pFilter = typed;
        return path;
    }
    // No extension, or one that names no export format and so is part of the
    // name: the list's format is added.
    if (!chosen)
        return path;
    return path + "." + CString(Q(chosen->GetExtension()).toLower().toUtf8().constData());
}

// --- CExportDlg -------------------------------------------------------------

CExportDlg::CExportDlg(QWidget* parent, BOOL bCreateSlices, int nKind) : CKFileDialog(parent, FALSE), m_nKind(nKind)
{
    m_bExportDirKnown = SetInitialDir(ReadString(kDirectories, "GraphicExportDir"));
    CFilterList* list = GetFilterList();
    // Derived dialogs add their buttons to this row and cast its layout to QHBoxLayout without a
    // check, so it must remain one. The stretch added last keeps those buttons at the right edge.
    m_pExtraRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_pExtraRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_pSlicesBox = new QCheckBox("Create Image Slices", m_pExtraRow);
    m_pSlicesBox->setObjectName("3003");
    m_pHtmlBox = new QCheckBox("Create HTML for Image Maps", m_pExtraRow);
    m_pHtmlBox->setObjectName("3012");
    row->addWidget(m_pSlicesBox);
    row->addWidget(m_pHtmlBox);
    row->addStretch(1);
    AddExtraWidget(m_pExtraRow);

    if (nKind == KIND_ANIMATION) {
        SetFilter("Animated GIF(*.gif)|*.gif||", 1);
        SetCaption("Export Animation");
        m_pSlicesBox->setEnabled(false);
        // Both kinds share this stored value, but without one the box starts ticked for animations
        // and clear for pictures.
        m_pHtmlBox->setChecked(ReadInt(kImportExport, "Show Filter Options", 1) != 0);
        m_strExtension = "gif";
        // This index counts in the full export list, not in the single-entry list shown here; it
        // is 0 if no filter is found.
        if (list)
            m_nFilterIndex = list->FindExportFilter("file.gif") + 1;
    } else if (nKind == KIND_PICTURE) {
        CString filter;
        if (list)
            list->GetExportFilterString(filter);
        const int count = list ? list->GetExportFilterCount() : 0;
        int index = ReadInt(kImportExport, "LastGraphicExport", -1);
        // Covers both a first run, where -1 is read, and a stored index beyond the present number
        // of filters. JPG is then chosen and stored, or 0 if it is not found.
        if (index < 1 || index > count) {
            index = list ? list->FindExportFilter("file.JPG") + 1 : 0;
            WriteInt(kImportExport, "LastGraphicExport", index);
        }
        // The entries must follow the order of the export filter list, since the selected index
        // minus one is later passed to GetExportFilter.
        SetFilter(filter.GetString(), index);
        SetCaption("Export");
        m_pSlicesBox->setChecked(bCreateSlices != FALSE);
        m_pHtmlBox->setChecked(ReadInt(kImportExport, "Show Filter Options", 0) != 0);
        // Selecting a filter in code is not a user's choice and cannot be counted on to raise the
        // signal, so the index and extension are set here.
        OnTypeChange();
    } else {
        m_pSlicesBox->hide();
        m_pHtmlBox->hide();
    }
}

void CExportDlg::SetFileName(const CString& name) { selectFile(Q(name)); }

// A remembered export folder wins over the picture's own, and a picture without a path falls back
// to the home folder. Only the last extension is removed from the name: "tree.v2.jpg" is offered
// as "tree.v2".
void CExportDlg::SetPicture(const CString& path, const CString& title)
{
    const QFileInfo picture(Q(path));
    if (!m_bExportDirKnown) {
        // Never the program's working folder.
        const QString folder = path.IsEmpty() ? QDir::homePath() : picture.absolutePath();
        SetInitialDir(CString(folder.toUtf8().constData()));
    }
    // The picture's own extension would choose its format over the type
    // the list shows.
    SetFileName(path.IsEmpty() ? title : CString(picture.completeBaseName().toUtf8().constData()));
}

void CExportDlg::OnTypeChange()
{
    if (m_nKind != KIND_PICTURE)
        return;
    m_nFilterIndex = GetFilterIndex();
    CFilterList* list = GetFilterList();
    if (CFilter* filter = list ? list->GetExportFilter(m_nFilterIndex - 1) : nullptr)
        m_strExtension = filter->GetExtension();
}

void CExportDlg::OnOK()
{
    m_bCreateSlices = m_pSlicesBox->isChecked();
    m_bCreateHtml = m_pHtmlBox->isChecked();
    // Plain dialogs leave the stored export settings alone.
    if (m_nKind == KIND_PLAIN)
        return;
    if (UserKey())
        UserKey()->WriteString(kDirectories, "GraphicExportDir",
                               QFileInfo(Q(GetPathName())).absolutePath().toUtf8().constData());
    WriteInt(kImportExport, "Show Filter Options", m_bCreateHtml ? 1 : 0);
    if (m_nKind == KIND_PICTURE) {
        int filter = GetFilterIndex() - 1;
        // Called only for the filter, which a typed extension may change; the path is dropped. If
        // the extension belongs to filter 5, counted from zero, then 6 is stored even though the
        // list shows another type.
        GetExportPathAndFilter(this, &filter);
        m_nFilterIndex = filter + 1;
        WriteInt(kImportExport, "LastGraphicExport", m_nFilterIndex);
    }
}

// --- CExportDialog ----------------------------------------------------------

CExportDialog::CExportDialog(QWidget* parent, BOOL bCreateSlices, int nKind, BOOL bOfferOptimizer)
    : CExportDlg(parent, bCreateSlices, nKind), m_bOfferOptimizer(bOfferOptimizer)
{
    // The slice-aware check below replaces the dialog's own question.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    auto* row = static_cast<QHBoxLayout*>(m_pExtraRow->layout());
    m_pOptimizerButton = new QPushButton("Optimizer", m_pExtraRow);
    m_pOptimizerButton->setObjectName("422");
    m_pOptimizerButton->setEnabled(bOfferOptimizer != FALSE);
    auto* help = new QPushButton("Help", m_pExtraRow);
    help->setObjectName("1219");
    row->addWidget(m_pOptimizerButton);
    row->addWidget(help);
    connect(m_pOptimizerButton, &QPushButton::clicked, this, [this] { OnOptimizer(); });
    connect(help, &QPushButton::clicked, this, [] { TUIHelp::ShowContext(61); });
}

// Asks about replacing the file that would really be written, so the extension is settled before
// the check. With slices ticked, the name of slice 0, 0 is tested in place of the picture's.
// Answering No keeps the dialog open.
BOOL CExportDialog::OnFileNameOK()
{
    if (!CKFileDialog::OnFileNameOK())
        return FALSE;
    CString path = GetExportPathAndFilter(this, nullptr);
    if (m_pSlicesBox->isChecked())
        path = CString(NameSliceFile(path.GetString(), 0, 0));
    if (QFileInfo::exists(Q(path))) {
        CString text = CString(QString("%1 already exists.\nDo you want to replace it?").arg(Q(path)).toUtf8().constData());
        if (AfxMessageBox(text, MB_YESNO) != IDYES)
            return FALSE;
    }
    return TRUE;
}

// Leaves through reject, so DoModal returns IDCANCEL and m_bOptimizer tells this apart from a real
// cancel. OnOK does not run on this path, so the format and folder are stored here.
void CExportDialog::OnOptimizer()
{
    // The animation list has a single entry, whose index would replace the remembered picture
    // format.
    if (m_nKind != KIND_ANIMATION)
        WriteInt(kImportExport, "LastGraphicExport", GetFilterIndex());
    if (UserKey())
        UserKey()->WriteString(kDirectories, "GraphicExportDir", directory().absolutePath().toUtf8().constData());
    m_bOptimizer = TRUE;
    reject();
}

// --- CFileSaveOriginalDialog ------------------------------------------------

CFileSaveOriginalDialog::CFileSaveOriginalDialog(QWidget* parent, const CString& originalPath)
    : CExportDlg(parent, FALSE, KIND_PLAIN)
{
    SetCaption("Save Original As");
    const QFileInfo info(Q(originalPath));
    SetInitialDir(CString(info.absolutePath().toUtf8().constData()));
    CFilterList* list = GetFilterList();
    // If the original's extension names an export format, that format alone is offered; otherwise
    // the whole export list is. Index 1 selects the first entry in either case.
    const int index = list ? list->FindExportFilter(originalPath.GetString()) : -1;
    CString filter;
    if (index >= 0) {
        const CFilter* f = list->GetExportFilter(index);
        const CString ext = f->GetExtension();
        filter = f->GetName() + " (*." + ext + ")|*." + ext + "||";
    } else if (list) {
        list->GetExportFilterString(filter);
    }
    SetFilter(filter.GetString(), 1);
    auto* help = new QPushButton("Help", m_pExtraRow);
    static_cast<QHBoxLayout*>(m_pExtraRow->layout())->addWidget(help);
    connect(help, &QPushButton::clicked, this, [] { TUIHelp::ShowContext(53); });
}

// --- CFilePreviewDialog -----------------------------------------------------

CFilePreviewDialog::ModalHook* CFilePreviewDialog::s_pHook = nullptr;

CFilePreviewDialog::CFilePreviewDialog(QWidget* parent, BOOL bOpen) : TUIFilePreviewDialog(parent, bOpen != FALSE)
{
    setWindowTitle(bOpen ? "Open" : "Save As");
    const CString folder = ReadString(kDirectories, "OpenDir");
    if (!folder.IsEmpty() && QFileInfo(Q(folder)).isDir())
        setDirectory(Q(folder));

    // The order is native pictures, the import filters, all graphics, all files. With 3 import
    // filters "All Graphic Files" is therefore names[4], which is what count + 1 selects below;
    // adding an entry ahead of it means changing that index.
    CString filter = "Lumarbo Pictures (*.Vkp)|*.Vkp|";
    CString imports, patterns;
    int count = 0;
    if (CFilterList* list = GetFilterList())
        count = list->GetImportFilterStrings(imports, patterns);
    filter += imports;
    filter += "All Graphic Files|";
    filter += count > 0 ? patterns + ";*.vkp|" : CString("*.vkp|");
    filter += "All Files (*.*)|*.*||";
    QStringList names;
    for (const FileFilterEntry& entry : ParseFilterString(filter.GetString()))
        names << QtNameFilter(entry);
    setNameFilters(names);
    if (count + 2 <= names.size())
        selectNameFilter(names[count + 1]);

    m_pShow = new QCheckBox("Show preview", this);
    m_pShow->setObjectName("409");
    m_pShow->setChecked(GetPreferences()->GetShowFilePreview());
    m_pWidth = new QLabel("Width", this);
    m_pHeight = new QLabel("Height", this);
    m_pBits = new QLabel("Bits/Pixel", this);
    for (QLabel* label : {m_pWidth, m_pHeight, m_pBits})
        label->setFixedHeight(20);
    auto* help = new QPushButton("Help", this);
    help->setObjectName("1219");
    // Positions 1 to 4 put the controls straight after the column's first item, in this order.
    PreviewColumn()->insertWidget(1, m_pShow);
    PreviewColumn()->insertWidget(2, m_pWidth);
    PreviewColumn()->insertWidget(3, m_pHeight);
    PreviewColumn()->insertWidget(4, m_pBits);
    PreviewColumn()->addWidget(help);
    connect(help, &QPushButton::clicked, this, [] { TUIHelp::ShowContext(39); });
    connect(m_pShow, &QCheckBox::toggled, this, [this](bool on) {
        GetPreferences()->SetShowFilePreview(on);
        const QString current = m_strCurrent;
        // OnFileNameChange ignores a path equal to the current one, so it is cleared to force a
        // reload. The copy is needed because clearing would lose the path.
        m_strCurrent.clear();
        OnFileNameChange(current);
    });
    // Must come before the connect below, which it would otherwise undo. Afterwards only the new
    // handler answers this signal within the dialog.
    disconnect(this, &QFileDialog::currentChanged, this, nullptr);
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { OnFileNameChange(path); });
}

// Keeps a hook apart from CKFileDialog's. The pointer is null for an empty hook, so DoModal need
// only test the pointer.
CFilePreviewDialog::ModalHook CFilePreviewDialog::SetModalHook(ModalHook hook)
{
    static ModalHook current;
    ModalHook previous = std::move(current);
    current = std::move(hook);
    s_pHook = current ? &current : nullptr;
    return previous;
}

INT_PTR CFilePreviewDialog::DoModal()
{
    if (s_pHook) {
        setResult(QDialog::Rejected);
        (*s_pHook)(this);
        return result() == QDialog::Accepted ? IDOK : IDCANCEL;
    }
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CFilePreviewDialog::SetLabels(int width, int height, int bits)
{
    m_pWidth->setText(QString("Width %1").arg(width));
    m_pHeight->setText(QString("Height %1").arg(height));
    m_pBits->setText(QString("Bits/Pixel %1").arg(bits));
}

// Blanks the labels and preview before looking at the file, so that each early return leaves them
// empty instead of showing the previous file's details. The sizes are shown even when the preview
// is switched off.
void CFilePreviewDialog::OnFileNameChange(const QString& path)
{
    if (path == m_strCurrent)
        return;
    m_strCurrent = path;
    m_pWidth->setText("Width");
    m_pHeight->setText("Height");
    m_pBits->setText("Bits/Pixel");
    ClearPreview();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return;
    const bool show = m_pShow->isChecked();
    const QString extension = info.suffix();
    const std::string file = path.toUtf8().constData();
    // GIF files get neither sizes nor a preview when the setting is 0 or its registry key is
    // unavailable.
    if (extension.compare("gif", Qt::CaseInsensitive) == 0) {
        CRegistryKey* machine = GetRegistryKey(2);
        if (!machine || machine->ReadDwordDefault("Install", "GIF Support", 1) == 0)
            return;
    }
    if (extension.compare("vkp", Qt::CaseInsensitive) == 0) {
        TCFFStorage storage(file.c_str());
        if (!storage.IsOpen())
            return;
        std::unique_ptr<CCrestollDocHeader> header = NativeFormat::ReadDocHeader(storage);
        if (!header)
            return;
        if (show) {
            TCFFPreview* preview = nullptr;
            storage.StoragePreview(&preview, nullptr, 3);
            // Takes ownership of the preview, which must outlive the conversion to an image below.
            // A null preview makes the cast below null as well and is skipped.
            std::unique_ptr<TCFFPreview> owned(preview);
            if (auto* bitmapPreview = dynamic_cast<TCFFBitmapPreview*>(preview); bitmapPreview && bitmapPreview->GetBitmap())
                SetPreviewBitmap(ToImage(bitmapPreview->GetBitmap()->GetKitBitmap()));
        }
        SetLabels(header->m_nWidth, header->m_nHeight, 32);
        return;
    }
    KitFileInfo kit;
    // Rejecting empty sizes here also keeps the longer side, used as a divisor below, above zero.
    if (KitGetFileInfo(file, kit) != KIT_SUCCESS || kit.width <= 0 || kit.height <= 0)
        return;
    if (show && kit.pageCount >= 2) {
        // A bounded number of pages: a long file must not stall the dialog.
        std::vector<QImage> pages;
        for (int page = 0; page < std::min(kit.pageCount, kMaxPreviewPages); ++page) {
            KitBitmap bitmap;
            // A page that fails to load ends the list but keeps the pages already read.
            if (KitLoadFile(file, bitmap, 32, KIT_ORDER_BGR, page) != KIT_SUCCESS)
                break;
            pages.push_back(ToImage(bitmap).scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatio));
        }
        if (pages.empty())
            return;
        SetPreviewList(std::move(pages));
    } else if (show) {
        KitBitmap bitmap;
        if (KitLoadFile(file, bitmap, 32, KIT_ORDER_BGR) != KIT_SUCCESS)
            return;
        // The conversion to an image passes alpha through, so it is set to opaque here; otherwise
        // pixels with a low alpha would fade or vanish in the preview.
        for (int y = 0; y < bitmap.height; ++y) {
            uint8_t* row = bitmap.Row(y);
            for (int x = 0; x < bitmap.width; ++x)
                row[x * 4 + 3] = 255;
        }
        const int longer = std::max(bitmap.width, bitmap.height);
        const int shorter = std::min(bitmap.width, bitmap.height);
        // At least one pixel across, however thin the picture.
        const int side = std::max(1, MulDiv(kPreviewSize, shorter, longer));
        const int w = bitmap.width >= bitmap.height ? kPreviewSize : side;
        const int h = bitmap.width >= bitmap.height ? side : kPreviewSize;
        // Pictures are only ever shrunk; one that fits both ways keeps its size, and the minimums
        // stop either side from growing.
        if (w < bitmap.width || h < bitmap.height)
            if (KitResize(bitmap, std::min(w, bitmap.width), std::min(h, bitmap.height), 2) != KIT_SUCCESS)
                return;
        SetPreviewBitmap(ToImage(bitmap));
    }
    // Reports the size and depth stored in the file, not those of the reduced 32-bit preview.
    SetLabels(kit.width, kit.height, kit.bitsPerPixel);
}
