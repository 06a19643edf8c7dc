/*
 * Turns registry-export text into sections of typed values and back, and looks names up without
 * regard to ASCII case. Parse re-encodes the input where needed, joins wrapped lines and walks
 * them with one current section, which value lines fill through Set and Remove; Format walks the
 * same vectors in stored order. Beside the vectors, Section and Key hold hash tables of folded
 * names, rebuilt when the vector's size no longer matches the indexed count. Even const lookups
 * may write these tables, so threads sharing a Key need a lock for reading too. Pointers from Find
 * and FindSection point into the vectors and go stale once elements are added or removed.
 */
#include "platform/settings/RegistryFile.h"

#include "platform/framework/TextEncoding.h"

#include <algorithm>
#include <optional>

namespace RegistryFile {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";

// Only A to Z change; bytes of multi-byte UTF-8 characters pass through untouched. NamesEqual and
// Fold both rest on this, which keeps hashing and comparison in agreement.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && NamesEqual(s.substr(0, prefix.size()), prefix);
}

// UTF-16LE units to UTF-8; unpaired surrogates become U+FFFD. Stops at a
// zero unit when stopAtNul is set (registry strings end there).
std::string Utf16LeToUtf8(const uint8_t* p, size_t bytes, bool stopAtNul)
{
    // Units are assembled low byte first, so 41 00 gives 0x0041 on a host of either byte order. An
    // odd last byte is dropped by bytes / 2.
    std::u16string units;
    units.reserve(bytes / 2);
    for (size_t i = 0; i < bytes / 2; ++i) {
        const char16_t u = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
        if (u == 0 && stopAtNul)
            break;
        units += u;
    }
    return Utf8FromUtf16(units);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = LowerAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string_view TrimLeft(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return s.substr(i);
}

// Also strips '\r', so files with CRLF line ends parse like those with plain '\n'.
std::string_view TrimRight(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r'))
        --n;
    return s.substr(0, n);
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing
// quote. Escapes: \\ \" \n \r; any other backslash is kept as written.
std::optional<std::string> ParseQuoted(std::string_view s, size_t& pos)
{
    // On failure pos is left as it was; it moves only once the closing quote is found.
    if (pos >= s.size() || s[pos] != '"')
        return std::nullopt;
    std::string out;
    for (size_t i = pos + 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        // An escaped quote must be consumed here, or it would end the text early. The input
        // "C:\\Data \"raw\"" yields C:\Data "raw", while the backslash in "C:\Temp" stays because
        // T is no escape.
        if (c == '\\' && i + 1 < s.size()) {
            char e = s[i + 1];
            if (e == '\\' || e == '"') {
                out += e;
                ++i;
                continue;
            }
            if (e == 'n' || e == 'r') {
                out += e == 'n' ? '\n' : '\r';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return std::nullopt;   // no closing quote: a truncated line
}

// "01,02,ff" (spaces allowed around bytes, an empty list allowed).
std::optional<std::vector<uint8_t>> ParseHexList(std::string_view s)
{
    std::vector<uint8_t> out;
    s = TrimRight(TrimLeft(s));
    if (s.empty())
        return out;
    // The size is bounded before anything is reserved. A list of n bytes without spaces takes 3n -
    // 1 characters, so "01,02,ff" with 8 gives 8 / 3 + 1 = 3. Spaces only raise the estimate, so a
    // heavily padded list can be refused below the limit.
    if (s.size() / 3 + 1 > kMaxValueBytes)
        return std::nullopt;
    out.reserve(s.size() / 3 + 1);
    size_t i = 0;
    for (;;) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        // Reached at the start and after each comma, so a trailing comma, as in "01,", fails here
        // and the whole list is refused.
        if (i + 2 > s.size())
            return std::nullopt;
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(uint8_t(hi * 16 + lo));
        i += 2;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        if (i == s.size())
            return out;
        if (s[i] != ',')
            return std::nullopt;
        ++i;
    }
}

// Reads one to eight hex digits; the limit of eight is what keeps v from overflowing 32 bits.
// ParseData uses it for the type code in "hex(2)" as well, so that code is hexadecimal too.
std::optional<uint32_t> ParseDword(std::string_view s)
{
    s = TrimRight(s);
    if (s.empty() || s.size() > 8)
        return std::nullopt;
    uint32_t v = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        v = v * 16 + uint32_t(d);
    }
    return v;
}

// Shifts fix the little-endian order whatever the host: 7 becomes 07 00 00 00.
std::vector<uint8_t> DwordBytes(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// The data after '=': nullopt when it does not parse.
std::optional<Value> ParseData(std::string_view s)
{
    Value v;
    if (!s.empty() && s[0] == '"') {
        size_t pos = 0;
        auto text = ParseQuoted(s, pos);
        // Anything but blanks after the closing quote makes the value unparsable, rather than
        // silently cutting it.
        if (!text || !TrimRight(s.substr(pos)).empty() || text->size() > kMaxValueBytes)
            return std::nullopt;
        v.type = kTypeString;
        v.data.assign(text->begin(), text->end());
        return v;
    }
    if (StartsWithNoCase(s, "dword:")) {
        auto d = ParseDword(s.substr(6));
        if (!d)
            return std::nullopt;
        v.type = kTypeDword;
        v.data = DwordBytes(*d);
        return v;
    }
    if (!StartsWithNoCase(s, "hex"))
        return std::nullopt;
    // Three spellings remain: "hex:" for binary, "hex(n):" for a type code n, and anything else,
    // which is refused at the colon check. For "(2):01" close is 2, so substr(1, 1) gives "2" and
    // the prefix removed ends after the parenthesis.
    s.remove_prefix(3);
    uint32_t type = kTypeBinary;
    if (!s.empty() && s[0] == '(') {
        size_t close = s.find(')');
        if (close == std::string_view::npos)
            return std::nullopt;
        auto t = ParseDword(s.substr(1, close - 1));
        if (!t)
            return std::nullopt;
        type = *t;
        s.remove_prefix(close + 1);
    }
    if (s.empty() || s[0] != ':')
        return std::nullopt;
    auto bytes = ParseHexList(s.substr(1));
    if (!bytes)
        return std::nullopt;
    v.type = type;
    // Both spellings of a string must end up as the same UTF-8 bytes in memory. hex(1):41,00,00,00
    // holds the units 0x0041 and 0, and becomes "A".
    if (type == kTypeString) {
        // Strings exported in hex are UTF-16LE with their terminator.
        std::string text = Utf16LeToUtf8(bytes->data(), bytes->size(), true);
        v.data.assign(text.begin(), text.end());
    } else if (type == kTypeDword && bytes->size() != 4) {
        // Readers of a DWORD expect exactly four bytes, so hex(4) with another count is dropped.
        return std::nullopt;
    } else {
        v.data = std::move(*bytes);
    }
    return v;
}

// Splits into logical lines: long byte lists are wrapped with a trailing
// backslash and continue on the next line.
std::vector<std::string> LogicalLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    bool continuing = false;
    size_t pos = 0;
    // The <= gives the text after the last '\n' its turn as a line, even when it is empty; pos
    // then becomes size + 1 and the loop ends.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos)
            nl = text.size();
        std::string_view line = TrimRight(text.substr(pos, nl - pos));
        if (continuing)
            line = TrimLeft(line);
        // Only a wrapped byte list continues ("...,\" or "hex:\"): a text cut
        // short at a backslash must not swallow the next line.
        bool more = line.size() >= 2 && line.back() == '\\' &&
                    (line[line.size() - 2] == ',' || line[line.size() - 2] == ':');
        if (more)
            line.remove_suffix(1);
        current.append(line);
        continuing = more;
        if (!more) {
            lines.push_back(std::move(current));
            current.clear();
        }
        pos = nl + 1;
    }
    // Only reached when the text ends right after a wrapping backslash; with a newline behind it,
    // the empty last line has already closed the entry.
    if (continuing)
        lines.push_back(std::move(current));
    return lines;
}

// Writes exactly the escapes that ParseQuoted undoes. Line breaks have to be escaped, since
// LogicalLines would otherwise split the value in two.
void AppendQuoted(std::string& out, std::string_view s)
{
    out += '"';
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    out += '"';
}

// column is the width already used on the current line. Breaks come after a comma, the place where
// LogicalLines accepts a trailing backslash as a continuation. After a 16-column start such as
// "Snap Grid"=hex: the 21st comma brings column to 16 + 63 = 79, so 21 bytes fit on the first
// line; continuation lines start at column 2 and take 25.
void AppendHex(std::string& out, const std::vector<uint8_t>& data, size_t column)
{
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
        if (i > 0) {
            out += ',';
            ++column;
            if (column > 76) {
                out += "\\\n  ";
                column = 2;
            }
        }
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
        column += 2;
    }
}

}  // namespace

