/*
 * Pins down the byte format of CArchive by comparing stored bytes with hex literals and by loading
 * both those bytes and hand-made ones. Small CObject classes serve as payloads, and their
 * registered names and schema numbers appear in the expected records. Classes and objects share
 * one running index within an archive, so many expected bytes depend on the order in which things
 * are stored. Loading creates objects that the test must delete, and a reference yields a pointer
 * already handed out, so each distinct object is deleted once. Further tests cover file-backed
 * archives, text lines, the array classes and the run-time class registry.
 */
#include "platform/framework/Archive.h"
#include "support/ArchiveBytes.h"
#include "platform/framework/File.h"
#include "platform/framework/MemFile.h"
#include "platform/framework/PtrArray.h"
#include "platform/framework/ValueArrays.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

using ArchiveBytes::Concat;
using ArchiveBytes::Hex;
using ArchiveBytes::Text;
using ArchiveBytes::ToHex;

namespace {

// The plain payload: its body is the four bytes of one int, so a value of 7 follows the object's
// tag as 07 00 00 00.
class CTestShape : public CObject {
    DECLARE_SERIAL(CTestShape)
public:
    int m_value = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_value;
        else
            ar >> m_value;
    }
};
// The schema number 1 is written into each new class record, and a record with another number is
// refused with badSchema. Changing it, or the class name, changes the bytes expected below.
IMPLEMENT_SERIAL(CTestShape, CObject, 1)

class CTestOther : public CObject {
    DECLARE_SERIAL(CTestOther)
public:
    // With an empty body, an object of this class is nothing but its tag, which keeps the expected
    // bytes short.
    void Serialize(CArchive&) override {}
};
IMPLEMENT_SERIAL(CTestOther, CObject, 1)

class CTestVersioned : public CObject {
    DECLARE_SERIAL(CTestVersioned)
public:
    UINT m_schemaSeen = 0;
    UINT m_schemaSeenTwice = 0;
    // Asks for the schema twice in one load, because the first call uses the value up and the
    // second must give UINT(-1).
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading()) {
            m_schemaSeen = ar.GetObjectSchema();
            m_schemaSeenTwice = ar.GetObjectSchema();
        }
    }
};
// The versionable flag lets a record with an older schema load and leaves it to Serialize to ask
// for the number; without it, schema 1 would be refused here.
IMPLEMENT_SERIAL(CTestVersioned, CObject, VERSIONABLE_SCHEMA | 2)

// Owns a child; the child may point back at its parent.
class CTestNode : public CObject {
    DECLARE_SERIAL(CTestNode)
public:
    CObject* m_pChild = nullptr;
    // Not owned: the destructor deletes only the child, so a parent and child that point at each
    // other are each freed once.
    CTestNode* m_pParent = nullptr;
    ~CTestNode() override { delete m_pChild; }
    void Serialize(CArchive& ar) override
    {
        // Both branches must keep the order parent, then child, as the bytes do not say which
        // pointer is which.
        if (ar.IsStoring()) {
            ar << m_pParent << m_pChild;
        } else {
            ar >> m_pParent;
            ar >> m_pChild;
        }
    }
};
IMPLEMENT_SERIAL(CTestNode, CObject, 1)

class CTestDynamicOnly : public CObject {
    DECLARE_DYNAMIC(CTestDynamicOnly)
};
// Gives the class a run-time name but no factory and no schema to store, so it can be found in the
// registry yet neither saved nor loaded.
IMPLEMENT_DYNAMIC(CTestDynamicOnly, CObject)

std::vector<BYTE> ShapeRecord(BYTE schema = 1)
{
    // A new class record: the tag FFFF, the schema as a WORD, the name length as a WORD (10 is 0a
    // 00), then the name without a terminator. The object's body follows directly.
    return Concat({Hex("ff ff"), {schema, 0x00}, Hex("0a 00"), Text("CTestShape")});
}

