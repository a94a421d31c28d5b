/*
 * Builds, changes, copies and archives the elements of a 2D drawing and the chains they form. An
 * element is made on a drawing, bound to a variable that fixes its display kind and scope, and
 * given a window when a factory is installed. Each element owns the next, and display kind 5 makes
 * a chain act as one trend group whose members share the head's rectangle. Positions are stored
 * relative to the drawing's corner unless the element is external. Save writes one fixed layout,
 * and Load walks the same layout with version tests for older files.
 */
#include "simulation/objects/display_element.h"

#include "simulation/objects/drawing_data.h"
#include "simulation/objects/process_area.h"
#include "simulation/objects/simobj.h"
#include "simulation/runtime/message_log.h"
#include "simulation/runtime/object_system.h"
#include "core/base/wrapping.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {
ElementWindowFactory* windowFactory = nullptr;

// Kinds between the two queue constants count as queues, except the two other kinds that lie
// inside that range. SetDisplayKind uses this to keep queues from becoming trends.
bool IsQueueKind(int32_t kind) {
    return kind >= KindQueue && kind <= KindQueueResource && kind != KindLocation3D && kind != KindResource;
}
} // namespace

ElementWindowFactory* GetElementWindowFactory() { return windowFactory; }
// After the swap the parameter holds the former factory, so a caller can install its own for a
// while and put the old one back. Only the pointer is kept; nothing here deletes a factory.
ElementWindowFactory* SetElementWindowFactory(ElementWindowFactory* factory) {
    std::swap(windowFactory, factory);
    return factory;
}

// --- Display properties ------------------------------------------------------

void DisplayProperties::Save(Archive& ar, int32_t displayKind) const {
    // The order and width of these writes must match what Load reads for the newest version, down
    // to the one short among the longs. A field added here needs a version test there.
    ar.WriteLong(options);
    ar.WriteLong(state);
    ar.WriteLong(trendSettings0);
    ar.WriteLong(trendCapacity);
    ar.WriteLong(trendSettings1);
    ar.WriteShort(trendSettings2);
    for (const int32_t* triple : {foreground, background, blink})
        for (int i = 0; i < 3; ++i)
            ar.WriteLong(triple[i]);
    ar.WriteLong(fieldAfterColours);
    ar.WriteLong(trendInterval);
    // The list is written only for the kind that uses it, but a count is written in every case.
    // Load can then read a count without knowing the display kind, and a zero gives an empty list.
    if (displayKind == 10 && !pictures.empty()) {
        ar.WriteLong(static_cast<int32_t>(pictures.size()));
        for (const MaterialId& id : pictures)
            WriteMaterialReference(ar, id);
    } else {
        ar.WriteLong(0);
    }
    if (displayKind == 11 && !texts.empty()) {
        ar.WriteLong(static_cast<int32_t>(texts.size()));
        for (const std::string& text : texts)
            ar.WriteString(text);
    } else {
        ar.WriteLong(0);
    }
    ar.WriteString(furtherText1);
    ar.WriteString(furtherText2);
}

// Each field is read only if the version test says the file holds it. A wrong test shifts every
// later read, because the archive carries no field names or lengths here.
void DisplayProperties::Load(Archive& ar, float version) {
    const double v = version;
    options = ar.ReadLong();
    // A file without this field starts from 0, not from the default 0x470, and the two tests below
    // then add bits. Version 1.750 thus ends with 0 | 0x30 | 0x40 = 0x70.
    state = v > 1.761 ? ar.ReadLong() : 0;
    // Versions after 1.701 and before 1.709 hold a float in this place. It is read and dropped
    // only to keep the position in the file right.
    if (v >= 1.709)
        trendSettings0 = ar.ReadLong();
    else if (v > 1.701)
        ar.ReadFloat();
    if (v > 1.711)
        trendCapacity = ar.ReadLong();
    if (v > 1.703) {
        trendSettings1 = ar.ReadLong();
        trendSettings2 = ar.ReadShort();
        // The table gives the file order as foreground, background, blink, then the field after
        // the colours. The first nine are read together; the tenth has its own version test.
        int32_t* fields[10] = {&foreground[0], &foreground[1], &foreground[2], &background[0], &background[1],
                               &background[2], &blink[0],      &blink[1],      &blink[2],      &fieldAfterColours};
        for (int i = 0; i < 9; ++i)
            *fields[i] = ar.ReadLong();
        if (v > 1.717)
            *fields[9] = ar.ReadLong();
    }
    if (v > 2.185)
        trendInterval = ar.ReadLong();
    if (v < 2.015)
        state |= 0x30;
    // 0x40 is kStateVisible. Without this line, elements from these files would load with the bit
    // unset and IsHidden would report them as hidden.
    if (v < 2.023)
        state |= 0x40;
    // Cleared first so that loading into a used object replaces the lists instead of adding to
    // them.
    pictures.clear();
    texts.clear();
    if (v > 2.147) {
        const int32_t n = ar.ReadLong();
        // A negative count runs the loop zero times, and the Good test ends it when the archive
        // fails, so a damaged count cannot keep it going.
        for (int32_t i = 0; i < n && ar.Good(); ++i)
            pictures.push_back(ReadMaterialReference(ar, version));
    }
    if (v > 2.155) {
        const int32_t n = ar.ReadLong();
        for (int32_t i = 0; i < n && ar.Good(); ++i)
            texts.push_back(ar.ReadStringObject());
    }
    if (v > 2.257) {
        furtherText1 = ar.ReadStringObject();
        furtherText2 = ar.ReadStringObject();
    }
}

