// An owning list of stored objects in the document's archive form: schema,
// count, then each object. Hot spots and slice rows are both kept this way.
#pragma once

#include <memory>
#include <vector>

#include "Libraries/Collections/KPtrArray.h"
#include "document/ReadOwnedObject.h"
#include "platform/common/TCFF.h"

template <class T>
class COwnedObjectArray : public CKPtrArray<T> {
public:
    static constexpr int nSchema = 11;

    // 4 + the objects' sizes.
    int GetMemorySize() const
    {
        int size = 4;
        for (int i = 0; i < this->GetSize(); ++i)
            size += this->GetAt(i)->GetMemorySize();
        return size;
    }

    // Loading replaces the list only when the whole record was read.
    void Serialize(CArchive& ar) override
    {
        int schema = nSchema;
        TCFF::SerializeSchema(ar, schema);
        if (ar.IsStoring()) {
            ar << int(this->GetSize());
            for (int i = 0; i < this->GetSize(); ++i)
                ar << static_cast<const CObject*>(this->GetAt(i));
            return;
        }

        int count = 0;
        ar >> count;
        CheckLoadedObjectCount(ar, count);
        std::vector<std::unique_ptr<T>> loaded;
        loaded.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            auto object = ReadOwnedObject<T>(ar);
            if (!object)
                ar.ThrowException(CArchiveException::genericException);
            loaded.push_back(std::move(object));
        }
        this->DeleteRange(0, int(this->GetSize()));
        for (auto& object : loaded)
            this->Add(object.release());
    }
};
