/*
 * Checks how a CFrame keeps its layer entries in memory and how it writes and reads them as binary
 * records. Entries hold layer ids, while the records hold layer indices, so TestLayers supplies
 * the mapping in both directions. The Store and Load helpers pass that mapping straight to
 * Serialize, and the object record test passes it through the archive instead. Expected bytes are
 * spelled as hex, with each 32-bit field in little-endian order, and damaged records must end in a
 * CArchiveException.
 */
#include "document/Frame.h"

#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ArchiveBytes;

namespace {

// A layer list by id, bottom first, standing in for the document.
class TestLayers : public CObject, public CLayerIndexResolver {
public:
    explicit TestLayers(std::vector<int> ids) : m_ids(std::move(ids)) {}
    int GetLayerCount() const override { return int(m_ids.size()); }
    int GetLayerIndexOfId(int id) const override
    {
        for (size_t i = 0; i < m_ids.size(); ++i) {
            if (m_ids[i] == id)
                return int(i);
        }
        // An id that is not in the list gives -1, which is how the writer learns that an entry's
        // layer has left the document.
        return -1;
    }
    // There is no range check, so an index read from a record has to be tested against
    // GetLayerCount before it gets here; -1 or 2 with two layers would read outside the vector.
    int GetLayerIdAt(int index) const override { return m_ids[size_t(index)]; }

private:
    std::vector<int> m_ids;
};

std::vector<BYTE> Store(CFrame& frame, const CLayerIndexResolver* layers)
{
    // The qualifier is needed: inside this namespace the plain name Store finds the helper itself
    // and hides the one from ArchiveBytes.
    return ArchiveBytes::Store([&](CArchive& ar) { frame.Serialize(ar, layers); });
}

void Load(CFrame& frame, const std::vector<BYTE>& bytes, const CLayerIndexResolver* layers)
{
    EXPECT_EQ(ArchiveBytes::Load(bytes, [&](CArchive& ar) { frame.Serialize(ar, layers); }), 0u);
}

}  // namespace

// Excluding a layer clears only the entry's included flag. The entry stays in its slot with its
// placement, so GetLayerIndex still finds it while IncludesLayer says no.
TEST(Frame, IncludeExcludeKeepPlacement)
{
    CFrame frame;
    EXPECT_EQ(frame.GetDisposal(), CFrame::kDisposalBackground);
    EXPECT_EQ(frame.GetDelay(), 0);
    // IncludeLayer returns the slot of the entry, so the first layer gets 0, the second 1, and
    // including layer 3 again gives 0 once more.
    EXPECT_EQ(frame.IncludeLayer(3, 5, 5, 40), 0);
    EXPECT_EQ(frame.IncludeLayer(8, 1, 2, 100), 1);
    frame.ExcludeLayer(3);
    EXPECT_FALSE(frame.IncludesLayer(3));
    EXPECT_EQ(frame.GetLayerIndex(3), 0);
    // Re-including keeps the old position and opacity.
    EXPECT_EQ(frame.IncludeLayer(3, 9, 9, 10), 0);
    const CFrameEntry* e = frame.GetEntry(0);
    EXPECT_TRUE(e->included);
    EXPECT_EQ(e->x, 5);
    EXPECT_EQ(e->y, 5);
    EXPECT_EQ(e->opacity, 40);
    EXPECT_EQ(frame.GetLayerIndex(99), -1);
    EXPECT_FALSE(frame.IncludesLayer(99));
    frame.ExcludeLayer(99);  // no entry: nothing happens

    frame.IncludeLayer(5, 0, 0, 100);
    // Three entries give 40 + 3 * 20 = 100 bytes; with the entries cleared the 40 of the frame
    // itself remain.
    EXPECT_EQ(frame.GetMemorySize(), 100);

    int seen = 0;
    // The frame keeps the position of this walk itself, so a second walk over the same frame
    // inside the loop would disturb the first.
    for (CFrameEntry* entry = frame.GetFirstEntry(); entry; entry = frame.GetNextEntry())
        ++seen;
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(frame.GetNextEntry(), nullptr);

    frame.ClearEntries();
    EXPECT_EQ(frame.GetFirstEntry(), nullptr);
    EXPECT_EQ(frame.GetMemorySize(), 40);
}