// Takes the trend settings along with the colours. Options, state, pictures and texts are left
// out, and CopyFieldsFrom copies those itself.
void DisplayProperties::CopyColours(const DisplayProperties& other) {
    std::copy(other.foreground, other.foreground + 3, foreground);
    std::copy(other.background, other.background + 3, background);
    std::copy(other.blink, other.blink + 3, blink);
    trendSettings0 = other.trendSettings0;
    trendSettings1 = other.trendSettings1;
    trendSettings2 = other.trendSettings2;
    fieldAfterColours = other.fieldAfterColours;
    trendInterval = other.trendInterval;
    trendCapacity = other.trendCapacity;
}

// --- Element -----------------------------------------------------------------

NODrawingData::NODrawingData(SOBDrawingData* ownerDrawing) : drawing(ownerDrawing) {
    if (drawing) {
        // The counter is raised before use, so after a last id of 7 the new element gets 8.
        // Without a drawing the id stays 0 and the owner null.
        id = ++drawing->lastElementId;
        owner = drawing->owner;
    }
    // Runs after the owner has been taken from the drawing, because the handler list accepts only
    // a SimObj and gets null for an owner of another type.
    handlers.SetOwner(owner && owner->IsKindOf(kTypeSimObj) ? static_cast<SimObj*>(owner) : nullptr, this);
}

NODrawingData::~NODrawingData() {
    // The area refers to this element by pointer, so it has to drop that pointer before the
    // element is gone.
    if (area)
        area->RemoveElement(this);
    // A linked element finds its handlers in the element it is linked to, so its own list is not
    // cleared here.
    if (!linked && drawing)
        handlers.Clear();
    variable = nullptr;
    // Leaving kind 5 hands the trend back to the services and takes the chain apart. It needs the
    // owner to reach the system, so it runs while the owner is still set.
    SetDisplayKind(0, System());
    window.reset();
    // A long chain is taken apart one member at a time, not by recursion.
    std::unique_ptr<NODrawingData> chain = std::move(next);
    // The move assignment takes the next member out before it deletes the current one. Each
    // destructor therefore finds an empty chain, and the stack does not grow with the chain's
    // length.
    while (chain)
        chain = std::move(chain->next);
    // The item may outlive the element through the release below, so its link back is cut first
    // and cannot dangle.
    if (item3D)
        item3D->LinkElement(nullptr);
    if (format.state & kStateKeep3D)
        (void)item3D.release(); // the scene keeps it
}

SimulationObjectSystem* NODrawingData::System() const {
    // An element without an owner has no system, which is why callers test the result for null.
    return owner ? owner->ownerSystem : nullptr;
}

void NODrawingData::TakeScope() {
    // Without an owner the variable can only be looked up among the live system's global lists.
    // Scope 5 is set first and remains when there is no system or no list holds the variable.
    if (!owner) {
        scope = 5;
        if (SimulationObjectSystem* system = GetLiveObjectSystem())
            if (NumObjList* list = system->globalScopeChain.FindListOf(variable))
                scope = list->GetScope();
        return;
    }
    // The dynamic list is asked first, so it decides if both lists should contain the variable.
    if (owner->dynamicVariables.Contains(variable))
        scope = ScopeDynamic;
    else if (owner->staticVariables.Contains(variable))
        scope = ScopeStatic;
    else
        scope = 5;
}

void NODrawingData::BindVariable(NumObj* value, int32_t atX, int32_t atY) {
    // Checked before anything is changed, so a null value leaves the element as it was.
    if (!value)
        throw -1;
    variable = value;
    // An index means something only for a vector. Any other kind resets it to -1.
    vectorIndex = value->Kind() == KindVector ? vectorIndex : -1;
    value->SetInUse(true);
    TakeScope();
    // The starting display kind follows from the value: strings get 6, resources 7, queues 8 or 9
    // and the rest 0. For a queue, GetKind(true) tells a queue of strings from the others.
    switch (value->Kind()) {
    case KindString: displayKind = 6; break;
    case KindQueue: displayKind = value->GetKind(true) == KindString ? 9 : 8; break;
    case KindResource: displayKind = 7; break;
    default: displayKind = 0; break;
    }
    // The arguments are in the coordinates the drawing's own corner is given in. With atX 130 and
    // a drawing whose left is 100, x becomes 30, so the element moves along when the drawing
    // moves.
    x = WrapSub(atX, drawing ? drawing->left : 0);
    y = WrapSub(atY, drawing ? drawing->top : 0);
    // Comes last because the factory receives this element and should find its variable, kind and
    // position in place.
    MakeWindow();
}

void NODrawingData::MakeWindow() {
    // Without a factory the element keeps the window it has, which may be none. RefreshPosition
    // copes with both.
    if (windowFactory)
        window = windowFactory->MakeElementWindow(this);
    RefreshPosition();
}

// The new member goes directly behind this element, not at the end of the chain. Adding B and then
// C to A gives A, C, B. The chain owns the member; the returned pointer only refers to it.
NODrawingData* NODrawingData::AddMember(SimObjBase* memberOwner) {
    auto member = std::make_unique<NODrawingData>(drawing);
    // With a null memberOwner the member keeps the owner its constructor took from the drawing.
    if (memberOwner)
        member->owner = memberOwner;
    member->head = this;
    // The new member takes over the rest of the chain before it becomes next. The other way round,
    // the assignment to next would destroy all the members that followed.
    member->next = std::move(next);
    next = std::move(member);
    return next.get();
}