// Turns the outcome of a load into a number that a table can hold. Only CArchiveException is
// caught; another exception type passes through and fails the calling test.
int LoadCause(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& load)
{
    try {
        ArchiveBytes::Load(bytes, load);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

} // namespace

TEST(Archive, PrimitivesAreLittleEndian)
{
    const auto bytes = ArchiveBytes::Store([](CArchive& ar) {
        ar << BYTE(0x12) << WORD(0x3456) << short(-2) << int(-3) << DWORD(0x89ABCDEF)
           << ULONGLONG(0x0102030405060708ull) << 1.5f << -2.25 << char16_t(0x20AC);
    });
    // Values lie one after another without type marks or padding. For example, 1.5f is 0x3FC00000
    // and is stored as 00 00 c0 3f. Passing the literal through Hex and ToHex evens out its
    // spacing.
    EXPECT_EQ(ToHex(bytes), ToHex(Hex("12 5634 feff fdffffff efcdab89 0807060504030201 0000c03f 00000000000002c0 ac20")));

    BYTE b; WORD w; short s; int i; DWORD d; ULONGLONG q; float f; double x; char16_t c;
    // The width of each read comes from the variable's type alone, so the variables must follow
    // the order and types of the stored values.
    EXPECT_EQ(ArchiveBytes::Load(bytes, [&](CArchive& ar) { ar >> b >> w >> s >> i >> d >> q >> f >> x >> c; }), 0u);
    EXPECT_EQ(b, 0x12);
    EXPECT_EQ(w, 0x3456);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(d, 0x89ABCDEFu);
    EXPECT_EQ(q, 0x0102030405060708ull);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(x, -2.25);
    EXPECT_EQ(c, u'\u20AC');
}

TEST(Archive, CountForms)
{
    // A count below 0xFFFF takes one WORD. 0xFFFF itself is the escape mark, so from that value on
    // the mark is followed by a DWORD: 0xFFFE takes two bytes, 0xFFFF takes six.
    EXPECT_EQ(ToHex(ArchiveBytes::Store([](CArchive& ar) { ar.WriteCount(5); ar.WriteCount(0xFFFE); ar.WriteCount(0xFFFF); })),
              "05 00 fe ff ff ff ff ff 00 00");
    DWORD_PTR a = 0, b = 0;
    ArchiveBytes::Load(Hex("fe ff ff ff 00 00 01 00"), [&](CArchive& ar) { a = ar.ReadCount(); b = ar.ReadCount(); });
    EXPECT_EQ(a, 0xFFFEu);
    EXPECT_EQ(b, 0x10000u);
}

TEST(Archive, StringForms)
{
    struct Case {
        const char* name;
        CString text;
        std::vector<BYTE> bytes;
    };
    // The length prefix grows in steps: one byte, then ff and a WORD, then ff ffff and a DWORD. So
    // 300 (0x012C) becomes ff 2c01 and 70000 (0x11170) becomes ff ffff 70110100. Text beyond ASCII
    // gets the mark ff feff and UTF-16, with its length counted in code units: the character
    // outside the BMP is a surrogate pair and counts as 2.
    const Case cases[] = {
        {"empty", CString(), Hex("00")},
        {"short", CString("abc"), Hex("03 616263")},
        {"300 bytes", CString('x', 300), Concat({Hex("ff 2c01"), std::vector<BYTE>(300, 'x')})},
        {"70000 bytes", CString('y', 70000), Concat({Hex("ff ffff 70110100"), std::vector<BYTE>(70000, 'y')})},
        {"non-ASCII goes wide", CString("\xC3\xA9t\xE2\x82\xAC"), Hex("ff feff 03 e900 7400 ac20")},
        {"outside the BMP", CString("\xF0\x9F\x98\x80"), Hex("ff feff 02 3dd8 00de")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = ArchiveBytes::Store([&](CArchive& ar) { ar << c.text; });
        EXPECT_EQ(ToHex(bytes), ToHex(c.bytes));
        CString loaded;
        EXPECT_EQ(ArchiveBytes::Load(bytes, [&](CArchive& ar) { ar >> loaded; }), 0u);
        EXPECT_EQ(loaded, c.text);
    }
}

TEST(Archive, NarrowStringsReadAsWindows1252)
{
    // These are forms the reader must accept although storing such short text would not produce
    // them. Narrow bytes above 7F turn into UTF-8, so e9 becomes C3 A9. The separate "A" literal
    // ends the hex escape before it, which would otherwise take the A as another digit.
    const struct {
        std::vector<BYTE> bytes;
        const char* utf8;
    } cases[] = {
        {Hex("03 e9 80 41"), "\xC3\xA9\xE2\x82\xAC" "A"},
        {Hex("ff ffff 02000000 6869"), "hi"},           // DWORD length
        {Hex("ff feff ff 0200 4100 4200"), "AB"},       // wide with WORD length
        {Hex("ff feff 01 00d8"), "\xEF\xBF\xBD"},        // lone surrogate
    };
    for (const auto& c : cases) {
        CString s;
        EXPECT_EQ(ArchiveBytes::Load(c.bytes, [&](CArchive& ar) { ar >> s; }), 0u);
        EXPECT_EQ(s, c.utf8);
    }
}

TEST(Archive, ObjectRecordsAndReferences)
{
    CTestShape a, b;
    a.m_value = 7;
    b.m_value = 9;
    const auto bytes = ArchiveBytes::Store([&](CArchive& ar) {
        ar << &a;            // new class record, object index 2
        ar << &b;            // class reference to index 1, object index 3
        ar << &a;            // object reference
        ar << static_cast<CObject*>(nullptr);
    });
    // Index 0 stands for null, the class takes 1, and the two objects take 2 and 3. A class
    // reference is the index with the top bit set, so 0x8001 is stored as 01 80; an object
    // reference is the bare index, 02 00.
    EXPECT_EQ(ToHex(bytes), ToHex(Concat({ShapeRecord(), Hex("07000000"), Hex("0180 09000000"), Hex("0200"), Hex("0000")})));

    // p4 starts out non-null so that the check below proves the null record was really assigned.
    CTestShape *p1 = nullptr, *p2 = nullptr, *p3 = nullptr, *p4 = &a;
    EXPECT_EQ(ArchiveBytes::Load(bytes, [&](CArchive& ar) { ar >> p1 >> p2 >> p3 >> p4; }), 0u);
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(p1->m_value, 7);
    EXPECT_EQ(p2->m_value, 9);
    EXPECT_EQ(p3, p1);
    EXPECT_EQ(p4, nullptr);
    // p3 is the same object as p1, so only two deletes are due.
    delete p1;
    delete p2;
}

TEST(Archive, BackReferenceToObjectBeingRead)
{
    auto* parent = new CTestNode;
    auto* child = new CTestNode;
    parent->m_pChild = child;
    child->m_pParent = parent;
    // The child's body refers to its parent as index 2 while the parent's own body is still being
    // written. On loading, the parent must therefore be entered in the index table before its
    // Serialize runs, or that reference would find nothing.
    const auto bytes = ArchiveBytes::SaveObject(parent);
    // Also frees the child, so the objects loaded next cannot be mixed up with the stored ones.
    delete parent;

    auto loaded = ArchiveBytes::LoadObject<CTestNode>(bytes);
    ASSERT_TRUE(loaded);
    auto* loadedChild = dynamic_cast<CTestNode*>(loaded->m_pChild);
    ASSERT_TRUE(loadedChild);
    EXPECT_EQ(loadedChild->m_pParent, loaded.get());
}

TEST(Archive, VersionableSchemaIsHandedOverOnce)
{
    CTestVersioned v;
    // Storing writes the current schema without the versionable bit.
    EXPECT_EQ(ToHex(ArchiveBytes::SaveObject(&v)).substr(0, 11), "ff ff 02 00");

    // A record with schema 1 for a class now at 2. Two objects without bodies follow each other:
    // the new class record itself, then a reference to class index 1.
    const auto old = Concat({Hex("ffff 0100 0e00"), Text("CTestVersioned"), Hex("0180")});
    CTestVersioned *p1 = nullptr, *p2 = nullptr;
    ArchiveBytes::Load(old, [&](CArchive& ar) { ar >> p1 >> p2; });
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(p1->m_schemaSeen, 1u);
    EXPECT_EQ(p1->m_schemaSeenTwice, UINT(-1));
    EXPECT_EQ(p2->m_schemaSeen, 1u);  // class references keep the stored schema
    delete p1;
    delete p2;
}

TEST(Archive, BigIndexesUseTheLongForm)
{
    // Index 1 is the class; objects take 2.. so the 0x7FFE-th object has
    // index 0x7FFF, the first that needs the long form.
    std::vector<CTestShape> shapes(0x7FFE);
    CTestOther other1, other2;
    const auto bytes = ArchiveBytes::Store([&](CArchive& ar) {
        for (auto& s : shapes)
            ar << &s;
        // The long form is the mark 7FFF followed by the index as a DWORD, so index 0x7FFF gives
        // ff7f ff7f0000.
        ar << &shapes.back();
        ar << &other1;  // new class at index 0x8000
        // In the long form the class flag is the top bit of the DWORD: class index 0x8000 becomes
        // 0x80008000, stored as 00 80 00 80.
        ar << &other2;  // class reference in the long form
    });
    // The tail holds the long object reference (6 bytes), the new class tag (2), schema and name
    // length (4), the name (10) and the long class reference (6), 28 bytes in all.
    const size_t tailStart = bytes.size() - (6 + 2 + 4 + 10 + 6);
    const std::vector<BYTE> tail(bytes.begin() + tailStart, bytes.end());
    EXPECT_EQ(ToHex(tail), ToHex(Concat({Hex("ff7f ff7f0000 ffff 0100 0a00"), Text("CTestOther"), Hex("ff7f 00800080")})));

    std::vector<CObject*> loaded;
    ArchiveBytes::Load(bytes, [&](CArchive& ar) {
        // Three more than the shapes: the repeated reference and the two other objects. Passing
        // nullptr accepts any class.
        for (size_t i = 0; i < shapes.size() + 3; ++i)
            loaded.push_back(ar.ReadObject(nullptr));
    });
    EXPECT_EQ(loaded[shapes.size()], loaded[shapes.size() - 1]);
    EXPECT_TRUE(loaded.back()->IsKindOf(RUNTIME_CLASS(CTestOther)));
    // The repeated reference gave the same pointer twice, so one copy goes before the loop deletes
    // every entry.
    loaded.erase(loaded.begin() + long(shapes.size()));
    for (CObject* p : loaded)
        delete p;
}

TEST(Archive, BadInputRaisesArchiveExceptions)
{
    auto readShape = [](CArchive& ar) {
        CTestShape* p = nullptr;
        ar >> p;
        // Reached only if the load unexpectedly succeeds; the expected exception leaves before
        // this.
        delete p;
    };
    auto readTwoShapes = [](CArchive& ar) {
        CTestShape *p = nullptr, *q = nullptr;
        ar >> p;
        // The first object has loaded and belongs to this lambda, so it is freed before the
        // exception goes on to LoadCause.
        try {
            ar >> q;
        } catch (...) {
            delete p;
            throw;
        }
        delete p;
        delete q;
    };
    auto readString = [](CArchive& ar) { CString s; ar >> s; };
    auto readWords = [](CArchive& ar) { CWordArray a; a.Serialize(ar); };

    // Each entry breaks one rule and names the cause it must raise. Lengths and counts far beyond
    // the data must end as endOfFile, not as a failed allocation of the claimed size. In the index
    // cases, 0580 is a reference to class 5 and 0500 one to object 5, both unknown. After one
    // shape, index 1 is a class and index 2 an object, so 0280 and 0100 each name the wrong sort
    // of entry.
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        std::function<void(CArchive&)> load;
        int cause;
    } cases[] = {
        {"truncated int", Hex("0102"), [](CArchive& ar) { int i; ar >> i; }, CArchiveException::endOfFile},
        {"empty object", {}, readShape, CArchiveException::endOfFile},
        {"string longer than data", Hex("ff 0010 6162"), readString, CArchiveException::endOfFile},
        {"huge string length", Hex("ff ffff feffffff"), readString, CArchiveException::endOfFile},
        {"64-bit string length", Hex("ff ffff ffffffff ffffffffffffff7f"), readString, CArchiveException::endOfFile},
        {"wide string cut", Hex("ff feff 05 4100"), readString, CArchiveException::endOfFile},
        {"array count beyond data", Hex("0500 0100"), readWords, CArchiveException::endOfFile},
        {"huge array count", Hex("ffff ffffff7f"), readWords, CArchiveException::endOfFile},
        {"truncated object body", Concat({ShapeRecord(), Hex("0700")}), readShape, CArchiveException::endOfFile},
        {"unknown class", Concat({Hex("ffff 0100 0500"), Text("CNope")}), readShape, CArchiveException::badClass},
        {"class name too long", Concat({Hex("ffff 0100 4000"), std::vector<BYTE>(64, 'A')}), readShape, CArchiveException::badClass},
        {"class name with zero", Concat({Hex("ffff 0100 0b00"), Text("CTestShape"), Hex("00")}), readShape, CArchiveException::badClass},
        {"class not serializable", Concat({Hex("ffff ffff 1000"), Text("CTestDynamicOnly")}), readShape, CArchiveException::badClass},
        {"wrong kind", Concat({Hex("ffff 0100 0a00"), Text("CTestOther")}), readShape, CArchiveException::badClass},
        {"wrong schema", Concat({ShapeRecord(2), Hex("07000000")}), readShape, CArchiveException::badSchema},
        {"class index unknown", Hex("0580"), readShape, CArchiveException::badIndex},
        {"class index zero", Hex("0080"), readShape, CArchiveException::badIndex},
        {"long class index unknown", Hex("ff7f 05000080"), readShape, CArchiveException::badIndex},
        {"object index unknown", Hex("0500"), readShape, CArchiveException::badIndex},
        {"class index names an object", Concat({ShapeRecord(), Hex("07000000 0280")}), readTwoShapes, CArchiveException::badIndex},
        {"object index names a class", Concat({ShapeRecord(), Hex("07000000 0100")}), readTwoShapes, CArchiveException::badIndex},
        {"object of another kind referenced", Concat({Hex("ffff 0100 0a00"), Text("CTestOther"), Hex("0200")}),
         [](CArchive& ar) {
             CObject* first = ar.ReadObject(nullptr);
             try {
                 // The reference to index 2 is valid, but the object is a CTestOther, so the check
                 // against the requested class must fail even though nothing new is created.
                 ar.ReadObject(RUNTIME_CLASS(CTestShape));
             } catch (...) {
                 delete first;
                 throw;
             }
         },
         CArchiveException::badClass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A load that ends without an exception gives -1, which fails the case as well.
        EXPECT_EQ(LoadCause(c.bytes, c.load), c.cause);
    }
}

TEST(Archive, WrongDirectionAndUnstorableClasses)
{
    CMemFile file;
    CArchive loading(&file, CArchive::load);
    EXPECT_THROW(loading << 1, CArchiveException);
    // Gives up the archive without the normal Close, since the refused write left nothing to
    // finish.
    loading.Abort();

    CTestDynamicOnly dyn;
    // Refusing to store is a different exception type from the archive errors on loading.
    EXPECT_THROW(ArchiveBytes::SaveObject(&dyn), CNotSupportedException);
}

TEST(Archive, FileBackedArchiveChecksWhatIsLeft)
{
    char path[] = "/tmp/lumarbo-archive-XXXXXX";
    // mkstemp replaces the X characters in place, so path must be a writable array. Only the name
    // is needed, so the descriptor is closed at once.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        ar << CString("hello") << 42;
        ar.WriteCount(1000);  // a count with nothing behind it
        ar.Close();
    }
    {
        CFile f(path, CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        CString s;
        int i = 0;
        ar >> s >> i;
        EXPECT_EQ(s, "hello");
        EXPECT_EQ(i, 42);
        const DWORD_PTR n = ar.ReadCount();
        // Reading a count does not test it against the data. A caller must do that before relying
        // on it, here with EnsureAvailable: 1000 items of 2 bytes cannot come from 0 remaining
        // bytes.
        EXPECT_EQ(n, 1000u);
        EXPECT_EQ(ar.GetBytesLeft(), 0u);
        EXPECT_THROW(ar.EnsureAvailable(n, 2), CArchiveException);
    }
    std::remove(path);
}

TEST(Archive, FlushOnLoadGivesBackReadAhead)
{
    // Two archives one after another in one file, as swap files hold them.
    CMemFile file;
    {
        CArchive a(&file, CArchive::store);
        a << 1 << CString("first");
        a.Close();
        CArchive b(&file, CArchive::store);
        b << 2;
        b.Close();
    }
    // Writing left the position at the end, behind both archives.
    file.SeekToBegin();
    int x = 0, y = 0;
    CString s;
    {
        CArchive a(&file, CArchive::load);
        a >> x >> s;
        // A loading archive reads ahead into its buffer, so Close must move the file back to the
        // first unused byte. The first archive takes 10 bytes (an int, a length byte and five
        // letters), so the second must start at offset 10.
        a.Close();
    }
    {
        CArchive b(&file, CArchive::load);
        b >> y;
        b.Close();
    }
    EXPECT_EQ(x, 1);
    EXPECT_EQ(s, "first");
    EXPECT_EQ(y, 2);
}

TEST(Archive, TextLines)
{
    const auto bytes = ArchiveBytes::Store([](CArchive& ar) { ar.WriteString("one\r\ntwo\nthree"); });
    std::vector<CString> lines;
    ArchiveBytes::Load(bytes, [&](CArchive& ar) {
        CString line;
        // Both \r\n and \n end a line and are dropped. The last line has no line end but still
        // counts; only the call after it returns false.
        while (ar.ReadString(line))
            lines.push_back(line);
    });
    EXPECT_EQ(lines, (std::vector<CString>{"one", "two", "three"}));
}

TEST(Collections, ArchiveForms)
{
    CTestShape shape;
    shape.m_value = 7;
    // The array holds bare pointers, here the same local object twice, so it must not delete its
    // elements.
    CObArray objects;
    objects.Add(&shape);
    objects.Add(nullptr);
    objects.Add(&shape);
    CWordArray words;
    words.Add(1);
    words.Add(0xABCD);
    CStringArray strings;
    strings.Add("a");
    strings.Add("bc");

    const auto bytes = ArchiveBytes::Store([&](CArchive& ar) {
        objects.Serialize(ar);
        words.Serialize(ar);
        strings.Serialize(ar);
    });
    // The three arrays share one archive and each starts with its count. In the first, the null is
    // 0000 and the repeated shape is a reference to index 2, so its body is stored once.
    EXPECT_EQ(ToHex(bytes), ToHex(Concat({Hex("0300"), ShapeRecord(), Hex("07000000 0000 0200"),
                                          Hex("0200 0100 cdab"), Hex("0200 0161 026263")})));

    CObArray objectsIn;
    CWordArray wordsIn;
    CStringArray stringsIn;
    EXPECT_EQ(ArchiveBytes::Load(bytes, [&](CArchive& ar) {
                  objectsIn.Serialize(ar);
                  wordsIn.Serialize(ar);
                  stringsIn.Serialize(ar);
              }),
              0u);
    ASSERT_EQ(objectsIn.GetSize(), 3);
    EXPECT_EQ(objectsIn[1], nullptr);
    EXPECT_EQ(objectsIn[0], objectsIn[2]);
    EXPECT_EQ(static_cast<CTestShape*>(objectsIn[0])->m_value, 7);
    // Slots 0 and 2 hold the same object, so a single delete frees both.
    delete objectsIn[0];
    EXPECT_EQ(wordsIn[1], 0xABCD);
    EXPECT_EQ(stringsIn[1], "bc");
}

TEST(RuntimeClass, RegistryAndKinds)
{
    EXPECT_EQ(CRuntimeClass::FromName("CTestShape"), RUNTIME_CLASS(CTestShape));
    EXPECT_EQ(CRuntimeClass::FromName("CObArray"), RUNTIME_CLASS(CObArray));
    // An unknown name gives null, not an exception; in an archive the same situation is raised as
    // badClass.
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);

    std::unique_ptr<CObject> made(RUNTIME_CLASS(CTestShape)->CreateObject());
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CTestShape)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(CTestOther)));
    EXPECT_TRUE(made->IsSerializable());
    // Without a factory, creation gives null, unlike for CTestShape above.
    EXPECT_EQ(RUNTIME_CLASS(CTestDynamicOnly)->CreateObject(), nullptr);
    EXPECT_TRUE(RUNTIME_CLASS(CArchiveException)->IsDerivedFrom(RUNTIME_CLASS(CException)));
    EXPECT_EQ(DYNAMIC_DOWNCAST(CTestOther, made.get()), nullptr);
}
