// CRefColour: the colour a fill carries. It holds its own value, may carry a
// name, or may refer by name to another colour of the installed colour
// table, taking that colour's value lightened or darkened by its own tint.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

#include <memory>

class CRefColour : public CObject {
    DECLARE_SERIAL(CRefColour)
public:
    // Kind 1 is white, any other kind black.
    explicit CRefColour(int kind = 0);
    CRefColour(COLORREF value, const CString& name);
    CRefColour(const CRefColour& other);
    CRefColour& operator=(const CRefColour& other);
    ~CRefColour() override = default;

    static std::unique_ptr<CRefColour> CreateCopy(const CRefColour& source);

    virtual void Assign(const CRefColour& other);
    // Names, value and tint all equal.
    virtual bool IsEqual(const CRefColour& other) const;

    // The own value, or the referenced colour of the installed table with
    // this colour's tint applied. A name the table lacks (or no table, or a
    // reference chain that comes back on itself) stands for black.
    COLORREF GetColour() const;
    // Whether this colour is, or through its chain of references uses, the
    // colour called name.
    bool RefersTo(const CString& name) const;
    // Freezes the colour at its current value: no name, no reference, no tint.
    void Unlink();
    void Rename(const CString& oldName, const CString& newName);

    // name, refName, value, tint; no version field.
    void Serialize(CArchive& ar) override;

    const CString& GetName() const { return name; }
    const CString& GetRefName() const { return refName; }
    COLORREF GetValue() const { return value; }
    int GetTint() const { return tint; }
    void SetName(const CString& newName) { name = newName; }
    void SetRefName(const CString& newRefName) { refName = newRefName; }
    void SetValue(COLORREF newValue) { value = newValue; }
    void SetTint(int newTint) { tint = newTint; }

private:
    CString name;
    CString refName;
    COLORREF value = 0;
    int tint = 0;  // -100..100
};

// The colour lightened (tint > 0) or darkened (tint < 0) by tint percent,
// each channel clamped to 0..255. Tint 0 returns the colour unchanged, top
// byte included; any other tint clears the top byte.
COLORREF ApplyTint(COLORREF colour, int tint);