void NODrawingData::RemoveMember(NODrawingData* member) {
    // The search looks at each element's successor, because the link to change is held by the
    // element before. This element itself can therefore not be removed, and a pointer that is not
    // in the chain changes nothing.
    for (NODrawingData* before = this; before->next; before = before->next.get()) {
        if (before->next.get() != member)
            continue;
        if (member->area)
            member->area->RemoveElement(member);
        // Taken out and relinked before it is destroyed. If it went while still owning the rest,
        // all members behind it would go too.
        std::unique_ptr<NODrawingData> doomed = std::move(before->next);
        before->next = std::move(doomed->next);
        if (before->next)
            before->next->head = before;
        return;
    }
}

// After a removal the position stays put, because a new member now follows it and has to be tested
// as well. This element is kept even when it shows the value.
void NODrawingData::RemoveMembersShowing(NumObj* value) {
    for (NODrawingData* before = this; before->next;) {
        if (before->next->variable == value)
            RemoveMember(before->next.get());
        else
            before = before->next.get();
    }
}

// Unlinks in place instead of calling RemoveMember, which would search from the start for each
// hit. The whole set is handled in one pass over the chain.
void NODrawingData::RemoveMembersShowingAny(const std::unordered_set<const NumObj*>& values) {
    for (NODrawingData* before = this; before->next;) {
        NODrawingData* member = before->next.get();
        if (!values.count(member->variable)) {
            before = member;
            continue;
        }
        if (member->area)
            member->area->RemoveElement(member);
        std::unique_ptr<NODrawingData> doomed = std::move(before->next);
        before->next = std::move(doomed->next);
        if (before->next)
            before->next->head = before;
    }
}

// Starts with this element, unlike the two removals above. A null replacement is allowed and
// leaves the elements without a variable; only a real one is marked as in use.
void NODrawingData::ReplaceVariable(NumObj* old, NumObj* replacement) {
    for (NODrawingData* e = this; e; e = e->next.get())
        if (e->variable == old) {
            e->variable = replacement;
            if (replacement)
                replacement->SetInUse(true);
        }
}

// Climbs to the top for its drawing but numbers only from this element downwards. With a last id
// of 7, an element with one member gets 8 and 9. Without a drawing they all get 0.
void NODrawingData::Renumber() {
    const NODrawingData* top = this;
    while (top->head)
        top = top->head;
    for (NODrawingData* e = this; e; e = e->next.get())
        e->id = top->drawing ? ++top->drawing->lastElementId : 0;
}

// Looks at this element and those behind it, so it covers the whole chain only when called on the
// head.
int32_t NODrawingData::MaxId() const {
    int32_t highest = id;
    for (const NODrawingData* e = next.get(); e; e = e->next.get())
        highest = std::max(highest, e->id);
    return highest;
}

void NODrawingData::SetProcessArea(ProcessArea* newArea) {
    area = newArea;
    external = true;
    // Ids of 99999 and above are kept. Lower ones are replaced by fresh numbers, for this element
    // and the members behind it.
    if (id < 99999 && drawing)
        Renumber();
}

// Takes two corners in the coordinates of the drawing's surroundings, not relative ones. With a
// drawing at 100, 50, the corners 110, 60 and 230, 140 give x 10, y 10, width 120 and height 80.
void NODrawingData::SetRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    for (NODrawingData* e = this; e;) {
        e->x = std::min(x1, x2);
        e->width = WrapSub(x2, x1);
        // Keeps the size positive: a width of zero or less becomes 10, and the height is treated
        // likewise.
        if (e->width <= 0)
            e->width = 10;
        e->y = std::min(y1, y2);
        e->height = WrapSub(y2, y1);
        if (e->height <= 0)
            e->height = 10;
        // External elements do not sit on the drawing, so their position stays as given.
        if (!e->external && e->drawing) {
            e->x = WrapSub(e->x, e->drawing->left);
            e->y = WrapSub(e->y, e->drawing->top);
        }
        // The walk goes on only from an element of kind 5, so the curves of a trend group lie on
        // the same rectangle while members behind another kind are not touched.
        e = e->displayKind == 5 ? e->next.get() : nullptr;
    }
    RefreshPosition();
}

// Adds back the drawing's corner that SetRect took off. It must run again whenever the drawing's
// corner or the element's rectangle changes, since the window keeps the last place it was given.
void NODrawingData::RefreshPosition() {
    for (NODrawingData* e = this; e;) {
        if (e->window && e->drawing && !e->external)
            e->window->Place(WrapAdd(e->drawing->left, e->x), WrapAdd(e->drawing->top, e->y), e->width, e->height);
        e = e->displayKind == 5 ? e->next.get() : nullptr;
    }
}

// Sets this element alone, so each curve of a trend group can have a colour of its own.
// SetBackground passes its colour on to the group.
void NODrawingData::SetForeground(int32_t r, int32_t g, int32_t b) {
    format.foreground[0] = r;
    format.foreground[1] = g;
    format.foreground[2] = b;
}

void NODrawingData::SetBackground(int32_t r, int32_t g, int32_t b) {
    for (NODrawingData* e = this; e;) {
        e->format.background[0] = r;
        e->format.background[1] = g;
        e->format.background[2] = b;
        e = e->displayKind == 5 ? e->next.get() : nullptr;
    }
}

void NODrawingData::SetBlink(int32_t r, int32_t g, int32_t b) {
    format.blink[0] = r;
    format.blink[1] = g;
    format.blink[2] = b;
}

