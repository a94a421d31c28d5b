/*
 * Holds an ordered list of named values and finds them by name, by "name[index]" or by
 * "object.member". Values enter through Append, either bound to storage owned elsewhere or created
 * with storage of their own, and the copy, merge and cast routines all build on those same add
 * functions. Short lists are searched in order; longer ones use a hash index with a filter in
 * front, rebuilt on demand when marked dirty or when a value has been renamed. Save and Load move
 * the list through an archive and must agree on the order of the fields.
 */
#include "language/values/numobj_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <limits>

#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "language/units/unit_converter.h"
#include "language/values/location_values.h"
#include "language/values/object_values.h"
#include "language/values/queue_values.h"
#include "language/values/scalar_values.h"

namespace tarvik {

namespace {

// One switch for the whole process; Load reads it once at its start, after the old-format branch.
bool convertStringsToResources = false;

// Written by Save as the second field. Load branches on the stored number at 1.5, 2.107 and 2.123,
// so a new version has to stay above these limits to be read by the current rules.
constexpr float ListFormatVersion = 2.296f;
// Lists inside vectors inside lists: a file can nest them without end.
constexpr int MaxLoadDepth = 32;
// Counts the Load calls now running, across all lists, so that a list read from within another
// list's record counts as one level deeper.
int loadDepth = 0;

// Takes the level back on every way out of Load, including early returns and exceptions.
struct DepthGuard {
    DepthGuard() { ++loadDepth; }
    ~DepthGuard() { --loadDepth; }
};

// "%d" at the front of a text: optional blanks and sign, then digits.
bool ReadDecimal(std::string_view text, int& out)
{
    // Text after the digits is ignored: " 12x" gives 12. Returns false and leaves out untouched
    // when there is no digit or the magnitude passes 2147483647.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so the 64-bit value can't overflow however long the text is.
        // The sign is applied later, which is why "-2147483648" is refused as well.
        if (value > std::numeric_limits<int32_t>::max())
            return false;
    }
    if (digits == 0)
        return false;
    out = static_cast<int>(negative ? -value : value);
    return true;
}

// The object record behind a value, or null when the value is null or of another kind. The kind
// test is what makes the cast of the untyped storage pointer valid, so callers needn't check the
// kind first.
const ObjectRef* RecordOf(const NumObj* value)
{
    return value && value->Kind() == KindObject ? static_cast<const ObjectRef*>(value->Storage()) : nullptr;
}

// A standalone value of a stored kind, as a list creates it for a record it
// reads (no unit, attribute 0); null for kinds without a value class.
std::unique_ptr<NumObj> MakeStoredKind(int32_t kind, const std::string& name)
{
    switch (kind) {
    case KindFloat: return std::make_unique<NumObjLocalFloat>(name);
    case KindDouble: return std::make_unique<NumObjLocalDouble>(name);
    case KindShort: return std::make_unique<NumObjLocalShort>(name);
    case KindLong: return std::make_unique<NumObjLocalLong>(name);
    case KindInt: return std::make_unique<NumObjLocalInt>(name);
    // Starts with no elements; the element kind given here is only a starting point for the record
    // that is read next.
    case KindVector: return std::make_unique<NumObjVectorNOL>(name, nullptr, KindFloat, 0);
    case KindObject: return std::make_unique<NumObjObject>(name);
    case KindLocalString: return std::make_unique<NumObjLocalString>(name);
    case KindString: return std::make_unique<NumObjLocalTrueString>(name);
    case KindQueue: return std::make_unique<NumObjQueueNO>(name, nullptr, KindFloat);
    case KindQueueFloat: return std::make_unique<NumObjQueueFloat>(name);
    case KindQueueLong: return std::make_unique<NumObjQueueLong>(name);
    case KindQueueString: return std::make_unique<NumObjQueueString>(name);
    case KindLocation3D: return std::make_unique<NumObjLocation3D>(name);
    case KindQueueLocation3D: return std::make_unique<NumObjQueueLocation3D>(name);
    case KindResource: return std::make_unique<NumObjResource>(name);
    case KindQueueResource: return std::make_unique<NumObjQueueResource>(name);
    default: return nullptr;
    }
}

// How the copy routines treat the kinds without a rule of their own.
enum class CopyRule { AddCopy, Assign, Merge };

} // namespace

void SetConvertStringsToResources(bool on)
{
    convertStringsToResources = on;
}

bool ConvertStringsToResources()
{
    return convertStringsToResources;
}

// Goes through Clear so that values are destroyed from last to first, an order the vector's own
// destructor doesn't promise.
NumObjList::~NumObjList()
{
    Clear();
}

