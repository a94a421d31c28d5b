#pragma once
// The records a 2D picture keeps of what it shows: its drawing copies with
// their image windows, and the entries of its order list.
#include <memory>

#include "app/ordered_entry_ref.h"
#include "app/views/picture_base_2d.h"
#include "simulation/objects/drawing_data.h"
#include "simulation/objects/simobj_base.h"

namespace tarvik {

struct PictureBase_2D::DrawingCopy {
    SimObjBase* object = nullptr;      // null for the drawing of elements without owner
    SOBDrawingData* own = nullptr;     // the drawing the copy was made from
    std::unique_ptr<SOBDrawingData> copy;
    // Declared after the copy so that it goes first: the copy only observes it.
    std::unique_ptr<ItemWindow> imageWindow;
};

class ShownElementOrder : public OrderedEntry {
public:
    explicit ShownElementOrder(NODrawingData* element) : element_(element) {}
    int32_t GetOrder() const override { return element_->orderNumber; }
    bool SetOrder(int32_t order) override
    {
        element_->orderNumber = order;
        if (element_->source)
            element_->source->orderNumber = order;
        return false;
    }
    void RaiseWindow() override
    {
        if (element_->window && element_->window->IsShown())
            element_->window->Raise();
    }

private:
    NODrawingData* element_;
};

class ShownDrawingOrder : public OrderedEntry {
public:
    explicit ShownDrawingOrder(PictureBase_2D::DrawingCopy* drawing) : drawing_(drawing) {}
    int32_t GetOrder() const override { return drawing_->copy->orderNumber; }
    bool SetOrder(int32_t order) override
    {
        drawing_->copy->orderNumber = order;
        if (!drawing_->own || (drawing_->object && drawing_->object->IsKindOf(kTypePlugReserved)))
            return false;
        drawing_->own->orderNumber = order;
        return true;
    }
    void RaiseWindow() override
    {
        if (drawing_->imageWindow && drawing_->imageWindow->IsShown())
            drawing_->imageWindow->Raise();
    }

private:
    PictureBase_2D::DrawingCopy* drawing_;
};

struct PictureBase_2D::OrderEntry {
    OrderedEntryRef ref; // stored order: the zone (-1 for the base display)
    std::unique_ptr<OrderedEntry> target;
    NODrawingData* element = nullptr;
    DrawingCopy* drawing = nullptr;
    int32_t Zone() const { return ref.storedOrder; }
};

// How elements send their mail.
PictureBase_2D::MailSender& PictureMailer();

} // namespace tarvik