// Changing the kind also creates or releases what kind 5 needs. Assigning displayKind directly
// skips that, so it suits only changes where no trend has to come or go.
void NODrawingData::SetDisplayKind(int32_t kind, SimulationObjectSystem* system) {
    if (kind == displayKind)
        return;
    // A queue has no single number to plot, so a request for a trend gives kind 8 instead.
    if (kind == 5 && variable && IsQueueKind(variable->Kind()))
        kind = 8;
    // Without a system or its services only the kind changes; an existing trend and chain stay as
    // they are.
    if (system && system->services) {
        if (kind == 5 && !trend)
            trend = system->services->AddTrend(owner, variable, format.trendCapacity, format.trendInterval);
        // The chain belongs to the trend group, so leaving kind 5 destroys the members as well.
        // Pointers to them are invalid after this call.
        if (displayKind == 5 && kind != 5) {
            if (trend)
                system->services->ReleaseTrend(trend);
            trend = nullptr;
            std::unique_ptr<NODrawingData> chain = std::move(next);
            while (chain)
                chain = std::move(chain->next);
        }
    }
    displayKind = kind;
}

void NODrawingData::SyncTrendGroup() {
    // Only the head of a trend group passes its settings on. Called on a member or on another
    // kind, this does nothing.
    if (displayKind != 5 || head)
        return;
    // Members get at least 1 for both, so a capacity of 0 at the head reaches them as 1. The
    // head's own fields are not changed.
    const int32_t capacity = std::max(1, format.trendCapacity);
    const int32_t interval = std::max(1, format.trendInterval);
    SimulationObjectSystem* system = System();
    for (NODrawingData* m = next.get(); m; m = m->next.get()) {
        m->format.trendCapacity = capacity;
        m->format.trendInterval = interval;
        // A member's trend may already be running with other values, so it is told the new shape
        // besides the change in its fields.
        if (m->trend && system && system->services)
            system->services->SetTrendShape(m->trend, capacity, interval);
        m->format.trendSettings0 = std::max(0, format.trendSettings0);
        m->format.trendSettings1 = std::max(1, format.trendSettings1);
        m->format.trendSettings2 = format.trendSettings2;
        const int32_t bits = 0x400 | 0x800 | 0x1000;
        // Replaces just these three bits and leaves the member's others alone. Member options
        // 0x408 with head options 0x1800 give 0x008 | 0x1800 = 0x1808.
        m->format.options = (m->format.options & ~bits) | (format.options & bits);
    }
}

ProcedureForSimObj* NODrawingData::GetHandler(int32_t kind) {
    // With this state bit the drawing's procedures decide alone, and the element's own handlers
    // are not asked even when nothing is found. The bit has no effect without a drawing.
    if ((format.state & kStateUseDrawingHandlers) && drawing)
        return drawing->procedures.Find(kind);
    // A linked copy answers with the handlers of the element it came from, so that element must
    // exist as long as the link is set.
    return (linked ? linked->handlers : handlers).Find(kind);
}

// Appends to the list without clearing it, so a caller can gather the uses from many elements.
// This element adds one text if it shows the value, and each member that shows it adds another.
void NODrawingData::DescribeUses(NumObj* value, std::vector<std::string>& list) const {
    SimulationObjectSystem* system = System();
    if (!system)
        system = GetLiveObjectSystem();
    auto fullName = [system](const SimObjBase* item) {
        return system ? system->GetItemFullName(item) : (item ? item->GetName() : std::string());
    };
    if (variable == value) {
        if (external)
            list.push_back("External 2D in '" + fullName(area) + "'");
        else if (drawing && drawing->owner)
            list.push_back("2D display element with '" + fullName(drawing->owner) + "'");
        else
            list.push_back("2D value, somewhere, no parent known");
    }
    for (const NODrawingData* m = next.get(); m; m = m->next.get()) {
        if (m->variable != value)
            continue;
        std::string text = "Child element in '" + (m->variable ? m->variable->GetName() : std::string());
        if (m->external)
            text += "', an external 2D in '" + fullName(m->area) + "'";
        else if (m->drawing && m->drawing->owner)
            text += "', a 2D display element with '" + fullName(m->drawing->owner) + "'";
        else
            text += "', no more information available";
        list.push_back(text);
    }
}

void NODrawingData::OnVariableChanged(int32_t, int32_t) {
    // Nothing is redrawn here. The counter only shows that something changed, and adding, removing
    // or rotating shapes raises the same one.
    ++changeCounter;
}

// --- Drawn shapes --------------------------------------------------------------

int32_t NODrawingData::NextShapeNumber() {
    // Numbers come from the owning SimObj. With any other owner, or none, the number is 0.
    if (owner && owner->IsKindOf(kTypeSimObj))
        return static_cast<SimObj*>(owner)->TakeElementNumber();
    return 0;
}

int32_t NODrawingData::AddPolygon(const int32_t outline[3], int32_t pen, const std::vector<float>& xs,
                                  const std::vector<float>& ys) {
    DrawnShape shape;
    shape.number = NextShapeNumber();
    shape.kind = 1;
    std::copy(outline, outline + 3, shape.outline);
    shape.penWidth = std::max(1, pen);
    // Points are paired up to the shorter list, so four x values and three y values give three
    // points.
    for (size_t i = 0; i < std::min(xs.size(), ys.size()); ++i)
        shape.points.emplace_back(xs[i], ys[i]);
    shapes.push_back(std::move(shape));
    ++changeCounter;
    return shapes.back().number;
}