// ------------------------------------------------------------------ look-up

std::size_t NumObjList::NameHash(std::string_view name, bool& hasBracket, bool& hasDot)
{
    // Eight bytes at a time, each word mixed in by a multiply; a '[' shows as
    // a zero byte of the word xor '[' in every byte, a '.' alike.
    constexpr uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    constexpr uint64_t Brackets = Ones * '[', Dots = Ones * '.';
    constexpr uint64_t Mix = 0x9E3779B97F4A7C15u;
    // The length seeds the hash, so names that differ only in trailing zero bytes start from
    // different states. An empty name skips both loops and hashes to 0.
    uint64_t h = name.size() * Mix;
    uint64_t seen = 0, dots = 0;
    const char* p = name.data();
    std::size_t left = name.size();
    auto take = [&](uint64_t word) {
        const uint64_t v = word ^ Brackets, d = word ^ Dots;
        // A byte equal to '[' is 0 after the xor; subtracting 1 gives 0xFF, and with ~v also 0xFF
        // the high bit survives as 0x80. The ~v part drops bytes whose high bit was already set.
        // Borrows can mark a byte above a real match, but never without one, so only "zero or not"
        // may be read from the result.
        seen |= (v - Ones) & ~v & Highs;
        dots |= (d - Ones) & ~d & Highs;
        h = (h ^ word) * Mix;
        h ^= h >> 29;
    };
    for (; left >= 8; p += 8, left -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        take(word);
    }
    if (left > 0) {
        // The last bytes in the low end of a word, zeros above (the zero
        // bytes of the padding are no '['). A longer name reads the word
        // that ends with it, so that no byte is assembled through memory.
        uint64_t word = 0;
        // For an 11-byte name, 8 bytes are already taken and left is 3. The word read here starts
        // at byte 3 and ends with byte 10; shifting it right by 40 bits leaves bytes 8 to 10 in
        // the low end, as little-endian order puts them there. With fewer than 8 bytes in all such
        // a read would start before the name, hence the byte loop in the other branch.
        if (name.size() >= 8) {
            std::memcpy(&word, p + left - 8, 8);
            word >>= 8 * (8 - left);
        } else {
            for (std::size_t i = left; i-- > 0;)
                word = (word << 8) | static_cast<unsigned char>(p[i]);
        }
        // inName covers just the bytes that belong to the name: left = 3 gives 0xFFFFFF. left is 1
        // to 7 here, so the shift stays below 64.
        const uint64_t v = word ^ Brackets, d = word ^ Dots, inName = (uint64_t{1} << (8 * left)) - 1;
        seen |= (v - Ones) & ~v & Highs & inName;
        dots |= (d - Ones) & ~d & Highs & inName;
        h = (h ^ word) * Mix;
        h ^= h >> 29;
    }
    hasBracket = seen != 0;
    hasDot = dots != 0;
    // A final avalanche, so that the low bits (the slot) and the high bits
    // (the tag) both depend on every byte.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}

// Builds the index anew from values, in list order, so that of several values with one name the
// first is the one indexed. Marked const because look-ups call it; it changes only the cached
// index, not the values.
void NumObjList::RebuildIndex() const
{
    // The size is a power of two, so that a mask can pick the slot, and at least twice the number
    // of values. 20 values need 40, so the size goes 16, 32, 64. This also keeps IndexInsert from
    // asking for another rebuild while the loop below runs.
    std::size_t size = 16;
    while (size < values.size() * 2)
        size *= 2;
    if (!index)
        index = std::make_unique<NameIndex>();
    index->slots.assign(size, IndexSlot{});
    // One 64-bit word for every 8 slots, which is 8 filter bits per slot.
    index->filter.assign(size / 8, 0);
    index->indexed = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        IndexInsert(NameHash(values[i]->GetName()), static_cast<int>(i));
    // Remembers the rename counter for which these hashes hold. The counter is shared by all
    // values, so a rename in any list makes this index stale.
    index->epoch = NumObj::NameEpoch();
    indexDirty = false;
}

void NumObjList::IndexInsert(std::size_t hash, int at) const
{
    // At most half of the slots are filled, so every probe ends at a free slot. With 64 slots the
    // 32nd name still goes in (64 > 64 is false); the 33rd causes a rebuild at twice the size.
    if ((index->indexed + 1) * 2 > index->slots.size()) {
        RebuildIndex(); // values already holds the new one
        return;
    }
    const std::string& name = values[static_cast<std::size_t>(at)]->GetName();
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    const std::size_t mask = index->slots.size() - 1;
    const std::size_t bit = FilterBit(hash);
    // The bit is set before probing and is never cleared singly; removal marks the whole index
    // dirty instead.
    index->filter[bit / 64] |= uint64_t{1} << (bit % 64);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        IndexSlot& s = index->slots[slot];
        // A negative position marks a free slot.
        if (s.at < 0) {
            s = {tag, at};
            ++index->indexed;
            return;
        }
        // The tag is the upper half of the hash while the slot comes from the lower bits, so
        // unequal names in neighbouring slots are mostly told apart without comparing text.
        if (s.tag == tag && values[static_cast<std::size_t>(s.at)]->GetName() == name)
            return; // the first of a name stays
    }
}