bool NamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// Lookups compare paths as plain text, so paths have to pass through here before they are stored
// or searched for. A path of nothing but backslashes becomes "", the key itself.
std::string NormalizePath(std::string_view path)
{
    std::string out;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t sep = path.find('\\', pos);
        if (sep == std::string_view::npos)
            sep = path.size();
        if (sep > pos) {
            if (!out.empty())
                out += '\\';
            out.append(path.substr(pos, sep - pos));
        }
        pos = sep + 1;
    }
    return out;
}

// The separator test keeps siblings with a common prefix apart: "Help\Web" is below "Help" because
// character 4 is a backslash, "Helper" is not. Both paths are expected in normalized form.
bool IsBelow(std::string_view path, std::string_view parent)
{
    if (parent.empty())
        return !path.empty();
    return path.size() > parent.size() + 1 && path[parent.size()] == '\\' &&
           NamesEqual(path.substr(0, parent.size()), parent);
}

namespace {

// Two names fold to the same text exactly when NamesEqual holds for them, as the hash tables
// require.
std::string Fold(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

}  // namespace

void Section::Reindex() const
{
    valueIndex_.clear();
    valueIndex_.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        valueIndex_.emplace(Fold(values[i].name), i);   // the first of equal names wins
    indexedValues_ = values.size();
}

// Returns null when there is no such value. A size mismatch shows that values were added or
// removed directly; the second check catches an entry whose position now holds another name.
Value* Section::Find(std::string_view name)
{
    if (indexedValues_ != values.size())
        Reindex();
    auto it = valueIndex_.find(Fold(name));
    if (it == valueIndex_.end())
        return nullptr;
    if (it->second >= values.size() || !NamesEqual(values[it->second].name, name)) {
        // The vector was rearranged behind the table's back.
        Reindex();
        it = valueIndex_.find(Fold(name));
        if (it == valueIndex_.end())
            return nullptr;
    }
    return &values[it->second];
}

const Value* Section::Find(std::string_view name) const
{
    // The cast is sound because the other overload changes only the mutable lookup table.
    return const_cast<Section*>(this)->Find(name);
}

// An existing value keeps its position and the spelling of its name; only type and data are
// replaced.
void Section::Set(Value value)
{
    if (Value* existing = Find(value.name)) {
        existing->type = value.type;
        existing->data = std::move(value.data);
        return;
    }
    // Find has just brought the table up to date, so one entry can be added without a rebuild. It
    // has to be made before the push: values.size() is then the new position, and value.name has
    // not been moved away yet.
    valueIndex_.emplace(Fold(value.name), values.size());
    values.push_back(std::move(value));
    indexedValues_ = values.size();
}

bool Section::Remove(std::string_view name)
{
    if (!Find(name))
        return false;
    const size_t before = values.size();
    // Erases every value of that name, not just the one Find returned, so a duplicate pushed
    // directly cannot reappear afterwards. Later values move up, which is why the table is
    // rebuilt.
    std::erase_if(values, [&](const Value& v) { return NamesEqual(v.name, name); });
    if (values.size() == before)
        return false;
    Reindex();
    return true;
}

// Counts the section once for itself and once for each ancestor. "Help\Websites" raises the counts
// of "", "help" and "help\websites", which lets HasSectionAtOrBelow answer with one lookup even
// where "Help" has no section of its own.
void Key::IndexSection(size_t i) const
{
    const std::string folded = Fold(sections[i].path);
    sectionIndex_.emplace(folded, i);   // the first of equal paths wins
    ++subtreeCount_[""];
    for (size_t sep = folded.find('\\'); sep != std::string::npos; sep = folded.find('\\', sep + 1))
        ++subtreeCount_[folded.substr(0, sep)];
    // The key's own section has the path "" and was counted above; without this test it would
    // count twice.
    if (!folded.empty())
        ++subtreeCount_[folded];
}

void Key::Reindex() const
{
    sectionIndex_.clear();
    subtreeCount_.clear();
    sectionIndex_.reserve(sections.size());
    for (size_t i = 0; i < sections.size(); ++i)
        IndexSection(i);
    indexedSections_ = sections.size();
}

Section* Key::FindSection(std::string_view path)
{
    if (indexedSections_ != sections.size())
        Reindex();
    auto it = sectionIndex_.find(Fold(path));
    if (it == sectionIndex_.end())
        return nullptr;
    if (it->second >= sections.size() || !NamesEqual(sections[it->second].path, path)) {
        Reindex();
        it = sectionIndex_.find(Fold(path));
        if (it == sectionIndex_.end())
            return nullptr;
    }
    return &sections[it->second];
}

const Section* Key::FindSection(std::string_view path) const
{
    return const_cast<Key*>(this)->FindSection(path);
}

// path is stored as given, so callers normalize it first. The returned reference holds until
// sections are next added or removed, because the vector may move its elements.
Section& Key::AddSection(std::string_view path)
{
    if (Section* s = FindSection(path))
        return *s;
    // FindSection has already synchronized the tables, so indexing the new last element is enough.
    sections.push_back(Section{std::string(path), {}});
    IndexSection(sections.size() - 1);
    indexedSections_ = sections.size();
    return sections.back();
}

bool Key::HasSectionAtOrBelow(std::string_view path) const
{
    if (indexedSections_ != sections.size())
        Reindex();
    auto it = subtreeCount_.find(Fold(path));
    return it != subtreeCount_.end() && it->second > 0;
}

size_t Key::RemoveSubtree(std::string_view path)
{
    const size_t before = sections.size();
    // With path "" this matches every section and empties the key.
    std::erase_if(sections, [&](const Section& sec) { return NamesEqual(sec.path, path) || IsBelow(sec.path, path); });
    const size_t removed = before - sections.size();
    if (removed)
        Reindex();
    return removed;
}

Key Parse(std::string_view text, std::string_view keyPath)
{
    // text is made to view this buffer below, so it has to live until parsing is done.
    std::string converted;
    if (text.size() >= 2 && uint8_t(text[0]) == 0xFF && uint8_t(text[1]) == 0xFE) {
        // Zero units do not end the conversion here, unlike in a string value: the whole file has
        // to come through.
        converted = Utf16LeToUtf8(reinterpret_cast<const uint8_t*>(text.data()) + 2,
                                  text.size() - 2, false);
        text = converted;
    } else if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }

    Key key;
    Section* current = nullptr;
    for (const std::string& raw : LogicalLines(text)) {
        std::string_view line = TrimLeft(std::string_view(raw));
        if (line.empty() || line[0] == ';' || line == kHeader || line == kHeader4)
            continue;

        if (line[0] == '[') {
            // Clearing current first means that values after a skipped, damaged or deleting header
            // are ignored. It also avoids a stale pointer, since RemoveSubtree and AddSection can
            // move the sections.
            current = nullptr;
            if (line.back() != ']')
                continue;   // damaged header: its values have no home
            std::string_view path = line.substr(1, line.size() - 2);
            // "[-path]" deletes what was read so far at and below path. Naming the key itself
            // normalizes to "" and drops all sections read up to there.
            bool remove = !path.empty() && path[0] == '-';
            if (remove)
                path.remove_prefix(1);
            if (StartsWithNoCase(path, "HKEY_")) {
                // The character after the prefix must be a backslash, so a key ending in "6.0"
                // does not take in "6.01". What remains, such as "\Preferences", loses its leading
                // backslash in NormalizePath.
                if (!StartsWithNoCase(path, keyPath) ||
                    (path.size() > keyPath.size() && path[keyPath.size()] != '\\'))
                    continue;   // another key
                path.remove_prefix(keyPath.size());
            }
            std::string norm = NormalizePath(path);
            if (remove)
                key.RemoveSubtree(norm);
            else
                current = &key.AddSection(norm);
            continue;
        }

        if (!current)
            continue;
        std::string name;
        size_t pos = 0;
        // An unquoted @ is the unnamed value, so name stays empty.
        if (line[0] == '@') {
            pos = 1;
        } else {
            auto quoted = ParseQuoted(line, pos);
            if (!quoted)
                continue;
            name = std::move(*quoted);
        }
        std::string_view rest = TrimLeft(line.substr(pos));
        if (rest.empty() || rest[0] != '=')
            continue;
        rest = TrimLeft(rest.substr(1));
        // "Name"=- removes a value read earlier. It has to be tested before ParseData, which would
        // reject the dash.
        if (TrimRight(rest) == "-") {
            current->Remove(name);
            continue;
        }
        auto value = ParseData(rest);
        if (!value)
            continue;
        value->name = std::move(name);
        // Set makes the last of several equal names win; a section that appears twice is merged in
        // the same way by AddSection.
        current->Set(std::move(*value));
    }
    return key;
}