int32_t NODrawingData::AddCircle(const int32_t outline[3], int32_t pen, float cx, float cy, float radius) {
    DrawnShape shape;
    shape.number = NextShapeNumber();
    shape.kind = 3;
    std::copy(outline, outline + 3, shape.outline);
    shape.penWidth = std::max(1, pen);
    // The second pair is not a point: it holds the radius twice.
    shape.points = {{cx, cy}, {radius, radius}};
    shapes.push_back(std::move(shape));
    ++changeCounter;
    return shapes.back().number;
}

int32_t NODrawingData::AddLine(const int32_t outline[3], int32_t pen, float x1, float y1, float x2, float y2) {
    DrawnShape shape;
    shape.number = NextShapeNumber();
    shape.kind = 4;
    std::copy(outline, outline + 3, shape.outline);
    shape.penWidth = std::max(1, pen);
    shape.points = {{x1, y1}, {x2, y2}};
    shapes.push_back(std::move(shape));
    ++changeCounter;
    return shapes.back().number;
}

int32_t NODrawingData::AddEllipse(const int32_t outline[3], int32_t pen, float x1, float y1, float x2, float y2) {
    const int32_t number = AddLine(outline, pen, x1, y1, x2, y2); // the same record, marked as an ellipse
    // AddLine has just put its record at the end, so back() is that one. The kind stays 4, and the
    // flag alone tells an ellipse from a line.
    shapes.back().ellipse = true;
    return number;
}

// The pointer leads into the vector, so it is good only until a shape is added or removed.
DrawnShape* NODrawingData::FindShape(int32_t number) {
    for (DrawnShape& shape : shapes)
        if (shape.number == number)
            return &shape;
    return nullptr;
}

bool NODrawingData::RemoveShape(int32_t number) {
    auto it = std::find_if(shapes.begin(), shapes.end(), [number](const DrawnShape& s) { return s.number == number; });
    if (it == shapes.end())
        return false;
    shapes.erase(it);
    ++changeCounter;
    return true;
}

void NODrawingData::RotateShape(float cx, float cy, float degrees) {
    const float a = degrees * 3.1415f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    for (DrawnShape& shape : shapes)
        for (auto& [px, py] : shape.points) {
            // Both distances are taken before px is overwritten, because the new y depends on the
            // old x as well. Rotating the point 2, 0 by 90 degrees about 1, 0 gives roughly 1, 1.
            const float dx = px - cx, dy = py - cy;
            px = dx * c - dy * s + cx;
            py = dx * s + dy * c + cy;
        }
    ++changeCounter;
}

void NODrawingData::SetBrush(int32_t r, int32_t g, int32_t b) {
    for (DrawnShape& shape : shapes) {
        shape.brush[0] = r;
        shape.brush[1] = g;
        shape.brush[2] = b;
        // A negative red value turns the fill off. Shapes added after this call start without a
        // fill, so the brush has to be set once they exist.
        shape.brushOn = r >= 0;
    }
}

// --- Archive -------------------------------------------------------------------

void NODrawingData::Save(Archive& ar, const void* context) const {
    // The chain's records nest (a member's record sits before its head's id),
    // so members are written in a loop and the ids afterwards, innermost first.
    std::vector<const NODrawingData*> chain;
    for (const NODrawingData* e = this; e; e = e->next.get())
        chain.push_back(e);
    ItemShapeServices* shapeServices = GetItemShapeServices();
    for (size_t i = 0; i < chain.size(); ++i) {
        const NODrawingData& e = *chain[i];
        ar.WriteLong(e.x);
        ar.WriteLong(e.y);
        ar.WriteLong(e.width);
        ar.WriteLong(e.height);
        // Objects are stored by id and variables by name. An id of 0 means no owner, and Load then
        // looks for the name in the global lists.
        ar.WriteLong(e.owner ? e.owner->id : 0);
        // Scope 5, the value for a variable found in no list, is stored as 0.
        ar.WriteLong(e.scope >= 1 && e.scope <= 4 ? e.scope : 0);
        ar.WriteString(e.variable ? e.variable->GetName() : std::string());
        ar.WriteLong(e.displayKind);
        for (int c = 0; c < 3; ++c)
            ar.WriteLong(e.format.foreground[c]);
        for (int c = 0; c < 3; ++c)
            ar.WriteLong(e.format.background[c]);
        ar.WriteFloat(e.highLimit);
        ar.WriteFloat(e.lowLimit);
        ar.WriteString(e.label);
        WriteMaterialReference(ar, e.picture);
        ar.WriteString(e.furtherText3);
        ar.WriteString(e.formatText);
        ar.WriteFloat(e.furtherFloat);
        for (int c = 0; c < 3; ++c)
            ar.WriteLong(e.format.blink[c]);
        e.handlers.Save(ar, context);
        ar.WriteShort(e.byteAfterSize ? 1 : 0);
        ar.WriteLong(e.field0to50);
        ar.WriteString(e.fontName);
        ar.WriteLong(e.fieldAfterLimits);
        ar.WriteShort(e.usePicture ? 1 : 0);
        ar.WriteString(e.furtherRecord);
        ar.WriteShort(e.external ? 1 : 0);
        ar.WriteLong(e.external && e.area ? e.area->id : 0);
        ar.WriteLong(e.fieldAfterTexts);
        ar.WriteLong(e.fieldAfterKind);
        e.format.Save(ar, e.displayKind);
        // The 1 promises a shape record directly behind it, so it is written only if the services
        // are there to write one.
        if (e.item3D && shapeServices) {
            ar.WriteShort(1);
            shapeServices->WriteItemShape(ar, *e.item3D);
        } else {
            ar.WriteShort(0);
        }
        ar.WriteShort(i + 1 < chain.size() ? 1 : 0);
    }
    // For a chain A, B, C the next flags are 1, 1, 0 and the ids then follow as C, B, A. Load
    // reads them back in this order.
    for (size_t i = chain.size(); i-- > 0;)
        ar.WriteLong(chain[i]->id);
}

