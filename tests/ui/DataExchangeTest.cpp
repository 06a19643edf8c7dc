/*
 * Checks when data moves between a dialog's controls and its members. One exchange routine serves
 * both directions: showing the dialog fills the controls, and OK reads them back and validates
 * them. A failed read or check prompts, keeps the dialog open and returns focus to the offending
 * field, while Cancel reads nothing. The same cases run over two dialog base classes, which must
 * behave alike.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "UiTestApp.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/TUIDialog.h"

namespace {

// Collects the prompts instead of showing them.
struct Prompts {
    std::vector<std::string> texts;
    MessageBoxHandler previous;
    Prompts()
    {
        // The handler captures this object, so it may stay installed only as long as the object
        // lives. Answering IDOK at once keeps a prompt from blocking the test.
        previous = SetMessageBoxHandler([this](const CString& text, UINT, UINT) {
            texts.emplace_back(text.GetString());
            return IDOK;
        });
    }
    // Puts the earlier handler back even when a failed ASSERT leaves the test early.
    ~Prompts() { SetMessageBoxHandler(previous); }
};

// A member per exchange kind over its controls.
template <class Base>
class NumberDialog : public Base {
public:
    // Forwards whatever arguments the chosen base takes, including none.
    template <class... A>
    explicit NumberDialog(A... a) : Base(a...)
    {
        // Each control is a child of the dialog, which deletes it, so the plain pointers below own
        // nothing.
        edit = new QLineEdit(this);
        other = new QLineEdit(this);
        check = new QCheckBox(this);
        radio0 = new QRadioButton(this);
        radio1 = new QRadioButton(this);
        ok = new QPushButton(this);
        this->RegisterControl(edit, 1000);
        this->RegisterControl(other, 1001);
        this->RegisterControl(check, 1002);
        this->RegisterControl(radio0, 1010);
        this->RegisterControl(radio1, 1011);
        this->RegisterControl(ok, IDOK);
    }
    int number = 7;
    CString text = "name";
    int checked = 1;
    int radio = 1;
    QLineEdit* edit;
    QLineEdit* other;
    QCheckBox* check;
    QRadioButton* radio0;
    QRadioButton* radio1;
    QPushButton* ok;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 1001, text);
        DDX_Check(pDX, 1002, checked);
        // Takes the id of the first button in the group and exchanges an index: 1 selects the
        // button with id 1011, 0 the one with id 1010.
        DDX_Radio(pDX, 1010, radio);
        DDX_Text(pDX, 1000, number);
        // The range check follows directly after the exchange of number, because it needs the
        // value just read and reports against the control exchanged last.
        DDV_MinMaxInt(pDX, number, 1, 100);
    }
};

template <class D>
void RunExchangeCases()
{
    TestApp();
    Prompts prompts;
    D dlg(0u);
    dlg.show();  // OnInitDialog loads the members
    EXPECT_EQ(dlg.edit->text(), "7");
    EXPECT_EQ(dlg.other->text(), "name");
    EXPECT_TRUE(dlg.check->isChecked());
    EXPECT_TRUE(dlg.radio1->isChecked());

    struct Case {
        const char* typed;
        bool closes;
        const char* prompt;  // "" for none
    };
    const Case cases[] = {
        {"abc", false, "Please enter an integer."},
        {"500", false, "Please enter an integer between 1 and 100."},
        {"42", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.texts.clear();
        dlg.show();
        // Moves focus away from the number field, so that finding it there after a failure proves
        // the dialog moved it back.
        dlg.other->setFocus();
        dlg.edit->setText(c.typed);
        dlg.radio0->setChecked(true);
        dlg.ok->click();
        EXPECT_EQ(dlg.isVisible(), !c.closes);
        if (c.closes) {
            EXPECT_EQ(dlg.result(), IDOK);
            EXPECT_EQ(dlg.number, 42);
            EXPECT_EQ(dlg.radio, 0);
            EXPECT_TRUE(prompts.texts.empty());
        } else {
            ASSERT_EQ(prompts.texts.size(), 1u);
            EXPECT_EQ(prompts.texts[0], c.prompt);
            // The focus went back to the control that failed.
            EXPECT_EQ(dlg.focusWidget(), dlg.edit);
            // The whole rejected entry is selected, so typing replaces it.
            EXPECT_EQ(dlg.edit->selectedText(), c.typed);
        }
    }
}

}  // namespace

TEST(DataExchange, OkClosesOnlyWhenSavingSucceeds)
{
    RunExchangeCases<NumberDialog<CDialog>>();
}

TEST(DataExchange, ToolDialogExchangesTheSameWay)
{
    RunExchangeCases<NumberDialog<TUIDialog>>();
}

TEST(DataExchange, CancelKeepsTheMembers)
{
    TestApp();
    Prompts prompts;
    NumberDialog<CDialog> dlg;
    dlg.show();
    dlg.edit->setText("abc");
    // Had Cancel read the controls, "abc" would have raised the integer prompt; instead number
    // keeps its 7.
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(dlg.number, 7);
    EXPECT_TRUE(prompts.texts.empty());
}