int NumObjList::IndexOf(std::string_view name, std::size_t hash) const
{
    // Short lists are scanned directly and need no index at all. Both ways return the first value
    // of a name, so crossing the threshold doesn't change the answer.
    if (values.size() <= IndexThreshold) {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i]->GetName() == name)
                return static_cast<int>(i);
        return -1;
    }
    // The index is brought up to date only here, so a run of removals or replacements costs one
    // rebuild at the next look-up.
    if (indexDirty || !index || index->epoch != NumObj::NameEpoch())
        RebuildIndex();
    // A clear filter bit proves that the name is absent; a set bit proves nothing, and the slots
    // decide.
    if (!MayHold(hash))
        return -1;
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    const std::size_t mask = index->slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const IndexSlot& s = index->slots[slot];
        if (s.at < 0)
            return -1;
        if (s.tag == tag && values[static_cast<std::size_t>(s.at)]->GetName() == name)
            return s.at;
    }
}

// The full name is tried first, so a value literally named "v[2]" is found before element 2 of
// "v". The result may therefore be an element or a member of an object, not a value this list
// holds itself; code that wants to replace or remove it has to check that.
NumObj* NumObjList::Find(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    if (NumObj* value = FindExact(name))
        return value;
    if (auto bracket = name.find('['); bracket != std::string::npos) {
        NumObj* base = FindExact(name.substr(0, bracket));
        auto close = name.find(']', bracket + 1);
        int number = 0;
        // "v[2]" splits into the base "v" and the text "2". A missing base, a missing ']' or text
        // without a number gives null, as does an index outside 0 to count - 1.
        if (!base || close == std::string::npos ||
            !ReadDecimal(std::string_view(name).substr(bracket + 1, close - bracket - 1), number))
            return nullptr;
        if (number < 0 || number >= base->GetElementCount())
            return nullptr;
        return base->GetElement(number);
    }
    if (auto dot = name.find('.'); dot != std::string::npos) {
        // Splits at the first dot and leaves the rest to the members: for "a.b.c" this finds "a"
        // here, then its member list looks up "b.c" and splits again.
        const ObjectRef* record = RecordOf(Find(name.substr(0, dot)));
        if (!record || !record->GetMembers())
            return nullptr;
        return record->GetMembers()->Find(name.substr(dot + 1));
    }
    return nullptr;
}

void NumObjList::Remove(const std::string& name)
{
    int i = IndexOf(name);
    if (i < 0)
        return;
    // Held in a local until the function returns, so the value is destroyed only after the list is
    // consistent again. It also lets callers pass the value's own name by reference, as
    // MergeDeclarations does.
    std::unique_ptr<NumObj> removed = std::move(values[static_cast<std::size_t>(i)]);
    values.erase(values.begin() + i);
    indexDirty = true;
    ++changes;
}

// Destroys the values one by one from the back. The index is marked dirty beforehand, so a look-up
// made during a value's destruction can't use old positions, and again afterwards, because such a
// look-up would have rebuilt the index and cleared the mark.
void NumObjList::Clear()
{
    ++changes;
    indexDirty = true;
    while (!values.empty())
        values.pop_back();
    index.reset();
    indexDirty = true;
}

// Compares addresses, not names or contents. Looks into structured values one level deep: an
// element of a held vector is found, an element of that element is not.
bool NumObjList::Contains(const NumObj* value) const
{
    if (!value)
        return false;
    for (auto& held : values) {
        if (held.get() == value)
            return true;
        if (held->IsStructured()) {
            int count = held->GetElementCount();
            for (cursor = 0; cursor < count; ++cursor)
                if (held->GetElement(cursor) == value)
                    return true;
        }
    }
    return false;
}

std::string NumObjList::GetScopeName() const
{
    static const char* const names[] = {"local", "dynamic", "static", "global dynamic", "global static", "unknown"};
    // The range test keeps any other scope number from reading outside the six names.
    return scope >= 0 && scope <= 5 ? names[scope] : "*** error ***";
}

