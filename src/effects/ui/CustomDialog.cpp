/*
 * Lets the user pick, add, rename, delete and edit kernels of 7 by 7 weights with a divisor and a
 * bias. The filter's current kernel is the shared state: the edit handlers write straight into it
 * and do nothing while it is null. A selection runs from the list row, by name, to the kernel,
 * then into the fields and on to a preview request. List rebuilds mute the selection signal, so
 * code that wants the fields to follow must call the selection handler itself. Edits of numbers
 * restart a preview timer instead of requesting a preview directly.
 */
#include "effects/ui/CustomDialog.h"

#include <algorithm>

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "effects/core/ImageKernelEffects.h"

namespace {

QString ToQ(const CString& s) { return QString::fromUtf8(s.GetString()); }

}  // namespace

CCustomDialog::CCustomDialog() : CFilterDialog(281, std::make_unique<ImageCustomFilter>())
{
    QGridLayout* grid = Grid();
    m_pList = new QListWidget(this);
    // Sorted rows need not match the filter's kernel order, so a row is tied to its kernel by
    // name, never by index.
    m_pList->setSortingEnabled(true);
    RegisterControl(m_pList, IDC_LIST);
    grid->addWidget(new QLabel(QStringLiteral("Custom Filters"), this), 0, 0);
    grid->addWidget(m_pList, 1, 0, 4, 1);
    auto addEdit = [&](int id, const QString& label, int line) {
        auto* edit = new QLineEdit(this);
        edit->setEnabled(false);
        RegisterControl(edit, id);
        grid->addWidget(new QLabel(label, this), line, 1);
        grid->addWidget(edit, line, 2);
        return edit;
    };
    m_pName = addEdit(IDC_NAME, QStringLiteral("Filter Name"), 0);
    m_pDivisor = addEdit(IDC_DIVISOR, QStringLiteral("Divisor"), 1);
    m_pBias = addEdit(IDC_BIAS, QStringLiteral("Bias"), 2);
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    m_pDelete = new QPushButton(QStringLiteral("Delete"), this);
    for (QPushButton* b : {add, m_pDelete}) {
        b->setFlat(true);
        // In a dialog, Enter typed in a text field could otherwise press one of these buttons.
        b->setAutoDefault(false);
    }
    m_pDelete->setEnabled(false);
    RegisterControl(add, IDC_ADD);
    RegisterControl(m_pDelete, IDC_DELETE);
    grid->addWidget(add, 3, 1);
    grid->addWidget(m_pDelete, 3, 2);
    auto* matrix = new QGroupBox(QStringLiteral("Filter Matrix"), this);
    auto* cells = new QGridLayout(matrix);
    cells->setSpacing(1);
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r) {
            auto* edit = new QLineEdit(QStringLiteral("0"), matrix);
            edit->setAlignment(Qt::AlignCenter);
            edit->setMaxLength(3);
            edit->setFixedWidth(32);
            edit->setEnabled(false);
            cells->addWidget(edit, r, c);
            // Weights are stored column by column: the cell in row 2, column 3 is index 3 * 7 + 2
            // = 23.
            m_weights[size_t(c * 7 + r)] = edit;
            // Unlike textEdited, textChanged also fires on setText, so ShowKernel has to detach
            // the current kernel while it fills the cells.
            connect(edit, &QLineEdit::textChanged, this, [this] { OnWeightChanged(); });
        }
    grid->addWidget(matrix, 5, 0, 1, 3);

    connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_bFilling)
            OnSelectionChanged();
    });
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_pName, &QLineEdit::textEdited, this, [this] { OnNameChanged(); });
    connect(m_pDivisor, &QLineEdit::textEdited, this, [this] { OnDivisorOrBiasChanged(); });
    connect(m_pBias, &QLineEdit::textEdited, this, [this] { OnDivisorOrBiasChanged(); });
    for (QLineEdit* edit : {m_pDivisor, m_pBias})
        connect(edit, &QLineEdit::editingFinished, this, [this] { OnDivisorOrBiasFinished(); });

    Custom()->SetCurrentKernel(nullptr);
    FillList(CString());
}

// The cast holds because the constructor hands an ImageCustomFilter to the base class.
ImageCustomFilter* CCustomDialog::Custom() const { return static_cast<ImageCustomFilter*>(GetFilter()); }

// Rebuilds the rows from the filter's kernels and selects the named one; an empty or unknown name
// leaves no row selected. The fields are not touched.
void CCustomDialog::FillList(const CString& select)
{
    m_bFilling = true;
    m_pList->clear();
    for (const ImageCustomKernel& kernel : Custom()->GetKernels())
        m_pList->addItem(ToQ(kernel.name));
    if (!select.IsEmpty()) {
        const auto found = m_pList->findItems(ToQ(select), Qt::MatchExactly);
        if (!found.isEmpty())
            m_pList->setCurrentItem(found.front());
    }
    m_bFilling = false;
    m_pDelete->setEnabled(m_pList->count() > 0);
}

void CCustomDialog::ShowKernel(ImageCustomKernel* kernel)
{
    // Filling the grid must not write back into the kernel.
    Custom()->SetCurrentKernel(nullptr);
    for (QLineEdit* edit : {m_pName, m_pDivisor, m_pBias})
        edit->setEnabled(kernel != nullptr);
    for (size_t i = 0; i < m_weights.size(); ++i) {
        m_weights[i]->setEnabled(kernel != nullptr);
        // A changed text runs OnWeightChanged, which reads all the cells. With a kernel attached,
        // the first one set would store the previous kernel's remaining weights into it.
        if (kernel)
            m_weights[i]->setText(QString::asprintf("%i", kernel->weights[i]));
    }
    if (kernel) {
        m_pName->setText(ToQ(kernel->name));
        m_pDivisor->setText(QString::asprintf("%i", kernel->divisor));
        m_pBias->setText(QString::asprintf("%i", kernel->bias));
    }
    Custom()->SetCurrentKernel(kernel);
}

