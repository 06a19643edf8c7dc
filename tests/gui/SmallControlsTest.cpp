/*
 * Exercises the value box, its popup slider, the canvas anchor picker and the font list as real
 * widgets fed with synthetic events. The value box tells its parent about changes through
 * WM_NOTIFY messages, which BoxParent turns into (old, new) pairs for the tests to compare. Mouse
 * input goes straight to a widget with sendEvent, so its handlers have run by the time the helper
 * returns.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "support/ControlTestSupport.h"
#include "shell/CanvasSizeCtrl.h"
#include "shell/CheckBoxThin.h"
#include "shell/EditEx.h"
#include "shell/FontComboBox.h"
#include "controls/SliderCtrlEx.h"
#include "shell/SliderPopupDialog.h"

namespace {

using Change = std::pair<int, int>;  // (old, new)

// Keeps the value box's reports.
class BoxParent : public RecordingDialog {
public:
    std::vector<Change> changes;

protected:
    // The message carries only a pointer to the notification, so the two values are copied out at
    // once. The event then goes on to the base class, whose list of seen messages the popup test
    // searches.
    bool event(QEvent* e) override
    {
        if (e->type() == LumarboMessageEvent::EventType()) {
            auto* m = static_cast<LumarboMessageEvent*>(e);
            if (m->message() == WM_NOTIFY) {
                auto* nm = reinterpret_cast<const NMEDITEX*>(m->lParam());
                EXPECT_EQ(nm->hdr.code, 1u);
                changes.emplace_back(nm->nOldValue, nm->nNewValue);
            }
        }
        return RecordingDialog::event(e);
    }
};

// The position is relative to the widget and may lie outside it, which is how a click beside the
// popup is made.
void Press(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), QPointF(w->mapToGlobal(at)), button, button,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void Release(QWidget* w, QPoint at)
{
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                  Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

TEST(EditEx, TypingIsClampedAndReportedOnce)
{
    TestApp();
    BoxParent parent;
    auto* box = new CEditEx(&parent);
    box->resize(60, 19);
    // While typing the text stays as typed and the clamped number is
    // reported; once typing ends the text is put right.
    struct Case {
        const char* typed;
        const char* shown;
        // Each case starts from the number the one before it left, so their order matters: "150"
        // is reported as 0 to 100, then "50" as 100 to 50. The eleven-digit entry is too big for a
        // 32-bit int and must still clamp to 100.
        std::vector<Change> reports;
    } const cases[] = {
        {"150", "100", {{0, 100}}},
        {"50", "50", {{100, 50}}},
        {"50", "50", {}},  // the same number again
        {"", "50", {}},    // no number yet: the last one comes back
        {"99999999999", "100", {{50, 100}}},
        {"7", "7", {{100, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        parent.changes.clear();
        box->GetEdit()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(box->GetEdit()->text().toStdString(), c.typed);
        EXPECT_EQ(parent.changes, c.reports);
        // Changing the text from code doesn't emit this signal, so the end of typing is signalled
        // by hand.
        Q_EMIT box->GetEdit()->editingFinished();
        EXPECT_EQ(box->GetEdit()->text().toStdString(), c.shown);
    }
    parent.changes.clear();
    // A value set from code is shown but not reported.
    box->SetValue(70);
    EXPECT_EQ(box->GetEdit()->text(), "70");
    EXPECT_TRUE(parent.changes.empty());
    parent.show();
    GrabToTmp(box, "edit-ex");
}

TEST(EditEx, PopupSliderReportsWhatItLeft)
{
    TestApp();
    for (const bool inside : {false, true}) {
        SCOPED_TRACE(inside);
        BoxParent parent;
        auto* box = new CEditEx(&parent);
        box->setGeometry(10, 10, 60, 19);
        parent.show();
        box->SetValue(70);
        parent.changes.clear();
        // Queued before OnPopup, since a zero timer fires only when events are processed; by then
        // the popup has to exist as a child of the box.
        QTimer::singleShot(0, [box, inside] {
            auto* popup = box->findChild<CSliderPopupDialog*>();
            ASSERT_TRUE(popup);
            EXPECT_EQ(popup->size(), QSize(100, 19));
            if (inside) {
                // The same point twice: the slider lies 2 pixels inside the popup, so (20, 8)
                // there is (18, 6) here.
                Press(popup, QPoint(20, 8));
                Release(popup->GetSlider(), QPoint(18, 6));
            } else {
                Press(popup, QPoint(300, 300));
            }
        });
        box->OnPopup();
        ProcessEventsFor(5);
        ASSERT_EQ(parent.changes.size(), 1u);
        if (inside) {
            const int pos = box->GetEdit()->text().toInt();
            EXPECT_NE(pos, 70);
            EXPECT_EQ(parent.changes[0], (Change{70, pos}));
            bool posted = false;
            for (const auto& m : parent.seen)
                posted |= m.message == WM_HSCROLL && LOWORD(m.wParam) == 4 && HIWORD(m.wParam) == pos;
            EXPECT_TRUE(posted);
        } else {
            // Even a cancelled popup gives one report, with the old and new value equal.
            EXPECT_EQ(parent.changes[0], (Change{70, 70}));
            EXPECT_EQ(box->GetEdit()->text(), "70");
        }
    }
}

TEST(CanvasSizeCtrl, OneAnchorIsAlwaysChecked)
{
    TestApp();
    RecordingDialog dlg;
    CCanvasSizeCtrl picker;
    ASSERT_TRUE(picker.Create(0, QRect(10, 10, 100, 80), &dlg, 1281));
    EXPECT_EQ(picker.GetAnchor(), 0);
    // Eleven-pixel buttons flush with the 100 by 80 area: 100 - 11 = 89 and 80 - 11 = 69. The
    // middle one starts at half of that, rounded down: 44 and 34.
    EXPECT_EQ(picker.GetButton(8)->geometry(), QRect(89, 69, 11, 11));
    EXPECT_EQ(picker.GetButton(4)->geometry(), QRect(44, 34, 11, 11));
    // 5 comes twice to show that pressing the checked button doesn't uncheck it.
    for (const int k : {5, 5, 8, 0, 4}) {
        Press(picker.GetButton(k), QPoint(5, 5));
        Release(picker.GetButton(k), QPoint(5, 5));  // swallowed: stays checked
        EXPECT_EQ(picker.GetAnchor(), k);
        int checked = 0;
        for (int i = 0; i < 9; ++i)
            checked += picker.GetButton(i)->isChecked();
        EXPECT_EQ(checked, 1);
    }
    // No document: no picture, and the box sits where the anchor puts it.
    EXPECT_TRUE(picker.GetPreview().isNull());
    const QRect rc = picker.GetPreviewRect();
    EXPECT_EQ(picker.GetPictureBox().center().x(), rc.center().x());
    dlg.show();
    GrabToTmp(&picker, "canvas-anchor");
}

TEST(FontComboBox, ListsTheInstalledFaces)
{
    TestApp();
    CFontComboBox fonts;
    ASSERT_GT(fonts.count(), 0);
    const int arial = fonts.findText(QStringLiteral("Arial"), Qt::MatchFixedString);
    // Arial is preselected where it is installed; otherwise findText gives -1 and the first face
    // is taken.
    EXPECT_EQ(fonts.currentIndex(), arial >= 0 ? arial : 0);
    const int count = fonts.count();
    fonts.Fill();  // once only
    EXPECT_EQ(fonts.count(), count);
    fonts.resize(160, 22);
    GrabToTmp(&fonts, "font-combo");
}