void NumObjList::SetReferencedAll(bool value)
{
    for (auto& held : values)
        held->SetReferenced(value);
}

void NumObjList::ClearInfinite()
{
    for (auto& held : values)
        held->ClearInfinite();
}

// Takes ownership and returns the plain pointer, or null for a null value. The pointer stays good
// as the list grows, since the vector moves only the owning pointers. Names aren't checked here: a
// second value with a held name is kept, but look-ups go on finding the first.
NumObj* NumObjList::Append(std::unique_ptr<NumObj> value)
{
    if (!value)
        return nullptr;
    values.push_back(std::move(value));
    // Adds to a current index in place instead of rebuilding it, which keeps long runs of appends
    // cheap. If a rename has made the index stale, an insert would be wasted, so it is only marked
    // dirty.
    if (!indexDirty && index && !index->slots.empty() && index->epoch == NumObj::NameEpoch())
        IndexInsert(NameHash(values.back()->GetName()), static_cast<int>(values.size() - 1));
    else
        indexDirty = true;
    return values.back().get();
}

// Hands the old value back, so the caller decides how long it lives; ignoring the result destroys
// it at once. The position must be valid. The new value may have another name, hence the dirty
// mark.
std::unique_ptr<NumObj> NumObjList::Replace(int at, std::unique_ptr<NumObj> value)
{
    std::unique_ptr<NumObj> old = std::move(values[static_cast<std::size_t>(at)]);
    values[static_cast<std::size_t>(at)] = std::move(value);
    indexDirty = true;
    return old;
}

// ------------------------------------------------------------------ binding

namespace {
// The list owns the value made here but not the storage, which has to outlive it. Unlike the
// creating functions below, which return a held value or null, binding throws code 8 when the name
// is taken: a held value would point to other storage than the caller's.
template <class T>
NumObj* BindStorage(NumObjList& list, const std::string& name, const char* what, T* storage, const Unit* unit,
                    int32_t attribute)
{
    if (list.FindExact(name))
        throw ExceptionCode(8, -1, std::string("NumObjList::Add(.,") + what + ",.)");
    return list.Append(std::make_unique<NumObj>(name, storage, unit, attribute));
}
} // namespace

NumObj* NumObjList::Add(const std::string& name, float* storage, const Unit* unit, int32_t attribute)
{
    return BindStorage(*this, name, "float", storage, unit, attribute);
}

NumObj* NumObjList::Add(const std::string& name, int16_t* storage, const Unit* unit, int32_t attribute)
{
    return BindStorage(*this, name, "short", storage, unit, attribute);
}

NumObj* NumObjList::Add(const std::string& name, int32_t* storage, const Unit* unit, int32_t attribute)
{
    // The constructor's default kind applies, so bound 32-bit integers are always KindLong, never
    // KindInt.
    return BindStorage(*this, name, "long", storage, unit, attribute);
}

NumObj* NumObjList::Add(const std::string& name, std::string* storage, int32_t attribute)
{
    if (FindExact(name))
        throw ExceptionCode(8, -1, "NumObjList::Add(.,string,.)");
    return Append(std::make_unique<NumObj>(name, storage, attribute));
}

NumObj* NumObjList::Add(const std::string& name, VariableReference* storage)
{
    if (FindExact(name))
        throw ExceptionCode(8, -1, "NumObjList::Add(.,VariableReference,.)");
    return Append(std::make_unique<NumObj>(name, storage, 0));
}

NumObj* NumObjList::AddBound(const std::string& name, float* storage, int32_t attribute)
{
    // The unit comes from the converter's default for this name, so the name decides how the
    // number is read.
    return Add(name, storage, GetUnitConverter().GetDefaultUnit(name), attribute);
}

NumObj* NumObjList::AddBound(const std::string& name, int16_t* storage, int32_t attribute)
{
    return Add(name, storage, GetUnitConverter().GetDefaultUnit(name), attribute);
}

NumObj* NumObjList::AddBound(const std::string& name, int32_t* storage, int32_t attribute)
{
    return Add(name, storage, GetUnitConverter().GetDefaultUnit(name), attribute);
}

// ------------------------------------------------------------------ creating

template <class T, class... Args>
NumObj* NumObjList::AddOwned(const std::string& name, int32_t fitKind, Args&&... args)
{
    // The rule for the creating functions: a held value of the fitting kind is returned as it is,
    // with the given unit, attribute and other arguments ignored; a held value of another kind
    // gives null. Callers must therefore test the result before using it.
    if (NumObj* present = FindExact(name))
        return present->Kind() == fitKind ? present : nullptr;
    return Append(std::make_unique<T>(name, std::forward<Args>(args)...));
}