std::string Format(const Key& key, std::string_view keyPath)
{
    std::string out(kHeader);
    out += "\n";
    for (const Section& s : key.sections) {
        out += "\n[";
        out.append(keyPath);
        if (!s.path.empty()) {
            out += '\\';
            out += s.path;
        }
        out += "]\n";
        for (const Value& v : s.values) {
            // Marks where the line starts, so that AppendHex can count the name and type prefix in
            // its line width.
            size_t lineStart = out.size();
            if (v.name.empty())
                out += '@';
            else
                AppendQuoted(out, v.name);
            out += '=';
            if (v.type == kTypeString) {
                AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(v.data.data()),
                                                   v.data.size()));
            } else if (v.type == kTypeDword && v.data.size() == 4) {
                static const char digits[] = "0123456789abcdef";
                uint32_t d = uint32_t(v.data[0]) | (uint32_t(v.data[1]) << 8) |
                             (uint32_t(v.data[2]) << 16) | (uint32_t(v.data[3]) << 24);
                out += "dword:";
                // Takes the digits from the top four bits down, giving eight digits with leading
                // zeros: 7 is written as 00000007.
                for (int shift = 28; shift >= 0; shift -= 4)
                    out += digits[(d >> shift) & 15];
            } else {
                if (v.type == kTypeBinary) {
                    out += "hex:";
                } else {
                    out += "hex(";
                    char buf[16];
                    int n = 0;
                    uint32_t t = v.type;
                    // Digits come out lowest first and are put back in order by the second loop:
                    // type 11 gives "hex(b):". The do loop makes type 0 print one digit, and 32
                    // bits need at most 8 of the 16 places.
                    do {
                        buf[n++] = "0123456789abcdef"[t & 15];
                        t >>= 4;
                    } while (t);
                    while (n)
                        out += buf[--n];
                    out += "):";
                }
                AppendHex(out, v.data, out.size() - lineStart);
            }
            out += '\n';
        }
    }
    return out;
}

}  // namespace RegistryFile