void CCustomDialog::OnSelectionChanged()
{
    QListWidgetItem* item = m_pList->currentItem();
    // A current item can be unselected, so both are checked; without a selection the kernel is
    // null and ShowKernel disables the fields.
    ImageCustomKernel* kernel =
        item && item->isSelected() ? Custom()->FindKernel(CString(item->text().toUtf8().constData())) : nullptr;
    ShowKernel(kernel);
    m_pDelete->setEnabled(m_pList->count() > 0);
    RequestPreview();
}

void CCustomDialog::OnAdd()
{
    const CString name = Custom()->NextUntitledName();
    ImageCustomKernel* kernel = Custom()->AddKernel(name);
    Custom()->SetCurrentKernel(kernel);
    FillList(name);
    // FillList selected the new row silently, so the fields and the preview are brought up to date
    // here.
    OnSelectionChanged();
}

void CCustomDialog::OnDelete()
{
    ImageCustomKernel* kernel = Custom()->GetCurrentKernel();
    if (!kernel)
        return;
    // Read before FillList clears the list and loses the row.
    const int row = m_pList->currentRow();
    Custom()->RemoveKernel(kernel->name);
    FillList(CString());
    if (m_pList->count() > 0) {
        m_bFilling = true;
        // The row that moved up takes the selection, or the new last one: deleting row 4 of five
        // leaves four, and min(4, 3) selects row 3.
        m_pList->setCurrentRow(std::min(row, m_pList->count() - 1));
        m_bFilling = false;
    }
    OnSelectionChanged();
}

void CCustomDialog::OnNameChanged()
{
    ImageCustomKernel* kernel = Custom()->GetCurrentKernel();
    if (!kernel)
        return;
    // "~" separates the fields of a stored kernel.
    QString typed = m_pName->text();
    typed.replace(QLatin1Char('~'), QLatin1Char('-'));
    // The kernel's own old name counts as used, as it is still in the list.
    CString name = Custom()->UniqueName(CString(typed.toUtf8().constData()));
    kernel->name = name;
    const QString shown = ToQ(name);
    if (shown != m_pName->text()) {
        // setText moves the caret to the end, so it is saved and put back, limited to the new
        // length. It does not emit textEdited, so this handler is not entered again.
        const int caret = m_pName->cursorPosition();
        m_pName->setText(shown);
        m_pName->setCursorPosition(std::min(caret, int(shown.size())));
    }
    // The row needs its new text and sorted place. The muted signal keeps ShowKernel from
    // refilling the name field during typing.
    FillList(name);
}

namespace {

// False while the text is no number yet: typing "-" on the way to "-5"
// must not be taken, nor rewritten.
bool Typed(const QLineEdit* edit, int& value)
{
    const QString t = edit->text().trimmed();
    if (t.isEmpty() || t == QStringLiteral("-") || t == QStringLiteral("+"))
        return false;
    value = FilterAtoi(t);
    return true;
}

}  // namespace

void CCustomDialog::OnDivisorOrBiasChanged()
{
    ImageCustomKernel* kernel = Custom()->GetCurrentKernel();
    int divisor = 0;
    int bias = 0;
    // An unreadable divisor leaves the kernel as it is, while an unreadable bias falls back to the
    // stored one. A divisor of "0" is stored as 1, though the field keeps showing 0 until editing
    // finishes.
    if (!kernel || !Typed(m_pDivisor, divisor))
        return;
    if (!Typed(m_pBias, bias))
        bias = kernel->bias;
    // The divisor is at least 1; the text is put right once typing ends.
    divisor = std::max(divisor, 1);
    // Compared with this kernel's own values: another kernel's pair must
    // not hide a change.
    if (divisor == kernel->divisor && bias == kernel->bias)
        return;
    kernel->divisor = divisor;
    kernel->bias = bias;
    RestartPreviewTimer(1000);
}

// Puts the stored values back into the fields, replacing unfinished text such as "-" and divisors
// below 1. setText emits no textEdited, so this starts no preview.
void CCustomDialog::OnDivisorOrBiasFinished()
{
    const ImageCustomKernel* kernel = Custom()->GetCurrentKernel();
    if (!kernel)
        return;
    const QString divisor = QString::asprintf("%i", kernel->divisor);
    const QString bias = QString::asprintf("%i", kernel->bias);
    if (m_pDivisor->text() != divisor)
        m_pDivisor->setText(divisor);
    if (m_pBias->text() != bias)
        m_pBias->setText(bias);
}

void CCustomDialog::OnWeightChanged()
{
    StopPreviewTimer();
    ImageCustomKernel* kernel = Custom()->GetCurrentKernel();
    if (!kernel)
        return;
    bool changed = false;
    for (size_t i = 0; i < m_weights.size(); ++i) {
        const int w = std::clamp(FilterAtoi(m_weights[i]->text()), ImageCustomFilter::kMinWeight,
                                 ImageCustomFilter::kMaxWeight);
        // Compared before the weight is overwritten, and after clamping, so a text that gives the
        // same stored weight does not count as a change.
        changed |= kernel->weights[i] != w;
        kernel->weights[i] = w;
    }
    if (changed)
        RestartPreviewTimer(1000);
}