void NODrawingData::Load(Archive& ar, SimulationObjectSystem* system, ScopeChain* globals, bool linkFlag,
                         int32_t atLeft, int32_t atTop, float version, int depth) {
    (void)depth;
    const double v = version;
    std::vector<NODrawingData*> chain;
    for (NODrawingData* e = this; e;) {
        chain.push_back(e);
        // 1-3: position, owner, scope, variable name
        int32_t x1 = ar.ReadLong(), y1 = ar.ReadLong(), x2 = 0, y2 = 0;
        // From 2.053 the file holds a size, before that the opposite corner. Both become corners,
        // as SetRect expects: x 10 with width 120 gives x2 130.
        if (v >= 2.053) {
            x2 = WrapAdd(x1, ar.ReadLong());
            y2 = WrapAdd(y1, ar.ReadLong());
        } else {
            x2 = ar.ReadLong();
            y2 = ar.ReadLong();
        }
        int32_t ownerId = ar.ReadLong();
        if (v <= 1.663 && ownerId < 0)
            ownerId = 0;
        // The scope is read only if the version test passes, because the right side of the && is
        // skipped otherwise. Turning the two round would read a field that older files lack.
        const bool staticScope = v > 1.713 && ar.ReadLong() == ScopeStatic;
        const std::string variableName = ar.ReadStringObject();
        // 4-6: the variable
        NumObj* found = nullptr;
        if (system && ownerId != 0) {
            // The flag chooses which number the stored ids are matched against, and the process
            // area further down is looked up the same way.
            SimObjBase* item = linkFlag ? system->FindItemByLinkId(ownerId) : system->FindItem(ownerId);
            if (item) {
                e->owner = item;
                e->handlers.SetOwner(item->IsKindOf(kTypeSimObj) ? static_cast<SimObj*>(item) : nullptr, e);
                if (staticScope) {
                    found = item->staticVariables.Find(variableName);
                } else {
                    found = item->dynamicVariables.Find(variableName);
                    // A missing dynamic variable is replaced by a new local float under the same
                    // name with a ~ in front, and the user is told. A missing static variable or
                    // an empty name leaves the element unbound.
                    if (!found && !variableName.empty()) {
                        found = item->dynamicVariables.AddLocalFloat("~" + variableName);
                        GetMessageLog().PostText(
                            "Something very wrong happened and parts of the simulation might be lost. The dynamic "
                            "variable '" + variableName + "' could not be found. A new one with the ~ prefix has "
                            "been created to prevent a crash.");
                    }
                }
            }
        } else if (globals && ownerId == 0) {
            found = globals->FindInScope(variableName, ScopeUnknown);
        }
        if (found) {
            e->variable = found;
            found->SetInUse(true);
            // When only the global lists are given, the scope comes from the list that holds the
            // variable, since the file's flag tells just static from the rest.
            if (!system && globals) {
                NumObjList* list = globals->FindListOf(found);
                e->scope = list ? list->GetScope() : 5;
            } else {
                e->scope = staticScope ? ScopeStatic : ScopeDynamic;
            }
        }
        // The offsets lift the stored relative position to the coordinates SetRect takes. Stored x
        // 10 with atLeft 100, on a drawing whose left is also 100, comes out as 10 again.
        e->SetRect(WrapAdd(x1, atLeft), WrapAdd(y1, atTop), WrapAdd(x2, atLeft), WrapAdd(y2, atTop));

        // 7-24: the rest of the record; old flags count from 1
        bool old[15] = {};
        auto shortFlag = [&ar]() { return ar.ReadShort() != 0; };
        int32_t kind = ar.ReadLong();
        // Before 1.705 these switches stood as separate values across the record. They are
        // collected in old and turned into option bits further down.
        if (v < 1.705)
            old[1] = v < 1.665 ? ar.ReadLong() != 0 : shortFlag();
        for (int c = 0; c < 3; ++c)
            e->format.foreground[c] = ar.ReadLong();
        for (int c = 0; c < 3; ++c)
            e->format.background[c] = ar.ReadLong();
        e->highLimit = ar.ReadFloat();
        e->lowLimit = ar.ReadFloat();
        e->label = ar.ReadStringObject();
        if (v > 2.107)
            e->picture = ReadMaterialReference(ar, version);
        else if (v < 2.107 && !e->label.empty())
            e->picture = MaterialFromPictureText(e->label);
        if (v > 2.103)
            e->furtherText3 = ar.ReadStringObject();
        // This value and the next are read only to stay in step with the file.
        if (v < 1.705)
            ar.ReadShort();
        if (v > 1.655 && v < 1.665)
            ar.ReadShort();
        if (v > 1.661 && v < 1.705)
            old[2] = shortFlag();
        if (v > 1.665) {
            if (v < 1.705) {
                old[3] = shortFlag();
                old[4] = shortFlag();
            }
            e->formatText = ar.ReadStringObject();
            if (v < 1.703)
                for (int f = 5; f <= 10; ++f)
                    old[f] = shortFlag();
            e->furtherFloat = ar.ReadFloat();
            for (int c = 0; c < 3; ++c)
                e->format.blink[c] = ar.ReadLong();
            e->handlers.Load(ar, version, system);
        }
        if (v > 1.667) {
            e->byteAfterSize = ar.ReadShort() != 0;
            if (v < 1.705)
                old[11] = shortFlag();
            if (v > 1.675) {
                // Read for each version that has it but used only from 1.747 on, and only within 0
                // to 50. A stored 51 becomes 0.
                const int32_t field = ar.ReadLong();
                if (v >= 1.747)
                    e->field0to50 = field >= 0 && field <= 50 ? field : 0;
                e->fontName = ar.ReadStringObject();
                e->fieldAfterLimits = ar.ReadLong();
            }
        }
        if (v > 1.681 && v < 1.705)
            for (int f = 12; f <= 14; ++f)
                old[f] = shortFlag();
        if (v > 1.687)
            e->usePicture = ar.ReadShort() != 0;
        if (v > 1.691)
            e->furtherRecord = ar.ReadStringObject();
        // These files hold a list that is no longer kept. Each entry is two floats, three or six
        // longs and a string, and all of it must be read past to reach the next field.
        if (v > 1.619 && v < 1.665) {
            const int32_t n = ar.ReadLong();
            for (int32_t i = 0; i < n && ar.Good(); ++i) {
                ar.ReadFloat();
                ar.ReadFloat();
                for (int l = 0; l < (v > 1.647 ? 6 : 3); ++l)
                    ar.ReadLong();
                ar.ReadStringObject();
            }
        }
        if (v > 1.631) {
            const bool isExternal = ar.ReadShort() != 0;
            // The area id is in the file even for elements that are not external, so it is read
            // before the flag is tested.
            const int32_t areaId = ar.ReadLong();
            if (system && isExternal) {
                SimObjBase* a = linkFlag ? system->FindItemByLinkId(areaId) : system->FindItem(areaId);
                e->external = true;
                e->area = a && a->IsKindOf(kTypeProcessArea) ? static_cast<ProcessArea*>(a) : nullptr;
                if (e->area)
                    e->area->AddElement(e);
            }
        }
        if (v > 1.633) {
            if (v < 1.665)
                ar.ReadShort();
            e->fieldAfterTexts = ar.ReadLong();
        }
        if (v > 1.635)
            e->fieldAfterKind = ar.ReadLong();
        if (v > 1.699) {
            e->format.Load(ar, version);
        } else {
            e->format.options = (e->format.options & ~0x7) | (old[8] ? 0x1 : 0);
        }
        e->displayKind = -1; // so that the stored kind always takes effect
        // Has to follow the properties, because a new trend is created with their capacity and
        // interval, and also the binding, because it is created for that owner and variable.
        e->SetDisplayKind(kind, system);
        if (e->displayKind == -1)
            e->displayKind = kind;
        auto setBit = [e](int32_t bit, bool on) { e->format.options = on ? (e->format.options | bit) : (e->format.options & ~bit); };
        // The old switches are applied after the options have been read or preset, since reading
        // the options would overwrite them.
        if (v < 1.703) {
            setBit(0x8, old[5]);
            setBit(0x10, old[6]);
            if (old[7])
                e->handlers.FindOrCreate(ProcedureKind::LeftClick2D, system);
            setBit(0x40, old[9]);
            setBit(0x80, old[10]);
            setBit(0x200, true);
            setBit(0x100, false);
        }
        if (v < 1.705) {
            // The two tables are read in pairs: old[4] stands at place 3 of the second and so sets
            // 0x8000, and old[11] at place 4 sets 0x400000.
            const int32_t bits[8] = {0x20000, 0x40000, 0x4000, 0x8000, 0x400000, 0x80000, 0x100000, 0x200000};
            const int flagsOf[8] = {1, 2, 3, 4, 11, 12, 13, 14};
            for (int b = 0; b < 8; ++b)
                setBit(bits[b], old[flagsOf[b]]);
        }
        // 25-26: the scene item and the next member
        if (v > 1.787 && ar.ReadShort() == 1) {
            if (ItemShapeServices* shapeServices = GetItemShapeServices())
                e->item3D = shapeServices->ReadItemShape(ar, version, e->owner);
            if (e->item3D)
                e->item3D->LinkElement(e);
        }
        // Every member takes its own bytes of the file, so a chain is as long as the file says.
        if (v > 1.663 && ar.ReadShort() == 1 && ar.Good())
            e = e->AddMember(nullptr);
        else
            e = nullptr;
    }
    // 26-28, innermost first: trend groups, old external positions, ids
    for (size_t i = chain.size(); i-- > 0;) {
        NODrawingData* e = chain[i];
        // The head comes last in this loop, so all its members exist by the time it passes its
        // settings on. The calls for the members return at once.
        e->SyncTrendGroup();
        // SetRect ran before the external flag was read and so took the drawing's corner off. In
        // these files the position needs it back.
        if (e->drawing && e->external && v < 1.693) {
            e->x = WrapAdd(e->x, e->drawing->left);
            e->y = WrapAdd(e->y, e->drawing->top);
        }
        // The stored id replaces the one the constructor gave. Files without ids get a new number
        // from the drawing, or -1 if there is none.
        if (v > 2.025)
            e->id = ar.ReadLong();
        else
            e->id = e->drawing ? ++e->drawing->lastElementId : -1;
    }
}

