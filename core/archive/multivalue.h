#pragma once
// A small typed value holder. Older configuration files stored some values as
// "MV1" items; their loaders read one into a Multivalue and keep its text.
// The "MV1" form is read, never written.
//
// "MV1" item: string "MV1"; short type code; the value by type:
//   1 nothing (a null pointer)  2 short  3 long  4 short  5 float  6 double
//   7, 8, 9 a string
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvik {

class Archive;

class Multivalue {
public:
    // Type codes.
    enum Type : int32_t {
        Empty = 0,
        Pointer = 1,     // "[PTR]" / "[NULL]"
        Bool = 2,        // held in 16 bits
        Long = 3,        // 32-bit integer
        Short = 4,       // 16-bit integer
        Float = 5,
        Double = 6,
        String = 7,      // owned copy
        OwnedString = 8, // owned copy, alike to 7
        BorrowedString = 9, // a pointer the caller keeps alive
    };

    Multivalue() = default;
    explicit Multivalue(int32_t value);
    explicit Multivalue(int16_t value);
    explicit Multivalue(float value);
    explicit Multivalue(double value);
    explicit Multivalue(const char* borrowed); // type 9
    Multivalue(const Multivalue& other) = default;
    Multivalue& operator=(const Multivalue& other) = default;
    virtual ~Multivalue() = default;

    int32_t GetType() const { return type_; }
    void Clear();

    bool AsBool() const;
    int16_t AsShort() const;
    int32_t AsLong() const;
    float AsFloat() const;
    double AsDouble() const;
    void* AsPointer() const;

    // String types: without a buffer the held text itself (may be null); with
    // one, at most size - 1 characters. Other types: null without a buffer;
    // with one, the text form when size reaches the type's smallest buffer,
    // else empty text.
    const char* AsText(char* buffer, std::size_t size) const;

    // Reads an "MV1" item: 1 when read, 0 (with a message on standard output)
    // when the item does not start with "MV1".
    int Deserialize(Archive& archive);

    // Stores source converted to the type chosen from mode and requestedType;
    // true when the held value or type changed.
    bool PowerSet(Multivalue source, int mode, int32_t requestedType);

private:
    const char* HeldText() const; // the string of a string type, else null
    void SetOwned(const char* text);

    int32_t type_ = Empty;
    union {
        void* pointer;
        int16_t shortValue;
        int32_t longValue;
        float floatValue;
        double doubleValue;
        const char* borrowed;
    } value_{};
    std::optional<std::string> owned_; // types 7 and 8; nullopt is the null string
};

} // namespace tarvik
