// The part that blends of colour fills and of transparencies share: two
// owned parts (either may be null) and the amount of the second.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/framework/Archive.h"
#include "raster/Affine2D.h"
#include "raster/FillArchive.h"

template <class Part>
class TwoPartBlend : public Part {
public:
    ~TwoPartBlend() override { DeleteParts(); }

    // Base part, first, second (objects; either may be null), amount.
    void Serialize(CArchive& ar) override
    {
        Part::Serialize(ar);
        if (ar.IsStoring()) {
            ar << static_cast<const CObject*>(first) << static_cast<const CObject*>(second);
            ar << amount;
            return;
        }
        fillarchive::NestingGuard guard(ar);
        DeleteParts();
        first = fillarchive::ReadOwnedPart<Part>(ar);
        second = fillarchive::ReadOwnedPart<Part>(ar);
        ar >> amount;
    }
    void Transform(const Affine2D& matrix) override
    {
        if (first)
            first->Transform(matrix);
        if (second)
            second->Transform(matrix);
    }
    // Copies of another blend's parts, and its amount; type and tint stay.
    void Assign(const Part& other) override
    {
        const auto* blend = dynamic_cast<const TwoPartBlend*>(&other);
        if (!blend || blend == this)
            return;
        // Clone before deleting: other may be one of this blend's own parts.
        std::unique_ptr<Part> newFirst = blend->first ? blend->first->Clone() : nullptr;
        std::unique_ptr<Part> newSecond = blend->second ? blend->second->Clone() : nullptr;
        SetParts(std::move(newFirst), std::move(newSecond));
        amount = blend->amount;
    }

    // Takes ownership of both parts (either may be null).
    void SetParts(std::unique_ptr<Part> newFirst, std::unique_ptr<Part> newSecond)
    {
        DeleteParts();
        first = newFirst.release();
        second = newSecond.release();
    }

    Part* first = nullptr;   // owned
    Part* second = nullptr;  // owned
    int32_t amount = 0;      // percent of the second part

private:
    void DeleteParts()
    {
        delete first;
        delete second;
        first = second = nullptr;
    }
};