// Leaves out the display kind, because CopyFrom may have to create a trend for it through
// SetDisplayKind. Identity is left out too: variable, owner, id, area, handlers and chain are for
// the caller to set.
void NODrawingData::CopyFieldsFrom(const NODrawingData& source) {
    x = source.x;
    y = source.y;
    format.options = source.format.options;
    format.state = source.format.state;
    format.CopyColours(source.format);
    format.pictures = source.format.pictures;
    format.texts = source.format.texts;
    format.furtherText1 = source.format.furtherText1;
    format.furtherText2 = source.format.furtherText2;
    fieldAfterKind = source.fieldAfterKind;
    field0to50 = source.field0to50;
    label = source.label;
    picture = source.picture;
    fieldAfterTexts = source.fieldAfterTexts;
    secondFieldAfterTexts = source.secondFieldAfterTexts;
    usePicture = source.usePicture;
    formatText = source.formatText;
    fontName = source.fontName;
    highLimit = source.highLimit;
    lowLimit = source.lowLimit;
    fieldAfterLimits = source.fieldAfterLimits;
    furtherFloat = source.furtherFloat;
    width = source.width;
    height = source.height;
    byteAfterSize = source.byteAfterSize;
    furtherText3 = source.furtherText3;
    furtherRecord = source.furtherRecord;
    orderNumber = source.orderNumber;
    clickValue = source.clickValue;
    targetAreaId = source.targetAreaId;
    targetZone = source.targetZone;
    mailAddress = source.mailAddress;
    mailSubject = source.mailSubject;
    hotKeyCode = source.hotKeyCode;
    hotKeyModifiers = source.hotKeyModifiers;
}

