// Archives over memory and scripted answers to the fatal report.
#pragma once

#include "Libraries/General/AssertException.h"
#include "platform/framework/Archive.h"
#include "platform/framework/MemFile.h"
#include "platform/framework/MessageBox.h"

#include <functional>
#include <string>
#include <vector>

inline std::vector<BYTE> StoreBytes(const std::function<void(CArchive&)>& store)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        ar.Close();
    }
    return file.GetBytes();
}

// Loads from a copy of the bytes; schema, when given, is the archive's
// object schema as if a class record had just been read.
inline void LoadBytes(std::vector<BYTE> bytes, const std::function<void(CArchive&)>& load,
                      UINT schema = UINT(-1))
{
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    ar.SetObjectSchema(schema);
    load(ar);
}

inline std::vector<BYTE> Hex(const char* text)
{
    std::vector<BYTE> bytes;
    std::string digits;
    for (const char* p = text; *p; ++p) {
        if (*p != ' ')
            digits += *p;
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(BYTE(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Answers every fatal report with the given button and keeps the messages.
class ScriptedFatalReports {
public:
    explicit ScriptedFatalReports(int answer = IDIGNORE)
    {
        m_previous = SetMessageBoxHandler([this, answer](const CString& text, UINT type, UINT) {
            messages.push_back(std::string(text.GetString()));
            types.push_back(type);
            return answer;
        });
    }
    ~ScriptedFatalReports() { SetMessageBoxHandler(m_previous); }

    std::vector<std::string> messages;
    std::vector<UINT> types;

private:
    MessageBoxHandler m_previous;
};