NumObj* NumObjList::AddLocalFloat(const std::string& name, const Unit* unit, int32_t attribute)
{
    return AddOwned<NumObjLocalFloat>(name, KindFloat, unit, attribute);
}

NumObj* NumObjList::AddLocalDouble(const std::string& name, const Unit* unit, int32_t attribute)
{
    return AddOwned<NumObjLocalDouble>(name, KindDouble, unit, attribute);
}

NumObj* NumObjList::AddLocalShort(const std::string& name, const Unit* unit, int32_t attribute)
{
    return AddOwned<NumObjLocalShort>(name, KindShort, unit, attribute);
}

NumObj* NumObjList::AddLocalLong(const std::string& name, const Unit* unit, int32_t attribute)
{
    return AddOwned<NumObjLocalLong>(name, KindLong, unit, attribute);
}

NumObj* NumObjList::AddLocalInt(const std::string& name, const Unit* unit, int32_t attribute)
{
    return AddOwned<NumObjLocalInt>(name, KindInt, unit, attribute);
}

NumObj* NumObjList::AddLocalString(const std::string& name, int32_t attribute)
{
    // Kind 11, whose text stays empty; AddString below makes the kind 12 that can be written.
    return AddOwned<NumObjLocalString>(name, KindLocalString, attribute);
}

NumObj* NumObjList::AddString(const std::string& name, int32_t attribute)
{
    return AddOwned<NumObjLocalTrueString>(name, KindString, attribute);
}

NumObj* NumObjList::AddVector(const std::string& name, const Unit* unit, int32_t elementKind, int count,
                              int32_t attribute)
{
    return AddOwned<NumObjVectorNOL>(name, KindVector, unit, elementKind, count, attribute);
}

NumObj* NumObjList::AddObject(const std::string& name, const ObjectRef& record)
{
    if (NumObj* present = FindExact(name)) {
        const ObjectRef* held = RecordOf(present);
        // Two objects fit only if both have a record and the definition names agree. The held
        // value is returned with its own record; the one passed in isn't put in its place.
        bool fits = held && *held && record && held->Get()->definitionName == record.Get()->definitionName;
        return fits ? present : nullptr;
    }
    return Append(std::make_unique<NumObjObject>(name, record));
}

NumObj* NumObjList::AddObject(const std::string& name)
{
    return AddOwned<NumObjObject>(name, KindObject);
}

NumObj* NumObjList::AddLocation3D(const std::string& name)
{
    return AddOwned<NumObjLocation3D>(name, KindLocation3D);
}

NumObj* NumObjList::AddResource(const std::string& name)
{
    return AddOwned<NumObjResource>(name, KindResource);
}

NumObj* NumObjList::AddQueue(const std::string& name, const Unit* unit, int32_t elementKind)
{
    return AddOwned<NumObjQueueNO>(name, KindQueue, unit, elementKind);
}

NumObj* NumObjList::AddQueueFloat(const std::string& name, const Unit* unit)
{
    return AddOwned<NumObjQueueFloat>(name, KindQueueFloat, unit);
}

NumObj* NumObjList::AddQueueLong(const std::string& name, const Unit* unit)
{
    return AddOwned<NumObjQueueLong>(name, KindQueueLong, unit);
}

NumObj* NumObjList::AddQueueString(const std::string& name)
{
    return AddOwned<NumObjQueueString>(name, KindQueueString);
}

NumObj* NumObjList::AddQueueLocation3D(const std::string& name)
{
    return AddOwned<NumObjQueueLocation3D>(name, KindQueueLocation3D);
}

NumObj* NumObjList::AddQueueResource(const std::string& name)
{
    return AddOwned<NumObjQueueResource>(name, KindQueueResource);
}

// ------------------------------------------------------------------ copying