void NODrawingData::CopyFrom(NumObj* value, NumObjList* list, const NODrawingData* source, bool takeRect,
                             int elementOption, int shapeMode) {
    variable = value;
    if (value)
        value->SetInUse(true);
    // The copy belongs to the drawing it was made on, not to the source's. Only without an owner
    // does the given list decide the scope.
    owner = drawing ? drawing->owner : nullptr;
    if (owner)
        TakeScope();
    else
        scope = list && value && list->Contains(value) ? list->GetScope() : 5;
    // Without a source the element becomes a plain 50 by 50 one at the corner, as text for a
    // string and kind 0 for the rest.
    if (!source) {
        displayKind = value && value->Kind() == KindString ? 6 : 0;
        x = y = 0;
        width = height = 50;
        return;
    }
    CopyFieldsFrom(*source);
    SimulationObjectSystem* system = System();
    ItemShapeServices* shapeServices = GetItemShapeServices();
    // Other shape modes copy no scene item. Each copied item is linked to its new element, so the
    // source's item keeps its own link.
    if ((shapeMode == 1 || shapeMode == 2) && source->item3D && shapeServices) {
        item3D = shapeServices->CopyShape(*source->item3D, owner, shapeMode == 2);
        if (item3D)
            item3D->LinkElement(this);
    }
    // Kind 5 is first set as 0 so that SetDisplayKind sees a change and creates a trend for this
    // copy. Copying the 5 directly would leave it without one.
    displayKind = source->displayKind == 5 ? 0 : source->displayKind;
    if (source->displayKind == 5)
        SetDisplayKind(5, system);
    // This flag decides about handlers: when set, the copy refers to the source and GetHandler
    // looks there; otherwise it gets a list of its own.
    if (takeRect) {
        linked = const_cast<NODrawingData*>(source);
        handlers.unregistered = true;
    } else {
        linked = nullptr;
        handlers.CopyFrom(source->handlers, owner ? system : nullptr, nullptr);
    }
    // The copy takes over the source's id in place of its own new number, so the two can be
    // matched by id.
    id = source->id;
    external = source->external;
    area = source->area;
    head = nullptr;
    if (elementOption != 1 || !list)
        return;
    // A source that is itself a linked copy may have no members, so they are taken from the
    // element it refers to.
    const NODrawingData* from = source->linked ? source->linked : source;
    for (const NODrawingData* m = from->next.get(); m; m = m->next.get()) {
        // A member is copied only if it has the source's owner and the given list knows a variable
        // of the same name. The copy then shows that list's variable, not the original one.
        if (m->owner != source->owner || !m->variable)
            continue;
        NumObj* memberValue = list->Find(m->variable->GetName());
        if (!memberValue)
            continue;
        NODrawingData* copy = AddMember(nullptr);
        copy->BindVariable(memberValue, 0, 0);
        copy->SetDisplayKind(displayKind, system);
        copy->CopyFieldsFrom(*m);
        copy->displayKind = m->displayKind;
        if ((shapeMode == 1 || shapeMode == 2) && m->item3D && shapeServices) {
            copy->item3D = shapeServices->CopyShape(*m->item3D, owner, shapeMode == 2);
            if (copy->item3D)
                copy->item3D->LinkElement(copy);
        }
        copy->id = m->id;
        // The head's corners on the drawing: SetRect takes them so and makes
        // them relative again, which puts the member on the head.
        int32_t left = x, top = y;
        // With the head at x 10 and the drawing's left at 100, left becomes 110, and SetRect turns
        // it back into 10. An external member skips this because SetRect does not subtract for it.
        if (!copy->external && copy->drawing) {
            left = WrapAdd(left, copy->drawing->left);
            top = WrapAdd(top, copy->drawing->top);
        }
        copy->SetRect(left, top, WrapAdd(left, width), WrapAdd(top, height));
    }
    MakeWindow();
}

} // namespace tarvik
