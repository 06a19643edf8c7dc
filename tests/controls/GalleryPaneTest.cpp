/*
 * Checks the picture list box, the check panes and the picture pane. A fake provider counts
 * requests and tracks each image it hands out, which shows when the gallery fetches, caches and
 * gives back pictures. Events are sent straight to the widgets, and a recording dialog as parent
 * shows which clicks they report. The check pane tests also cover keyboard movement inside a group
 * of siblings.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cstring>
#include <map>

#include "support/ControlTestSupport.h"
#include "Libraries/WindowsObjects/DIBitmap.h"
#include "Libraries/WindowsObjects/PackedDib.h"
#include "platform/ui/CmdUI.h"
#include "controls/CheckPane.h"
#include "controls/McListBox.h"

namespace {

// A w x h 24-bit DIB of one colour (bytes B, G, R).
BITMAPINFOHEADER* SolidDib(int w, int h, BYTE r, BYTE g, BYTE b)
{
    // The caller owns the result and releases it with FreeDib.
    BITMAPINFOHEADER* dib = AllocDib(w, h, 24);
    dib->biSize = 40;
    dib->biWidth = w;
    dib->biHeight = h;
    dib->biPlanes = 1;
    dib->biBitCount = 24;
    BYTE* bits = DibBits(dib);
    // DIB rows are padded to four bytes (5 pixels take 15 bytes, stored as 16), so rows are found
    // by the stride and not by 3 * w.
    const size_t stride = DibStride(dib);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bits[y * stride + 3 * x] = b;
            bits[y * stride + 3 * x + 1] = g;
            bits[y * stride + 3 * x + 2] = r;
        }
    return dib;
}

// Three pictures; item 2 fails until `repaired` is set.
struct Provider : CMcPictureProvider {
    int selected = 0;
    bool repaired = false;
    std::map<int, int> asked;  // item (from 1) -> times its image was asked for
    // Images given out and not yet released; the gallery must leave it empty.
    std::vector<BITMAPINFOHEADER*> outstanding;

    int GetItemCount(void*) override { return 3; }
    // GetSelectedImage takes no item number and serves the one chosen here, so this call has to
    // come first. Items count from 1, while the box counts from 0: box item 1 is the failing item
    // 2.
    BOOL SelectItem(void*, int nItem) override
    {
        selected = nItem;
        return TRUE;
    }
    HANDLE GetSelectedImage(void*) override
    {
        // Counted before the failure check, so failed requests show up as well.
        ++asked[selected];
        if (selected == 2 && !repaired)
            return nullptr;
        BITMAPINFOHEADER* dib = SolidDib(40, 20, BYTE(80 * selected), 0, 200);
        outstanding.push_back(dib);
        return DibHandle(dib);
    }
    void ReleaseImage(void*, HANDLE hImage) override
    {
        // A handle that was never given out, or is released twice, finds no match and fails the
        // test.
        for (auto it = outstanding.begin(); it != outstanding.end(); ++it)
            if (DibHandle(*it) == hImage) {
                FreeDib(*it);
                outstanding.erase(it);
                return;
            }
        ADD_FAILURE() << "released an image it was not given";
    }
};

// sendEvent delivers at once and needs no focus, so the outcome can be read right after the call.
void Key(QWidget* w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void Click(QWidget* w, QEvent::Type type = QEvent::MouseButtonPress)
{
    const QPoint at(5, 5);
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

TEST(CMcListBox, GridFromRowsColumnsAndCaptions)
{
    TestApp();
    struct Case {
        const char* what;
        bool captions;
        int rows, columns;
        int width, height;
    } const cases[] = {
        {"captions, no columns: cells less 15", true, 1, 0, 85, 100},
        {"no captions, no columns: square cells", false, 1, 0, 113, 100},
        {"columns given", true, 2, 2, 170, 50},
        {"no rows is one row", false, 0, 0, 113, 100},
    };
    // Four pixels of each side, and the scroll bar's height, are not available to cells, leaving
    // 340 x 100. Two columns of two rows make 170 x 50. Without columns the width follows the
    // height: with captions 100 - 15 = 85; without them three squares of 100 fit, and 340 / 3 =
    // 113.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMcListBox box;
        const int bar = box.GetScrollBarHeight();
        box.resize(344, 104 + bar);
        box.SetShowCaptions(c.captions);
        box.SetGrid(c.rows, c.columns);
        EXPECT_EQ(box.GetItemWidth(), c.width);
        EXPECT_EQ(box.GetItemHeight(), c.height);
        // Whole cells after fitting.
        EXPECT_EQ((box.width() - 4) % c.width, 0);
        EXPECT_EQ(box.height() - 4 - bar, (100 / c.height) * c.height);
    }
    // A side of 3 is less than the four pixels set aside; cells are still held at one pixel or
    // more, which makes the box at least 5 wide.
    CMcListBox tiny;
    tiny.resize(3, 3);
    tiny.SetShowCaptions(true);
    tiny.SetGrid(4, 0);
    EXPECT_GE(tiny.GetItemWidth(), 1);
    EXPECT_GE(tiny.GetItemHeight(), 1);
    EXPECT_GE(tiny.width(), 5);
}

TEST(CMcGalleryLb, FailedPictureShowsTheFaceAndIsAskedAgain)
{
    TestApp();
    Provider provider;
    CMcGalleryLb box(&provider, nullptr);
    box.resize(3 * 60 + 4, 60 + 4 + 20);
    box.SetShowCaptions(true);
    box.SetItemCount(3);
    // A negative count is ignored and does not clear the list.
    box.SetItemCount(-2);
    EXPECT_EQ(box.GetCount(), 3);
    box.SetGrid(1, 3);
    box.SetCaption(0, "IMG0001");
    box.SetCaption(7, "nowhere");
    EXPECT_EQ(box.GetCaption(0), CString("IMG0001"));
    EXPECT_EQ(box.GetCaption(7), CString(""));
    EXPECT_EQ(box.GetPicture(-1), nullptr);
    EXPECT_EQ(box.GetPicture(3), nullptr);
    // Counts, grid and captions do not touch the provider; a picture is fetched when it is first
    // drawn or asked for.
    EXPECT_TRUE(provider.asked.empty());

    QImage cell(50, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&cell);
    box.DrawItem(&p, 1, cell.rect(), false);
    box.DrawItem(&p, 0, cell.rect(), false);
    p.end();
    EXPECT_EQ(provider.asked[2], 1);
    EXPECT_EQ(box.GetCachedBitmap(1), nullptr);  // not kept: asked again
    EXPECT_NE(box.GetCachedBitmap(0), nullptr);
    {
        QImage face(50, 40, QImage::Format_ARGB32_Premultiplied);
        QPainter fp(&face);
        // A second attempt at the failed item, so a second request; the cell is filled with the
        // button colour instead of a picture.
        box.DrawThumbnail(&fp, face.rect(), 1);
        fp.end();
        EXPECT_EQ(face.pixelColor(25, 20), box.palette().color(QPalette::Button));
    }
    EXPECT_EQ(provider.asked[2], 2);
    provider.repaired = true;
    ASSERT_NE(box.GetPicture(1), nullptr);
    EXPECT_EQ(box.GetPicture(1)->GetBounds().Width(), 40);
    // Two failed draws and one success make three; the second GetPicture above was already served
    // from the cache.
    EXPECT_EQ(provider.asked[2], 3);
    box.GetPicture(1);
    EXPECT_EQ(provider.asked[2], 3);  // cached now
    // Pictures are cached while each provider image has been given back and freed, so the box
    // works on copies of its own.
    EXPECT_TRUE(provider.outstanding.empty());
    box.show();
    EXPECT_EQ(box.visualItemRect(box.item(0)).topLeft(), QPoint(0, 0));
    EXPECT_EQ(box.visualItemRect(box.item(2)).left(), 120);
    GrabToTmp(&box, "gallery");
}

TEST(CCheckPane, ArrowsMoveTheCheckRoundTheGroupSkippingDisabled)
{
    TestApp();
    RecordingDialog parent;
    auto* before = new QLabel("before", &parent);
    // A group runs from one marked sibling to the next. Marking the label, the first pane and
    // `other` makes three groups, with the four panes in the middle one.
    CCheckPane::SetGroupStart(before, true);
    std::vector<CCheckPane*> panes;
    for (int i = 0; i < 4; ++i) {
        auto* pane = new CCheckPane(&parent);
        TUISetDlgCtrlID(pane, 1300 + i);
        pane->setGeometry(10 + 70 * i, 10, 60, 40);
        pane->SetRadio(TRUE);
        if (i == 0)
            CCheckPane::SetGroupStart(pane, true);
        panes.push_back(pane);
    }
    auto* other = new CCheckPane(&parent);  // the next group
    other->setGeometry(290, 10, 25, 40);
    CCheckPane::SetGroupStart(other, true);
    other->SetRadio(TRUE);
    other->SetCheck(TRUE);
    panes[2]->setEnabled(false);
    parent.resize(320, 60);
    parent.show();

    panes[1]->SetCheck(TRUE);
    struct Case {
        int from, key, to;
    } const cases[] = {
        {1, Qt::Key_Right, 3}, {3, Qt::Key_Down, 0}, {0, Qt::Key_Left, 3}, {3, Qt::Key_Up, 1}, {1, Qt::Key_Up, 0},
    };
    // Each row starts from the pane the row before left checked. Pane 2 is disabled, so Right goes
    // from 1 to 3, and Down from 3 wraps to 0. The parent hears one click, from the pane that
    // became checked.
    for (const Case& c : cases) {
        parent.seen.clear();
        Key(panes[size_t(c.from)], c.key);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(panes[size_t(i)]->GetCheck(), i == c.to) << c.from << "->" << i;
        EXPECT_EQ(parent.Commands(), (std::vector<std::pair<int, int>>{{1300 + c.to, BN_CLICKED}}));
    }
    EXPECT_TRUE(other->GetCheck());  // another group is left alone
    GrabToTmp(&parent, "check-panes");

    // With the others disabled the walk ends after one turn.
    for (int i = 1; i < 4; ++i)
        panes[size_t(i)]->setEnabled(false);
    parent.seen.clear();
    // The walk comes back to pane 0, which is checked already, so no click is reported.
    Key(panes[0], Qt::Key_Right);
    EXPECT_TRUE(panes[0]->GetCheck());
    EXPECT_TRUE(parent.seen.empty());
}

TEST(CCheckPane, ClicksMessagesAndCodes)
{
    TestApp();
    RecordingDialog parent;
    auto* pane = new CCheckPane(&parent);
    TUISetDlgCtrlID(pane, 1310);
    // The dialog code follows the mode: a plain pane answers as static text, a check pane as a
    // button.
    EXPECT_EQ(SendMessageTo(pane, WM_GETDLGCODE), LRESULT(DLGC_STATIC));
    Click(pane);
    EXPECT_TRUE(parent.seen.empty());  // not a check pane yet
    pane->SetCheckMode(TRUE);
    EXPECT_EQ(SendMessageTo(pane, WM_GETDLGCODE), LRESULT(DLGC_BUTTON));
    Click(pane);
    Click(pane);  // a checked pane stays checked
    Click(pane, QEvent::MouseButtonDblClick);
    // Two presses and a double click give two commands, as the second press finds the pane checked
    // and stays silent.
    EXPECT_EQ(parent.Commands(), (std::vector<std::pair<int, int>>{{1310, BN_CLICKED}, {1310, BN_DOUBLECLICKED}}));
    EXPECT_EQ(SendMessageTo(pane, BM_GETCHECK), 1);
    SendMessageTo(pane, BM_SETCHECK, 0);
    EXPECT_EQ(SendMessageTo(pane, BM_GETCHECK), 0);
    EXPECT_EQ(SendMessageTo(pane, BM_GETSTATE), 0);
    pane->SetRadio(TRUE);
    EXPECT_EQ(SendMessageTo(pane, WM_GETDLGCODE), LRESULT(0x41));
    parent.seen.clear();
    // In radio mode a check set by message is reported to the parent as a click.
    SendMessageTo(pane, BM_SETCHECK, 1);
    EXPECT_EQ(parent.Commands(), (std::vector<std::pair<int, int>>{{1310, BN_CLICKED}}));
}

TEST(CGdiFilePane, TakesThePlaceholderAndCentresASmallBitmap)
{
    TestApp();
    RecordingDialog dialog;
    auto* placeholder = new QLabel(&dialog);
    placeholder->setGeometry(10, 10, 100, 80);
    TUISetDlgCtrlID(placeholder, 1320);
    auto* pane = new CGdiFilePane;
    // An unknown id fails and leaves the pane free for the next attempt.
    EXPECT_FALSE(pane->CreateInPlaceOf(&dialog, 9999));
    ASSERT_TRUE(pane->CreateInPlaceOf(&dialog, 1320));
    EXPECT_EQ(dialog.GetDlgItem(1320), pane);
    EXPECT_EQ(pane->geometry(), QRect(10, 10, 100, 80));
    EXPECT_TRUE(placeholder->isHidden());
    CDIBitmap picture;
    BITMAPINFOHEADER* dib = SolidDib(20, 10, 255, 0, 0);
    ASSERT_TRUE(picture.SetFromPackedDib(dib, TRUE));
    // The source is freed before anything is painted, so the bitmap must hold its own pixels.
    FreeDib(dib);
    pane->SetPicture(&picture);
    dialog.show();
    const QImage shot = pane->grab().toImage();
    GrabToTmp(pane, "gdi-file-pane");
    // Centred in 100 x 80, the 20 x 10 picture covers 40 to 59 across and 35 to 44 down: (50, 40)
    // is inside it and (20, 40) beside it.
    EXPECT_EQ(shot.pixelColor(50, 40), QColor(255, 0, 0));     // the picture, centred at its size
    EXPECT_EQ(shot.pixelColor(20, 40), QColor(Qt::white));     // on white
    pane->SetPicture(nullptr);
    // With no picture the pane falls back to the palette's base colour.
    EXPECT_EQ(pane->grab().toImage().pixelColor(50, 40), pane->palette().color(QPalette::Base));
}