namespace {

// Creates in `list` a value like v (name, unit, attribute) and copies its
// content when withValue is set. Kind-11 strings stay kind-11 strings in every
// routine; the unused kinds 7 to 9 become floats (ints when merging).
NumObj* CopyValue(NumObjList& list, const NumObj* v, bool withValue, CopyRule rule)
{
    // If the list already has the name with the same kind, the add functions return that value and
    // its content is overwritten. A name held with another kind makes them return null, and so
    // does this function.
    const std::string& name = v->GetName();
    const Unit* unit = v->GetUnit();
    int32_t attribute = v->GetAttribute();
    int32_t kind = v->Kind();
    // The only place where the rule matters: AddCopy and Assign behave alike, and only Merge picks
    // the other replacement kind.
    if (kind >= 7 && kind <= 9)
        kind = rule == CopyRule::Merge ? KindInt : KindFloat;
    NumObj* created = nullptr;
    switch (kind) {
    case KindFloat:
        if ((created = list.AddLocalFloat(name, unit, attribute)) && withValue)
            created->SetFloat(v->GetFloat());
        break;
    case KindDouble:
        if ((created = list.AddLocalDouble(name, unit, attribute)) && withValue)
            created->SetDouble(v->GetDouble());
        break;
    case KindShort:
        if ((created = list.AddLocalShort(name, unit, attribute)) && withValue)
            created->SetShort(v->GetShort());
        break;
    case KindLong:
        if ((created = list.AddLocalLong(name, unit, attribute)) && withValue)
            created->SetLong(v->GetLong());
        break;
    case KindInt:
        if ((created = list.AddLocalInt(name, unit, attribute)) && withValue)
            created->SetInt(v->GetInt());
        break;
    case KindVector:
        // The vector is made with the source's element kind and count before Assign fills it. Its
        // attribute is set to 0, not taken from the source.
        if ((created = list.AddVector(name, unit, v->GetKind(true), v->GetElementCount(), 0)) && withValue)
            created->Assign(const_cast<NumObj*>(v));
        break;
    case KindObject:
        if (withValue)
            created = list.AddObject(name, *RecordOf(v));
        else
            created = list.AddObject(name);
        break;
    case KindLocalString:
        created = list.AddLocalString(name, attribute);
        break;
    case KindString:
        if ((created = list.AddString(name, attribute)) && withValue)
            created->SetString(v->GetString());
        break;
    case KindQueue: created = list.AddQueue(name, unit, v->GetKind(true)); break;
    case KindQueueFloat: created = list.AddQueueFloat(name, unit); break;
    case KindQueueLong: created = list.AddQueueLong(name, unit); break;
    case KindQueueString: created = list.AddQueueString(name); break;
    case KindQueueLocation3D: created = list.AddQueueLocation3D(name); break;
    case KindQueueResource: created = list.AddQueueResource(name); break;
    case KindLocation3D:
        if ((created = list.AddLocation3D(name)) && withValue)
            created->SetLocation3D(*static_cast<const Location3D*>(v->Storage()));
        break;
    case KindResource:
        if ((created = list.AddResource(name)) && withValue)
            created->SetResource(*static_cast<const MaterialId*>(v->Storage()));
        break;
    default: return nullptr; // 3D variables and unknown kinds are not copied
    }
    // Covers the queues, kinds 13 to 16, 18 and 20. Kinds 17 and 19 lie inside the range but are
    // single values, already copied in the switch.
    if (created && withValue && kind >= KindQueue && kind <= KindQueueResource && kind != KindLocation3D &&
        kind != KindResource)
        created->Assign(const_cast<NumObj*>(v));
    return created;
}

} // namespace

NumObj* NumObjList::AddCopyOf(const NumObj* value, bool withValue)
{
    return value ? CopyValue(*this, value, withValue, CopyRule::AddCopy) : nullptr;
}

void NumObjList::CopyFrom(const NumObjList* other)
{
    // Without this test, copying a list onto itself would clear the source before reading it.
    if (other == this)
        return;
    Clear();
    if (!other)
        return;
    values.reserve(other->values.size());
    for (auto& value : other->values)
        CopyValue(*this, value.get(), true, CopyRule::AddCopy);
}

void NumObjList::AddMissingFrom(const NumObjList* other)
{
    if (!other || other == this)
        return;
    for (auto& value : other->values)
        if (!FindExact(value->GetName()))
            CopyValue(*this, value.get(), false, CopyRule::AddCopy);
}

void NumObjList::AssignFrom(const NumObjList* other)
{
    if (other == this)
        return;
    Clear();
    if (other)
        for (auto& value : other->values)
            CopyValue(*this, value.get(), true, CopyRule::Assign);
}