// Copy replaces delay, disposal and entries but leaves the target's name alone and does not take
// over the id. Duplicate takes delay and entries only; its disposal, name and id are those of a
// new frame.
TEST(Frame, CopyAndDuplicate)
{
    CFrame source;
    source.SetDelay(120);
    source.SetDisposal(CFrame::kDisposalPrevious);
    source.SetName("walk");
    source.SetId(4);
    source.IncludeLayer(1, 2, 3, 50);
    source.IncludeLayer(2, 0, 0, 100);
    source.ExcludeLayer(2);

    CFrame copy;
    copy.SetName("mine");
    copy.IncludeLayer(7, 0, 0, 100);
    copy.Copy(source);
    EXPECT_EQ(copy.GetDelay(), 120);
    EXPECT_EQ(copy.GetDisposal(), CFrame::kDisposalPrevious);
    EXPECT_EQ(copy.GetName(), CString("mine"));
    EXPECT_EQ(copy.GetId(), CFrame::kNoId);
    ASSERT_EQ(copy.GetEntryCount(), 2);
    // The entries are replaced and not merged: layer 7 was in the copy before and is gone.
    EXPECT_EQ(copy.GetLayerIndex(7), -1);
    EXPECT_TRUE(copy.IncludesLayer(1));
    EXPECT_FALSE(copy.IncludesLayer(2));
    // Entries are copies, not shared.
    copy.GetEntry(0)->x = 77;
    EXPECT_EQ(source.GetEntry(0)->x, 2);

    auto dup = source.Duplicate();
    EXPECT_EQ(dup->GetDelay(), 120);
    EXPECT_EQ(dup->GetDisposal(), CFrame::kDisposalBackground);
    EXPECT_TRUE(dup->GetName().IsEmpty());
    EXPECT_EQ(dup->GetId(), CFrame::kNoId);
    ASSERT_EQ(dup->GetEntryCount(), 2);
    EXPECT_EQ(dup->GetEntry(0)->opacity, 50);
    // Excluded entries are carried over too, with their flag, so a later include can still find
    // their placement.
    EXPECT_FALSE(dup->GetEntry(1)->included);
}

// Schema 16: delay 100; the layer with id 7 sits at index 1 and is shown at
// (5, 6) with 40 %; id 9 at index 0 is excluded; id 99 has left the
// document and is not written.
static const char* const kFrame16 =
    "10000000 64000000 02000000"
    "01000000 05000000 06000000 28000000 01000000"
    "00000000 00000000 00000000 64000000 00000000";

TEST(Frame, RecordRoundTrip)
{
    // Index 0 is id 9 and index 1 is id 7, so an id written in place of an index would show in the
    // bytes.
    TestLayers layers({9, 7});
    CFrame frame;
    frame.SetDelay(100);
    frame.IncludeLayer(7, 5, 6, 40);
    // The unknown layer sits between two known ones. The count in the record must therefore be the
    // 2 entries written and not the 3 held, or a reader would run past the end.
    frame.IncludeLayer(99, 1, 1, 100);
    frame.IncludeLayer(9, 0, 0, 100);
    frame.ExcludeLayer(9);
    // Disposal and name get values other than the defaults to show that the record carries
    // neither; the loaded frame below has the defaults.
    frame.SetDisposal(CFrame::kDisposalNone);
    frame.SetName("one");
    EXPECT_EQ(ToHex(Store(frame, &layers)), ToHex(Hex(kFrame16)));

    CFrame loaded;
    loaded.IncludeLayer(1, 0, 0, 100);  // replaced by the load
    Load(loaded, Hex(kFrame16), &layers);
    EXPECT_EQ(loaded.GetDelay(), 100);
    EXPECT_EQ(loaded.GetDisposal(), CFrame::kDisposalBackground);
    EXPECT_TRUE(loaded.GetName().IsEmpty());
    ASSERT_EQ(loaded.GetEntryCount(), 2);
    EXPECT_EQ(loaded.GetEntry(0)->m_nLayerId, 7);
    EXPECT_EQ(loaded.GetEntry(0)->opacity, 40);
    EXPECT_TRUE(loaded.IncludesLayer(7));
    EXPECT_FALSE(loaded.IncludesLayer(9));
    // This is the entry's slot in the frame, which follows record order, and not the layer's index
    // in the document, which is 0 for id 9.
    EXPECT_EQ(loaded.GetLayerIndex(9), 1);
    EXPECT_EQ(ToHex(Store(loaded, &layers)), ToHex(Hex(kFrame16)));
}

TEST(Frame, OlderSchemas)
{
    // Index 2 is id 5 and index 0 is id 9, so each record below names first 5 and then 9.
    TestLayers layers({9, 7, 5});
    struct Case {
        const char* hex;
        int x, opacity;
        // Tells whether id 9, the second entry, is shown. Schema 14 and older have no flag, so
        // being listed means being included.
        bool secondIncluded;
    };
    const Case cases[] = {
        // Schema 15: placement and the included flag, as in schema 16.
        {"0f000000 32000000 02000000 02000000 03000000 04000000 1e000000 01000000"
         "00000000 01000000 01000000 50000000 00000000",
         3, 30, false},
        // Schema 14: layer indices only; shown at (0, 0) with full opacity.
        {"0e000000 32000000 02000000 02000000 00000000", 0, 100, true},
        {"01000000 32000000 02000000 02000000 00000000", 0, 100, true},
    };
    for (const Case& c : cases) {
        CFrame frame;
        Load(frame, Hex(c.hex), &layers);
        ASSERT_EQ(frame.GetEntryCount(), 2) << c.hex;
        EXPECT_EQ(frame.GetDelay(), 50);
        EXPECT_EQ(frame.GetEntry(0)->m_nLayerId, 5);
        EXPECT_EQ(frame.GetEntry(1)->m_nLayerId, 9);
        EXPECT_TRUE(frame.IncludesLayer(5));
        EXPECT_EQ(frame.IncludesLayer(9), c.secondIncluded);
        EXPECT_EQ(frame.GetEntry(0)->x, c.x);
        EXPECT_EQ(frame.GetEntry(0)->opacity, c.opacity);
        // Written back at schema 16 with every field.
        EXPECT_EQ(Store(frame, &layers).size(), 12u + 2 * 20);
    }
}

