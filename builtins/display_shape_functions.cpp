// Shapes drawn over the calling object's display elements, the object's own
// image (its picture or a coloured box, and the box's size), image resources
// from files, and the scene's flags.
#include <cmath>

#include "builtins/display_links.h"
#include "builtins/display_support.h"
#include "builtins/simulation_builtins.h"
#include "language/eval/resource_lookup.h"
#include "language/values/queue_values.h"
#include "simulation/objects/simobj_base.h"
#include "simulation/runtime/executive.h"

namespace tarvik {

// Turns a drawn shape's points in place and lets scripts draw on, recolour and resize the calling
// object's display. The four drawing built-ins share one Evaluate, which picks a display element
// and hands it to the concrete class's Add; their CheckCall must run first, because it sets the
// group flag and the polygon's queues. Rotating and filling instead look up an existing shape by
// number, edit it directly and raise its element's change counter. The image built-ins set style,
// colour or size in the object's drawing data, while changing an image file or turning flags needs
// no calling object.
void RotateDrawnShape(DrawnShape& shape, float cx, float cy, float degrees)
{
    // cos and sin take radians, so 90 degrees becomes 1.57075.
    const float a = degrees * 3.1415f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    // The names are references into the shape, so the stored points themselves change and
    // successive turns add up: two calls with 45 degrees about one centre turn the shape by 90.
    for (auto& [x, y] : shape.points) {
        // Both offsets must be taken before x is overwritten, because the new y depends on the old
        // x. With centre (10, 10), point (20, 10) and 90 degrees, dx is 10 and dy is 0, which
        // gives about (10, 20).
        const float dx = x - cx, dy = y - cy;
        x = cx + dx * c - dy * s;
        y = cy + dx * s + dy * c;
    }
}

namespace {

const char* const kPolygonHelp = "Draws the outline of the designated polygon in the specified color.";

// The four drawing built-ins: the shape goes to the first element of the
// calling object that shows the variable, else to the first element of the
// display group that a text names.
template <class Self>
class DrawShape : public SimulationBuiltIn<Self> {
public:
    // Declares the five parameters that the drawing built-ins have in common, at positions 0 to 4.
    // A derived constructor runs afterwards and appends its own, so the geometry starts at
    // position 5; Draw2DPolygon::CheckCall relies on that.
    DrawShape(const char* prototype, const char* help, ProcedureContext* context)
        : SimulationBuiltIn<Self>(prototype, help), item_(CallingItem(context))
    {
        // The text of the first argument lands in a_, which serves as the group name when no
        // element shows the variable.
        this->parameters.Add("a", &a_, 0);
        this->parameters.AddBound("red", &outline_[0]);
        this->parameters.AddBound("green", &outline_[1]);
        this->parameters.AddBound("blue", &outline_[2]);
        this->parameters.AddBound("pen_width", &pen_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        // Evaluate tries the group lookup only if this flag is set, so an override in a derived
        // class has to call this version too.
        byName_ = CheckVariableOrGroup(*this, callNode, context);
    }
    float Evaluate() override
    {
        // Looks among the calling object's own elements first. Searching the group first could
        // draw on a different element even though the object shows the variable itself.
        NODrawingData* element = FirstElementShowing(DrawingOf(item_), ArgumentValue(this->arguments, 0));
        if (!element && byName_) {
            const std::vector<NODrawingData*> group = Executive().system.GetDisplayGroup(a_);
            // A group can come back empty, and front() must not be called then; element stays null
            // and the call ends with -1.
            if (!group.empty())
                element = group.front();
        }
        // Nothing is drawn without an element, and the script can tell from the -1.
        if (!element)
            return -1.0f;
        // Calls the concrete class's Add without a virtual function. The cast is valid only
        // because each drawing class passes itself as Self, and Add has to be reachable from here,
        // so it must stay public.
        return static_cast<float>(static_cast<Self*>(this)->Add(*element));
    }

protected:
    // Comes from the context at construction and is not owned. Lookups go through DrawingOf, whose
    // result is tested for null elsewhere in this code.
    SimObjBase* item_;
    std::string a_;
    int32_t outline_[3] = {0, 0, 0};
    int32_t pen_ = 0;
    uint8_t byName_ = 0;
};

class Draw2DPolygon final : public DrawShape<Draw2DPolygon> {
public:
    explicit Draw2DPolygon(ProcedureContext* context)
        : DrawShape("_Draw2DPolygon(variable, int red, int green, int blue, int pen_width, queue<int> x, "
                    "queue<int> y)",
                    kPolygonHelp, context)
    {
        // The two queues need declared parameters, but these integers are never read. CheckCall
        // finds the real queue objects from the call itself.
        parameters.AddBound("placeholderx", &placeholderX_);
        parameters.AddBound("placeholdery", &placeholderY_);
    }
    void CheckCall(AlphaNode* callNode, ProcedureContext& context) override
    {
        // This override hides the shared check, so it is called explicitly. Without it byName_
        // would stay 0 and a polygon could never be drawn on an element named by its group.
        DrawShape::CheckCall(callNode, context);
        // dynamic_cast gives null both for a null argument and for an object of another type, so
        // one null test in Evaluate covers both cases.
        xs_ = dynamic_cast<NumObjQueueLong*>(CheckVariableArgument(callNode, context, 5, IntegerQueueArgument));
        ys_ = dynamic_cast<NumObjQueueLong*>(CheckVariableArgument(callNode, context, 6, IntegerQueueArgument));
    }
    float Evaluate() override
    {
        // Add dereferences both queues without a test, so this check has to come before the shared
        // Evaluate. The result is -1, the same as when no element is found.
        if (!xs_ || !ys_)
            return -1.0f;
        return DrawShape::Evaluate();
    }
    int32_t Add(NODrawingData& element)
    {
        std::vector<float> xs, ys;
        // Only complete pairs become points: with 4 x values and 3 y values the polygon gets 3
        // points and the last x is ignored.
        const int count = std::min(xs_->GetElementCount(), ys_->GetElementCount());
        xs.reserve(static_cast<size_t>(count));
        ys.reserve(static_cast<size_t>(count));
        // The queues are read anew at each evaluation and copied into local vectors, so changing a
        // queue afterwards does not alter a polygon already drawn.
        for (int i = 0; i < count; ++i) {
            xs.push_back(static_cast<float>(xs_->GetIndexedLong(i)));
            ys.push_back(static_cast<float>(ys_->GetIndexedLong(i)));
        }
        return element.AddPolygon(outline_, pen_, xs, ys);
    }

private:
    int32_t placeholderX_ = 0, placeholderY_ = 0;
    NumObjQueueLong* xs_ = nullptr;
    NumObjQueueLong* ys_ = nullptr;
};

class Draw2DCircle final : public DrawShape<Draw2DCircle> {
public:
    explicit Draw2DCircle(ProcedureContext* context)
        : DrawShape("_Draw2DCircle(variable, int red, int green, int blue, int pen_width, int x, int y, int radius",
                    "Draws the outline of the designated circle in the specified color.", context)
    {
        parameters.AddBound("x", &x_);
        parameters.AddBound("y", &y_);
        parameters.AddBound("radius", &radius_);
    }
    int32_t Add(NODrawingData& element)
    {
        // Script arguments arrive as integers and are turned into floats only here, where the
        // shape is made.
        return element.AddCircle(outline_, pen_, static_cast<float>(x_), static_cast<float>(y_),
                                 static_cast<float>(radius_));
    }

private:
    int32_t x_ = 0, y_ = 0, radius_ = 0;
};

class Draw2DEllipse final : public DrawShape<Draw2DEllipse> {
public:
    explicit Draw2DEllipse(ProcedureContext* context)
        : DrawShape("_Draw2DEllipse(variable, int red, int green, int blue, int pen_width, int top_left_x, int "
                    "top_left_y, int width, int height)",
                    kPolygonHelp, context)
    {
        parameters.AddBound("x", &x_);
        parameters.AddBound("y", &y_);
        parameters.AddBound("width", &width_);
        parameters.AddBound("height", &height_);
    }
    // The ellipse in the box from its top-left corner to its bottom-right one.
    int32_t Add(NODrawingData& element)
    {
        // Converting before the addition keeps the corner sums in float, where they cannot
        // overflow an integer. For x 10, y 20, width 30 and height 40 the corners are (10, 20) and
        // (40, 60).
        const auto x = static_cast<float>(x_), y = static_cast<float>(y_);
        return element.AddEllipse(outline_, pen_, x, y, x + static_cast<float>(width_),
                                  y + static_cast<float>(height_));
    }

private:
    int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

class Draw2DLine final : public DrawShape<Draw2DLine> {
public:
    explicit Draw2DLine(ProcedureContext* context)
        : DrawShape("_Draw2DLine(variable, int red, int green, int blue, int pen_width, int x1, int y1, int x2, "
                    "int y2)",
                    "Draws the designated line in the specified color.", context)
    {
        parameters.AddBound("x1", &x1_);
        parameters.AddBound("y1", &y1_);
        parameters.AddBound("x2", &x2_);
        parameters.AddBound("y2", &y2_);
    }
    int32_t Add(NODrawingData& element)
    {
        // The four numbers are two end points, unlike the ellipse, whose last two are a width and
        // a height.
        return element.AddLine(outline_, pen_, static_cast<float>(x1_), static_cast<float>(y1_),
                               static_cast<float>(x2_), static_cast<float>(y2_));
    }

private:
    int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

// The operations on a shape drawn before, found by its number among the
// calling object's elements in list order.
template <class Self>
class DrawnImageOperation : public SimulationBuiltIn<Self> {
public:
    DrawnImageOperation(const char* prototype, const char* help, ProcedureContext* context)
        : SimulationBuiltIn<Self>(prototype, help), item_(CallingItem(context))
    {
    }

protected:
    // The shape and its element; null shape when there is none.
    std::pair<DrawnShape*, NODrawingData*> FindSubElement(int32_t number) const
    {
        // The first element holding a shape with that number ends the search. The returned
        // pointers are borrowed: the element stays owned by the drawing's list, so use them at
        // once and do not store them.
        if (SOBDrawingData* drawing = DrawingOf(item_))
            for (auto& element : drawing->elements)
                if (DrawnShape* shape = element->FindShape(number))
                    return {shape, element.get()};
        // Reached with no drawing, no elements or an unknown number. Callers test only the shape,
        // since both pointers are null together.
        return {nullptr, nullptr};
    }