// Makes this list hold the names and kinds of the other. A value whose name and kind already match
// keeps its content, one of another kind is replaced, and one the other list lacks is dropped.
// Returns whether anything was changed.
bool NumObjList::MergeDeclarations(const NumObjList* other)
{
    if (!other || other == this)
        return false;
    bool changed = false;
    for (auto& declaration : other->values) {
        NumObj* present = FindExact(declaration->GetName());
        if (present && present->Kind() == declaration->Kind())
            continue;
        bool remembered = false;
        float number = 0;
        const Unit* rememberedUnit = nullptr;
        if (present) {
            // The number and unit are read now because Remove destroys present. Only floats and
            // longs are carried over.
            if (present->Kind() == KindFloat || present->Kind() == KindLong) {
                remembered = true;
                number = present->GetFloat();
                rememberedUnit = present->GetUnit();
            }
            // The old value has to go first; otherwise the add function would meet the name with
            // another kind and return null.
            Remove(present->GetName());
            changed = true;
        }
        if (NumObj* created = CopyValue(*this, declaration.get(), true, CopyRule::Merge)) {
            changed = true;
            if (remembered) {
                // SetFloat converts to the new kind: a float 2.5 that becomes a double stays 2.5,
                // and as a long it is cut to 2. On a kind without a number, such as text, it does
                // nothing.
                created->SetFloat(number);
                created->SetUnit(rememberedUnit);
            }
        }
    }
    // Runs from the back, so erasing an entry doesn't shift those still to be visited.
    for (std::size_t i = values.size(); i-- > 0;) {
        if (!other->FindExact(values[i]->GetName())) {
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
            indexDirty = true;
            ++changes;
            changed = true;
        }
    }
    return changed;
}

// Matches each value here with one of the same name in target. Mode 0 only marks the matches, mode
// 1 also creates missing ones and redirects this list's values to them, and another mode creates
// without redirecting. The result is null, except that without a target the first value of this
// list is returned.
NumObj* NumObjList::CastToOtherNOL(NumObjList* target, int mode)
{
    if (!target)
        return values.empty() ? nullptr : values.front().get();
    // Shows in the general error message how far the current value got: 1 look-up, 3 creation, 99
    // redirection.
    int stage = 1;
    try {
        for (auto& held : values) {
            NumObj* v = held.get();
            stage = 1;
            NumObj* g = target->Find(v->GetName());
            if (!g) {
                stage = 3;
                if (mode == 0)
                    continue;
                const std::string& name = v->GetName();
                switch (v->Kind()) {
                case KindFloat: g = target->AddLocalFloat(name, v->GetUnit(), v->GetAttribute()); break;
                case KindDouble: g = target->AddLocalDouble(name, v->GetUnit(), v->GetAttribute()); break;
                case KindShort: g = target->AddLocalShort(name, v->GetUnit(), v->GetAttribute()); break;
                case KindLong: g = target->AddLocalLong(name, v->GetUnit(), v->GetAttribute()); break;
                case KindInt: g = target->AddLocalInt(name, v->GetUnit(), v->GetAttribute()); break;
                case KindVector:
                    g = target->AddVector(name, v->GetUnit(), v->GetKind(true), v->GetElementCount(), 0);
                    break;
                case KindObject: g = target->AddObject(name, *RecordOf(v)); break;
                // Both text kinds become writable kind-12 text here, while CopyValue keeps kind 11
                // as it is.
                case KindLocalString:
                case KindString:
                    if ((g = target->AddString(name, v->GetAttribute())))
                        g->SetString(v->GetString());
                    break;
                case KindQueue: g = target->AddQueue(name, v->GetUnit(), v->GetKind(true)); break;
                case KindQueueFloat: g = target->AddQueueFloat(name, v->GetUnit()); break;
                case KindQueueLong: g = target->AddQueueLong(name, v->GetUnit()); break;
                case KindQueueString: g = target->AddQueueString(name); break;
                case KindQueueLocation3D: g = target->AddQueueLocation3D(name); break;
                case KindQueueResource: g = target->AddQueueResource(name); break;
                case KindLocation3D:
                    if ((g = target->AddLocation3D(name)))
                        g->SetLocation3D(v->AsLocation3D());
                    break;
                case KindResource:
                    if ((g = target->AddResource(name)))
                        g->SetResource(v->AsResource());
                    break;
                case Kind3D: continue;
                default: throw ExceptionCode(8, -1, "NumObjList::CastToOtherNOL(...)");
                }
                if (!g)
                    continue; // the name is held by a value of another kind
                g->AssignValue(v);
                // Counted here because Append doesn't raise the counter itself.
                ++target->changes;
            }
            if (mode == 1) {
                stage = 99;
                // From here on v works on g's storage and takes g's kind, so g must live as long
                // as v is used. The content was copied just before if g is new; a g that was
                // already there keeps its own content, which v now shows.
                v->ReferTo(g);
            }
            // Reached only for values with a partner, so the marks in target show which of its
            // values this list uses.
            g->SetReferenced(true);
        }
    } catch (const ExceptionCode&) {
        // Coded errors pass unchanged; only other exceptions are turned into the general error
        // with its stage.
        throw;
    } catch (...) {
        throw ExceptionCode(0, -1, "Exception: NumObjList::CastToOtherNOL - general error " + std::to_string(stage));
    }
    return nullptr;
}

// ------------------------------------------------------------------ archive

