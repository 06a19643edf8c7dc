/*
 * Checks how a dialog turns a control id into hint text, and that moving the mouse over registered
 * buttons reports their hints in the order visited. The string registered here supplies the hint
 * for id 184, while the other ids tried come out as "Ready".
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPushButton>

#include "controls/HintEnableDialog.h"
#include "platform/resources/ResourceStringTable.h"
#include "support/ControlTestSupport.h"

namespace {

// A control's hint as the program's string table holds it.
const StringEntry kHints[] = {{184, "Standard"}};
const ResourceStringRegistration kHintRegistration(kHints, "controls-test");

class HintDialog : public CHintEnableDialog {
public:
    HintDialog() : CHintEnableDialog(267) {}
    std::vector<std::string> hints;

protected:
    // Records the text instead of showing it, so that the whole sequence can be compared.
    void ShowHint(const CString& text) override { hints.emplace_back(text.GetString()); }
};

}  // namespace

TEST(HintEnableDialog, ShowsTheControlsTextOrReady)
{
    TestApp();
    struct Case {
        int id;
        const char* hint;
    } const cases[] = {{IDOK, "Ready"}, {IDCANCEL, "Ready"}, {184, "Standard"}, {4321, "Ready"}};
    for (const Case& c : cases)
        EXPECT_EQ(std::string(CHintEnableDialog::GetHintText(c.id).GetString()), c.hint) << c.id;

    HintDialog dlg;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dlg);
    auto* help = new QPushButton(QStringLiteral("Help"), &dlg);
    dlg.RegisterControl(ok, IDOK);
    dlg.RegisterControl(help, 184);
    // Without the move both buttons would lie at the dialog's origin, one over the other.
    help->move(0, 40);
    dlg.show();
    ProcessEventsFor(5);
    for (QWidget* w : {static_cast<QWidget*>(help), static_cast<QWidget*>(ok)}) {
        // Sent straight to the button, Help first, which fixes the order expected below.
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(w->mapToGlobal(QPoint(3, 3))), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
    }
    EXPECT_EQ(dlg.hints, (std::vector<std::string>{"Standard", "Ready"}));
}
