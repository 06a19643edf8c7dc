// Data exchange of numbers in measurement units: a control's text parsed
// and formatted in a unit, stored into a short, int, float or double member.
#pragma once

#include "platform/framework/WinTypes.h"

class CDataExchange;
class QWidget;

enum NumberStorage : int { kNumberShort = 0, kNumberInt = 1, kNumberFloat = 2, kNumberDouble = 3 };
enum NumberControl : int { kNumberEdit = 0, kNumberListBox = 1, kNumberComboBox = 2 };

// Loading shows *pValue in the unit (decimals and width as the formatter
// takes them); saving parses the control's text. A text that is not a
// number, or a number the member cannot hold (outside a short or int, or
// not finite), shows "Please enter a number." and fails the exchange.
// Whole-number members take the value truncated toward zero.
void DDX_Number(CDataExchange* pDX, QWidget* pCtrl, void* pValue, int nUnit, int nStorage,
                int nControlKind = kNumberEdit, int nDecimals = -1, int nWidth = -1);

// When saving, a value outside [minimum, maximum] shows "Please enter a
// number between ... and ..." with both bounds in the unit and fails.
void DDV_NumberRange(CDataExchange* pDX, double value, int nUnit, double minimum, double maximum);
