// Pieces the image-geometry dialogs share: their controls built in code
// with the ids the commands and tests find them by, the length units with
// their factor per inch, and the pixel-size check every OK runs.
#pragma once

#include <QString>

#include <initializer_list>

#include "platform/framework/WinTypes.h"

class CDataExchange;
class CDialog;
class CEditUnit;
class QBoxLayout;
class QComboBox;
class QGridLayout;
class QLabel;
class QWidget;

#include <QGroupBox>

namespace ImageDialogs {

// A frame around fields: the edits inside it are its children, so it hands
// their messages on to the dialog.
class FieldGroup : public QGroupBox {
public:
    FieldGroup(const char* title, QWidget* parent);

protected:
    bool event(QEvent* event) override;
};

// Factors per inch of "Inches", "Centimeters", "Points" (1440 a inch).
constexpr double kInchFactor = 1.0;
constexpr double kCentimeterFactor = 2.54;
constexpr double kPointFactor = 1440.0;
constexpr double kInchesPerCentimeter = 0.39370078;

// The largest bitmap the kit makes: a side and the whole area.
constexpr long long kMaxSide = 1LL << 18;
constexpr long long kMaxPixels = 1LL << 28;

enum : int { IDC_HELP = 1219 };

// A unit edit with its spin button, registered under id.
CEditUnit* AddUnitEdit(CDialog* dlg, int id);
QComboBox* AddCombo(CDialog* dlg, int id, std::initializer_list<const char*> items);
QLabel* AddLabel(CDialog* dlg, int id, const char* text);
// OK, Cancel and Help in a column at the dialog's right; Help opens the
// dialog's help context.
QBoxLayout* AddButtonColumn(CDialog* dlg, UINT helpContext);
// A row of a label and a field (and an optional unit combo) in the grid.
void AddRow(QGridLayout* grid, int row, QWidget* label, QWidget* field, QWidget* extra = nullptr);

// When saving: a width and height of at least one pixel that the kit can
// make (computed in 64 bits); otherwise the range message for the width
// (or the height, when the width fits) and a failed exchange.
void CheckPixelSize(CDataExchange* pDX, int widthId, int heightId, long long width, long long height);

// Whole pixels from a length worked out in floating point: a value that
// shows as a whole number counts as one (2.54 cm at 96 per inch is 96
// pixels, not 95.99...).
int PixelsFromLength(double pixels);

// Whole pixels from a value, saturated to the int range (no overflow on
// absurd typed values).
int TruncToInt(double value);

}  // namespace ImageDialogs