TEST(Frame, DamagedRecordsAreArchiveErrors)
{
    TestLayers layers({9, 7});
    // Each record breaks one rule. The second has all 60 bytes its three entries need, so only the
    // comparison with the two layers can refuse it. The coordinates in the last two are 2^30 + 1
    // and -2^30 - 1, one step past the limit on either side.
    const std::string bad[] = {
        "10000000 00000000 ffffffff",                                              // negative count
        "10000000 00000000 03000000" + std::string(3 * 40, '0'),                  // more entries than layers
        "10000000 00000000 01000000 02000000 00000000 00000000 64000000 01000000",  // no layer 2
        "10000000 00000000 01000000 ffffffff 00000000 00000000 64000000 01000000",  // negative index
        "10000000 00000000 02000000 01000000 00000000 00000000 64000000 01000000",  // short
        "0e000000 00000000 01000000",                                              // short, old schema
        "10000000 00000000 01000000 00000000 01000040 00000000 64000000 01000000",  // x beyond 2^30
        "10000000 00000000 01000000 00000000 00000000 ffffffbf 64000000 01000000",  // y below -2^30
    };
    for (const std::string& hex : bad) {
        CFrame frame;
        EXPECT_THROW(ArchiveBytes::Load(Hex(hex), [&](CArchive& ar) { frame.Serialize(ar, &layers); }),
                     CArchiveException)
            << hex;
    }
    // A huge count is refused before anything is allocated, also without
    // a layer list.
    CFrame frame;
    // The count is 2^31 - 1 with no entry bytes behind it, and with a null layer list there is no
    // layer count to hold it against.
    EXPECT_THROW(ArchiveBytes::Load(Hex("10000000 00000000 ffffff7f"),
                                    [&](CArchive& ar) { frame.Serialize(ar, nullptr); }),
                 CArchiveException);
}

TEST(Frame, OpacityIsKeptAsAPercentage)
{
    CFrame frame;
    // The stored opacities are 300 and -10. Both load without an error and are brought to the
    // nearest end of 0 to 100, unlike a bad index or coordinate, which rejects the record.
    Load(frame, Hex("10000000 00000000 02000000"
                    "00000000 00000000 00000000 2c010000 01000000"
                    "01000000 00000000 00000000 f6ffffff 01000000"),
         nullptr);
    EXPECT_EQ(frame.GetEntry(0)->opacity, 100);
    EXPECT_EQ(frame.GetEntry(1)->opacity, 0);
}

TEST(Frame, ObjectRecordFindsTheDocument)
{
    TestLayers layers({9, 7});
    CFrame frame;
    frame.SetDelay(100);
    frame.IncludeLayer(7, 5, 6, 40);
    frame.IncludeLayer(9, 0, 0, 100);
    frame.ExcludeLayer(9);
    const auto bytes = ArchiveBytes::Store([&](CArchive& ar) {
        // The stream operators have no parameter for a layer list, so the frame has to find it
        // through the archive's document pointer, which must be set before the object is written
        // or read.
        ar.m_pDocument = &layers;
        ar << static_cast<const CObject*>(&frame);
    });
    // The object form puts a new-class tag, the schema 16, the name length 6 and the class name
    // before the same record that a direct Serialize call writes.
    EXPECT_EQ(ToHex(bytes), ToHex(Concat({Hex("ffff 1000 0600"), Text("CFrame"), Hex(kFrame16)})));

    // Without a document the ids stand for the indices themselves.
    TestLayers other({7, 9});
    // The order is reversed here, so stored index 1 becomes id 9 and index 0 becomes id 7: a
    // record follows positions, not ids.
    CFrame* loaded = nullptr;
    ArchiveBytes::Load(bytes, [&](CArchive& ar) {
        ar.m_pDocument = &other;
        ar >> loaded;
    });
    ASSERT_NE(loaded, nullptr);
    // Reading through the archive allocates the object and leaves it to the caller, so it is taken
    // into an owner before further checks.
    std::unique_ptr<CFrame> owner(loaded);
    EXPECT_EQ(loaded->GetEntry(0)->m_nLayerId, 9);
    EXPECT_EQ(loaded->GetEntry(1)->m_nLayerId, 7);

    auto plain = LoadObject<CFrame>(bytes);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetEntry(0)->m_nLayerId, 1);
}