void NumObjList::Save(Archive& archive) const
{
    // The order is count, version, then kind, name and record for each value. Load reads in the
    // same order, so a change here needs a new version and a matching branch there.
    archive.WriteLong(static_cast<int32_t>(values.size()));
    archive.WriteFloat(ListFormatVersion);
    for (auto& value : values) {
        // Kind 11 is stored as 12, so reading it into a list without that name gives ordinary
        // writable text.
        int32_t kind = value->Kind() == KindLocalString ? KindString : value->Kind();
        archive.WriteShort(static_cast<int16_t>(kind));
        archive.WriteString(value->GetName());
        value->Save(archive);
    }
}

void NumObjList::Load(Archive& archive, bool existingOnly, ObjectTable* context, bool discardNew)
{
    DepthGuard guard;
    int64_t count = archive.ReadLong();
    // This one number stands for an empty list; another negative count is taken by its magnitude,
    // so -5 means 5 values. The 64-bit type lets even the lowest 32-bit number be negated.
    if (count == -99999999)
        count = 0;
    else if (count < 0)
        count = -count;
    float version = archive.ReadFloat();
    const double v = version;
    // Level 33 is refused. Marking the archive as failed also ends the loops of the outer lists,
    // which test Good before each value.
    if (loadDepth > MaxLoadDepth) {
        archive.MarkFailed();
        return;
    }
    if (v <= 1.5) {
        LoadOldForm(archive, count, version, existingOnly);
        return;
    }
    const bool convert = ConvertStringsToResources();
    // The count is the file's, unchecked: room is made ahead for a few dozen values at most.
    values.reserve(values.size() + static_cast<std::size_t>(std::min<int64_t>(count, 64)));
    for (int64_t i = 0; i < count && archive.Good(); ++i) {
        int32_t kind = archive.ReadShort();
        std::string name = archive.ReadStringObject();
        NumObj* present = Find(name);
        // A value of the stored kind is loaded in place, so pointers to it and its storage stay
        // valid unless it is converted below.
        if (present && present->Kind() == kind) {
            bool same = false;
            present->Load(archive, context, existingOnly, version, same);
            if (v < 2.123 || convert) {
                int at = IndexOf(present->GetName());
                // Find may have returned an element or an object's member. Only a value held
                // directly by this list has a position that Replace can use.
                if (at >= 0 && values[static_cast<std::size_t>(at)].get() == present)
                    if (auto resource = ConvertStringToResource(*present))
                        Replace(at, std::move(resource));
            }
            continue;
        }
        if (kind == Kind3D)
            continue; // its record is empty
        bool nameHeld = present != nullptr;
        // A record whose name is held with another kind must still be read, or the next record
        // would be looked for in the wrong place. It goes into a nameless value that is then
        // dropped.
        std::unique_ptr<NumObj> created = MakeStoredKind(kind, nameHeld ? std::string() : name);
        if (!created)
            return; // no value can read this record, so nothing after it can be found
        bool same = false;
        created->Load(archive, context, existingOnly, version, same);
        // The record has been consumed by now, so skipping the value doesn't disturb the reading
        // of the next one.
        if (discardNew || existingOnly || nameHeld)
            continue;
        // The limit differs from the one for values already present: at version 2.11 a present
        // value goes through the conversion, while a new one does so only with the switch on.
        if ((kind == KindLocalString || kind == KindString) && (v <= 2.107 || convert))
            if (auto resource = ConvertStringToResource(*created))
                created = std::move(resource);
        Append(std::move(created));
    }
}

// Reads lists of version 1.5 and older, whose records carry no separate kind and name in front;
// the name comes out of the value's own record.
void NumObjList::LoadOldForm(Archive& archive, int64_t count, float version, bool existingOnly)
{
    float number = 0;
    // One float value serves as the buffer for all records and is overwritten by each. number is
    // declared before it, so the storage outlives the value bound to it.
    NumObj temporary("", &number, nullptr, 0);
    for (int64_t i = 0; i < count && archive.Good(); ++i) {
        bool same = false;
        temporary.Load(archive, nullptr, existingOnly, version, same);
        if (NumObj* present = Find(temporary.GetName())) {
            temporary.CopyValueTo(present, existingOnly);
            // The stored unit is taken over only when loading into existing values, and only if it
            // is a real choice: a unit named "default" leaves the present one in place.
            if (existingOnly && temporary.GetUnit() && temporary.GetUnit()->GetName() != "default")
                present->SetUnit(temporary.GetUnit());
        } else {
            AddLocalFloat(temporary.GetName(), temporary.GetUnit(), temporary.GetAttribute());
        }
    }
}

} // namespace tarvik