    SimObjBase* item_;
};

class Draw2DRotate final : public DrawnImageOperation<Draw2DRotate> {
public:
    explicit Draw2DRotate(ProcedureContext* context)
        : DrawnImageOperation("_Draw2DRotate(int id, int center_x, int center_y, float degrees)",
                              "Rotates the given image the specificed number of degrees around the center of "
                              "rotation.  The return value is -1 if the image does not exist, otherwise the "
                              "return value is 0.",
                              context)
    {
        parameters.AddBound("id", &id_);
        parameters.AddBound("center_x", &cx_);
        parameters.AddBound("center_y", &cy_);
        parameters.AddBound("degrees", &degrees_);
    }
    float Evaluate() override
    {
        auto [shape, element] = FindSubElement(id_);
        // This test has to come before any use of element, which is null whenever shape is.
        if (!shape)
            return -1.0f;
        // The turn applies to the points as they are now, not as first drawn, so the angle is
        // relative to earlier turns.
        RotateDrawnShape(*shape, static_cast<float>(cx_), static_cast<float>(cy_), degrees_);
        // The points were changed directly and not through a method of the element, so its change
        // counter is raised here by hand. Draw2DSetBrush does the same after its edit.
        ++element->changeCounter;
        return 0.0f;
    }

private:
    int32_t id_ = 0, cx_ = 0, cy_ = 0;
    float degrees_ = 0.0f;
};

class Draw2DSetBrush final : public DrawnImageOperation<Draw2DSetBrush> {
public:
    explicit Draw2DSetBrush(ProcedureContext* context)
        : DrawnImageOperation("_Draw2DSetBrush(int id, int red, int green, int blue)",
                              "Sets the brush for the given image.  If red < 0, then the brush will turn off; the "
                              "image will only outline.  The return value is -1 if the image does not exist, 0 "
                              "otherwise.",
                              context)
    {
        parameters.AddBound("id", &id_);
        parameters.AddBound("red", &brush_[0]);
        parameters.AddBound("green", &brush_[1]);
        parameters.AddBound("blue", &brush_[2]);
    }
    float Evaluate() override
    {
        auto [shape, element] = FindSubElement(id_);
        if (!shape)
            return -1.0f;
        // All three values are stored, even when a negative red turns the brush off.
        for (int i = 0; i < 3; ++i)
            shape->brush[i] = brush_[i];
        // Only red decides: (0, 0, 0) is a black fill, while (-1, 0, 0) leaves just the outline. A
        // later call with red at 0 or above turns the fill on again.
        shape->brushOn = brush_[0] >= 0;
        // Raised only after a shape was found and changed; the early return of -1 leaves the
        // counter alone.
        ++element->changeCounter;
        return 0.0f;
    }

private:
    int32_t id_ = 0;
    int32_t brush_[3] = {0, 0, 0};
};

class DeleteDrawnImage2D final : public SimulationBuiltIn<DeleteDrawnImage2D> {
public:
    explicit DeleteDrawnImage2D(ProcedureContext* context)
        : SimulationBuiltIn("_DeleteDrawnImage2D(int id)",
                            "Removes the specified image from the caller's display.  Return of zero means that "
                            "the id is not valid, a non-zero return indicates success."),
          item_(CallingItem(context))
    {
        parameters.AddBound("id", &id_);
    }
    float Evaluate() override
    {
        if (SOBDrawingData* drawing = DrawingOf(item_))
            drawing->RemoveDrawnShape(id_);
        return 0.0f;
    }

private:
    SimObjBase* item_;
    int32_t id_ = 0;
};

// The calling object's own image: its picture (style 1) or a box (2, or 3 in its own colour).
template <class Self, int32_t kStyle>
class ImageStyle : public SimulationBuiltIn<Self> {
public:
    ImageStyle(const char* prototype, const char* help, ProcedureContext* context)
        : SimulationBuiltIn<Self>(prototype, help), item_(CallingItem(context))
    {
    }
    // The style number is a template argument, so the derived classes differ only in their
    // prototype, help and that number.
    float Evaluate() override
    {
        // Without a drawing there is nothing to restyle, and the script still gets 0.
        if (SOBDrawingData* drawing = DrawingOf(item_))
            drawing->SetStyle(kStyle);
        return 0.0f;
    }

private:
    SimObjBase* item_;
};

class MakeImageBox final : public ImageStyle<MakeImageBox, 2> {
public:
    explicit MakeImageBox(ProcedureContext* context)
        : ImageStyle("_MakeImageBox()", "Changes the image to a colored box.", context)
    {
    }
};
class MakeImageImage final : public ImageStyle<MakeImageImage, 1> {
public:
    explicit MakeImageImage(ProcedureContext* context)
        : ImageStyle("_MakeImageImage()", "Restores the image to its bitmap.", context)
    {
    }
};
// Selects style 1 just as MakeImageImage does, which takes the object from its coloured box back
// to its picture.
class RestoreImageColor final : public ImageStyle<RestoreImageColor, 1> {
public:
    explicit RestoreImageColor(ProcedureContext* context)
        : ImageStyle("_RestoreImageColor()",
                     "Undoes the effects of all calls to _SetImageColor.\n\nNo return value.", context)
    {
    }
};

class SetImageColor final : public SimulationBuiltIn<SetImageColor> {
public:
    explicit SetImageColor(ProcedureContext* context)
        : SimulationBuiltIn("_SetImageColor(red,green,blue)",
                            "Sets the color of the item's box.  The red, green, and blue parameters must have "
                            "values 0-255.\n\n  Examples:\n  black:  _SetImageColor(0,0,0).\n  white:  "
                            "_SetImageColor(255,255,255).\n  grey:   _SetImageColor(128,128,128).\n  green:  "
                            "_SetImageColor(0,255,0).\n  yellow: _SetImageColor(255,255,0).\n\nNo return value."),
          item_(CallingItem(context))
    {
        parameters.AddBound("red", &rgb_[0]);
        parameters.AddBound("green", &rgb_[1]);
        parameters.AddBound("blue", &rgb_[2]);
    }
    float Evaluate() override
    {
        if (SOBDrawingData* drawing = DrawingOf(item_)) {
            // Two steps are needed: one stores the colour, and style 3 selects the box that uses
            // it. A later _MakeImageBox moves the object to style 2, and _MakeImageImage or
            // _RestoreImageColor to style 1.
            drawing->SetColour(rgb_[0], rgb_[1], rgb_[2]);
            drawing->SetStyle(3);
        }
        return 0.0f;
    }

private:
    SimObjBase* item_;
    int32_t rgb_[3] = {0, 0, 0};
};

class SetImageSize final : public SimulationBuiltIn<SetImageSize> {
public:
    explicit SetImageSize(ProcedureContext* context)
        : SimulationBuiltIn("_SetImageSize(width,height)",
                            "Sets the dimensions of the item's box.\nIf the image is set to the bitmap this "
                            "routine has no effect.\nNo return value."),
          item_(CallingItem(context))
    {
        parameters.AddBound("width", &width_);
        parameters.AddBound("height", &height_);
    }
    float Evaluate() override
    {
        // Passes on the size for whichever style is set; no style is chosen here, so this call
        // does not turn a picture into a box.
        if (SOBDrawingData* drawing = DrawingOf(item_))
            drawing->SetSize(width_, height_);
        return 0.0f;
    }

private:
    SimObjBase* item_;
    int32_t width_ = 10, height_ = 10;
};

class SetImageSizeToGrid final : public SimulationBuiltIn<SetImageSizeToGrid> {
public:
    explicit SetImageSizeToGrid(ProcedureContext* context)
        : SimulationBuiltIn("_SetImageSizeToGrid()",
                            "Sets the image box size to that of the grid.  If the image is using a graphic file "
                            "than this routine has no effect."),
          item_(CallingItem(context))
    {
    }
    float Evaluate() override
    {
        if (SOBDrawingData* drawing = DrawingOf(item_)) {
            // GridSteps fills both through references. With no display installed the default
            // supplies 10 by 10.
            int32_t width = 0, height = 0;
            Pictures().GridSteps(width, height);
            // The grid steps are copied at the moment of the call, so changing the user option
            // later does not resize the object until the script calls this again.
            drawing->SetSize(width, height);
        }
        return 0.0f;
    }

private:
    SimObjBase* item_;
};

class ChangeImage final : public SimulationBuiltIn<ChangeImage> {
public:
    explicit ChangeImage(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_ChangeImage(filename)",
                            "Changes the graphic image to the file specified by the parameter.")
    {
        // No field is bound for this parameter, so EvaluateResource fetches the text from the
        // parameter list itself.
        parameters.AddString("filename");
    }
    // The material made from the file (reused when one exists); empty for
    // an empty name or a file that is not found. Nothing changes here.
    MaterialHandle EvaluateResource() override
    {
        const std::string file = parameters.At(0)->GetString();
        MaterialRegistryView* registry = GetMaterialRegistryView();
        // Both cases give an empty handle, and the registry pointer must be tested before the
        // lookup below uses it.
        if (file.empty() || !registry)
            return {};
        return registry->FindByPath(file);
    }
};

class HackRotateFlag final : public SimulationBuiltIn<HackRotateFlag> {
public:
    explicit HackRotateFlag(ProcedureContext* = nullptr)
        : SimulationBuiltIn("_HackRotateFlag(angle)", "Rotates the flag")
    {
        parameters.AddBound("angle", &angle_);
        parameters.AddBound("deg_per_sec", &speed_);
    }
    // The constructor ignores the context, so an instance holds nothing that belongs to a
    // particular caller; its only fields are the bound arguments.
    bool NeedsOwnInstance() const override { return false; }
    float Evaluate() override
    {
        // Goes to the installed world. The default world ignores the call, so a run without a
        // scene still gets 0.
        World().RotateFlags(angle_, speed_);
        return 0.0f;
    }

private:
    int32_t angle_ = 0, speed_ = 0;
};

template <class T>
BuiltInEntry Entry(int32_t row)
{
    // Works like the function of the same name beside the picture built-ins. Both sit in unnamed
    // namespaces, so they do not clash when the program is linked.
    return {row, [](ProcedureContext& context) { return std::make_unique<T>(&context); }};
}

} // namespace

// Adds to the end of the given list and leaves earlier entries alone. A new class must be entered
// here with a row that neither this list nor AddDisplayPictureBuiltIns uses; 113 and 114, for
// example, belong to the size queries there.
void AddDisplayShapeBuiltIns(std::vector<BuiltInEntry>& entries)
{
    entries.push_back(Entry<HackRotateFlag>(38));
    entries.push_back(Entry<ChangeImage>(95));
    entries.push_back(Entry<SetImageColor>(107));
    entries.push_back(Entry<RestoreImageColor>(108));
    entries.push_back(Entry<SetImageSizeToGrid>(109));
    entries.push_back(Entry<MakeImageBox>(110));
    entries.push_back(Entry<MakeImageImage>(111));
    entries.push_back(Entry<SetImageSize>(112));
    entries.push_back(Entry<DeleteDrawnImage2D>(115));
    entries.push_back(Entry<Draw2DRotate>(116));
    entries.push_back(Entry<Draw2DSetBrush>(117));
    entries.push_back(Entry<Draw2DPolygon>(118));
    entries.push_back(Entry<Draw2DCircle>(119));
    entries.push_back(Entry<Draw2DEllipse>(120));
    entries.push_back(Entry<Draw2DLine>(121));
}

} // namespace tarvik
