/*
 * Exercises Archive, which stores numbers, strings and byte blocks as tagged items, from the bytes
 * of single items up to whole files of compressed blocks. Most tests write with one archive and
 * read the items back in the same order with another, over memory, a plain file or a file packed
 * by BlockCompressor. Comparing the raw bytes as well pins the format, so that a mistake shared by
 * writer and reader still shows. Damaged input is built by hand or by changing good bytes at
 * computed offsets. Archive reports errors on stderr, so tests capture it around calls that are
 * meant to fail.
 */
#include "core/archive/archive.h"
#include "core/archive/block_compressor.h"
#include "core/archive/checksum.h"
#include "core/archive/paths.h"
#include "core/exception_code.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <tuple>
#include <stdexcept>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace tarvik {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Writes through an uncompressed memory archive and returns the bytes.
template <typename F>
Bytes Written(F write)
{
    MemoryStream buffer;
    {
        // The inner scope destroys the archive before the bytes are looked at, so whatever its
        // destructor still hands over is included.
        Archive ar(&buffer, true);
        write(ar);
    }
    return BytesOf(std::string(buffer.View()));
}

// Keeps bytes, stream and archive together for as long as a test reads. Members are initialised in
// the order of their declaration, not of the initialiser list: `stream` takes the address of
// `bytes` and `ar` takes that of `stream`, so reordering them would hand out addresses of members
// not yet built.
struct Reader {
    explicit Reader(Bytes b) : bytes(std::move(b)), stream(bytes.data(), bytes.size()), ar(&stream, false) {}
    Bytes bytes;
    ByteSpanStream stream;
    Archive ar;
};

TEST(Archive, WritesEachTypeInItsByteLayout)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::function<void(Archive&)> write;
    };
    const char ab[] = {1, 2};
    // Integers are stored high byte first, but floats and doubles low byte first: 1.0f is
    // 0x3f800000 and appears as 0, 0, 128, 63. A string is tag 6, then its length as a complete
    // long item with its own tag 3, then the characters without a terminator. Length -1 marks a
    // null string, as distinct from length 0. A bool is written as a long.
    const Case cases[] = {
        {"long 1", {3, 0, 0, 0, 1}, [](Archive& a) { a.Write(int32_t(1)); }},
        {"long -2", {3, 0xff, 0xff, 0xff, 0xfe}, [](Archive& a) { a.WriteLong(-2); }},
        {"short 1", {2, 0, 1}, [](Archive& a) { a.Write(int16_t(1)); }},
        {"short 0x1234", {2, 0x12, 0x34}, [](Archive& a) { a.WriteShort(0x1234); }},
        {"float 1.0", {4, 0, 0, 128, 63}, [](Archive& a) { a.Write(1.0f); }},
        {"double 1.0", {5, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}, [](Archive& a) { a.Write(1.0); }},
        {"char A", {1, 'A'}, [](Archive& a) { a.Write('A'); }},
        {"string ab", {6, 3, 0, 0, 0, 2, 'a', 'b'}, [](Archive& a) { a.Write("ab"); }},
        {"empty string", {6, 3, 0, 0, 0, 0}, [](Archive& a) { a.Write(std::string()); }},
        {"null string", {6, 3, 0xff, 0xff, 0xff, 0xff}, [](Archive& a) { a.Write(static_cast<const char*>(nullptr)); }},
        {"byte block", {11, 3, 0, 0, 0, 2, 1, 2}, [&](Archive& a) { a.WriteBinary(ab, 2); }},
        {"bool", {3, 0, 0, 0, 1, 3, 0, 0, 0, 0}, [](Archive& a) { a.WriteBool(true); a.WriteBool(false); }},
        {"chained", {3, 0, 0, 0, 7, 4, 0, 0, 0xc0, 0x3f, 6, 3, 0, 0, 0, 1, 'x'},
         [](Archive& a) { a << 7 << 1.5f << "x"; }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.write), c.bytes) << c.what;
}

// The items of a save written inline into the archive's own buffers and
// through the general path of any other stream are the same bytes, and each
// path reads back every value, including items that a small put or get area
// cuts and strings too long for the inline copy.
TEST(Archive, InlineAndGeneralPathsWriteAndReadTheSameBytes)
{
    const std::string longText(1 << 21, 'q'); // past the inline copy's limit
    // Casts make the shorts wrap from i = 338 on, where -32786 becomes 32750; `check` repeats the
    // same casts, so both sides agree. The string lengths run from 0 to 36 and so shift the items
    // against the end of a small buffer.
    auto write = [&](Archive& a) {
        for (int i = 0; i < 400; ++i) {
            a.Write(static_cast<char>(i));
            a.WriteShort(static_cast<int16_t>(-i * 97));
            a.WriteLong(i * -1000003);
            a.WriteFloat(static_cast<float>(i) * 0.5f);
            a.WriteDouble(i / 7.0);
            a.WriteString(std::string(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26)));
            a.WriteBool(i % 3 == 0);
            a << "x" << std::string();
        }
        a.Write(static_cast<const char*>(nullptr));
        a.WriteString(longText);
        a.WriteBinary("\0\1", 2);
        a.WriteLong(INT32_MIN);
        a.WriteShort(INT16_MIN);
        EXPECT_TRUE(a.Good());
    };
    // ASSERT leaves this lambda at the first mismatch. After one wrong item the reader would be
    // out of step, and the hundreds of comparisons after it would say nothing new.
    auto check = [&](Archive& a, const char* what) {
        for (int i = 0; i < 400; ++i) {
            ASSERT_EQ(a.ReadChar(), static_cast<char>(i)) << what << i;
            ASSERT_EQ(a.ReadShort(), static_cast<int16_t>(-i * 97)) << what << i;
            ASSERT_EQ(a.ReadLong(), i * -1000003) << what << i;
            ASSERT_EQ(a.ReadFloat(), static_cast<float>(i) * 0.5f) << what << i;
            ASSERT_EQ(a.ReadDouble(), i / 7.0) << what << i;
            ASSERT_EQ(a.ReadStringObject(), std::string(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26)))
                << what << i;
            ASSERT_EQ(a.ReadBool(), i % 3 == 0) << what << i;
            ASSERT_EQ(a.ReadStringObject(), "x") << what << i;
            ASSERT_EQ(a.ReadStringObject(), "") << what << i;
        }
        // A null string comes back as no value, while the empty strings in the loop come back as
        // "".
        EXPECT_EQ(a.ReadString(), std::nullopt) << what;
        EXPECT_EQ(a.ReadStringObject(), longText) << what;
        EXPECT_EQ(a.ReadLongBinaryString(), std::string("\0\1", 2)) << what;
        EXPECT_EQ(a.ReadLong(), INT32_MIN) << what;
        EXPECT_EQ(a.ReadShort(), INT16_MIN) << what;
        // Good() is asked before the probe past the last item, so that the probe cannot influence
        // the answer.
        EXPECT_TRUE(a.Good()) << what;
        EXPECT_EQ(a.ReadType(), Archive::TagNone) << what;
    };
    MemoryStream own;
    {
        Archive a(&own, true);
        write(a);
    }
    std::stringbuf other;
    {
        Archive a(&other, true);
        write(a);
    }
    ASSERT_EQ(std::string(own.View()), other.str());
    // The first items against their layout.
    const Bytes head = {1, 0, 2, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0,
                        6, 3, 0, 0, 0, 0, 3, 0, 0, 0, 1, 6, 3, 0, 0, 0, 1, 'x', 6, 3, 0, 0, 0, 0,
                        1, 1, 2, 0xff, 0x9f, 3, 0xff, 0xf0, 0xbd, 0xbd, 4, 0, 0, 0, 0x3f};
    const Bytes written = BytesOf(other.str());
    // A shorter result would put the end iterator on the next line outside the vector, so the test
    // has to stop here.
    ASSERT_GE(written.size(), head.size());
    // The head covers round 0 and round 1 up to its float. There -97 appears as 0xff9f and
    // -1000003 as 0xfff0bdbd, high byte first, and 0.5f ends in 0x3f, low byte first.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(head.size())), head);

    // A put area of a few bytes: most items fall on its end.
    struct Small : ArchiveStreamBuffer {
        std::string bytes;
        char area[7];
        Small() { setp(area, area + sizeof area); }
        // Runs when the area is full: moves its bytes to `bytes`, empties it and stores the
        // waiting character, which now has room, so sputc cannot come back here. An eof argument
        // means flush only, and not_eof turns it into a value that does not read as failure.
        int_type overflow(int_type c) override
        {
            bytes.append(pbase(), static_cast<std::size_t>(pptr() - pbase()));
            setp(area, area + sizeof area);
            if (!traits_type::eq_int_type(c, traits_type::eof()))
                sputc(traits_type::to_char_type(c));
            return traits_type::not_eof(c);
        }
        // The last few bytes sit in `area` until someone syncs. The comparison after the writing
        // scope therefore relies on the archive having synced its stream by the time it is
        // destroyed.
        int sync() override
        {
            overflow(traits_type::eof());
            return 0;
        }
    } small;
    {
        Archive a(&small, true);
        write(a);
    }
    EXPECT_EQ(small.bytes, other.str());

    ByteSpanStream span(own.View().data(), own.View().size());
    Archive fromSpan(&span, false);
    check(fromSpan, "span ");
    std::stringbuf otherIn(other.str());
    Archive fromOther(&otherIn, false);
    check(fromOther, "other ");
}

// One string read into again and again, as readers reuse their scratch text:
// each read leaves exactly the stored text, an empty one after a long one
// included, on the inline path (span) and the general one (stringbuf).
TEST(Archive, AStringReadIntoAgainHoldsOnlyTheLastText)
{
    // The lengths 15 and 16 lie on either side of what libstdc++ stores inside the string object
    // itself. Empty texts follow longer ones to show up characters that were left behind.
    const std::vector<std::string> texts = {"first text", "", std::string(40, 'q'), "", "", "z", std::string(15, 'a'),
                                            "", std::string(16, 'b')};
    const Bytes bytes = Written([&](Archive& a) {
        for (const std::string& text : texts)
            a.WriteString(text);
    });
    ByteSpanStream span(bytes.data(), bytes.size());
    std::stringbuf general(std::string(bytes.begin(), bytes.end()));
    for (std::streambuf* stream : {static_cast<std::streambuf*>(&span), static_cast<std::streambuf*>(&general)}) {
        Archive ar(stream, false);
        // Starting with text in the string makes the first read prove, too, that it replaces and
        // does not append.
        std::string into = "left over from before";
        for (size_t i = 0; i < texts.size(); ++i) {
            ASSERT_EQ(ar.ReadStringObject(into), 1) << i;
            EXPECT_EQ(into, texts[i]) << i;
            EXPECT_EQ(into.size(), texts[i].size()) << i;
        }
        EXPECT_TRUE(ar.Good());
    }
}

// A count that the bytes left cannot hold fails on both paths, and the
// inline readers leave an item of another tag to the general path.
TEST(Archive, InlineReadersCheckCountsAgainstTheBytesLeft)
{
    // In order: a length of 4 with three bytes left, a length of 2147483647 with one byte left, a
    // length whose own four bytes are cut to three, and a long cut the same way.
    const Bytes cases[] = {
        {6, 3, 0, 0, 0, 4, 'a', 'b', 'c'},
        {6, 3, 0x7f, 0xff, 0xff, 0xff, 'a'},
        {6, 3, 0, 0, 0},
        {3, 0, 0, 0},
    };
    for (const Bytes& bytes : cases) {
        for (bool own : {true, false}) {
            ByteSpanStream span(bytes.data(), bytes.size());
            std::stringbuf other(std::string(bytes.begin(), bytes.end()));
            Archive a(own ? static_cast<std::streambuf*>(&span) : &other, false);
            testing::internal::CaptureStderr();
            std::string text = "kept";
            // The first byte is the tag, so it picks the reader that fits the case.
            if (bytes[0] == 6)
                EXPECT_EQ(a.ReadStringObject(text), 0) << own;
            else
                EXPECT_EQ(a.ReadLong(), 0) << own;
            testing::internal::GetCapturedStderr();
            EXPECT_FALSE(a.Good()) << own;
        }
    }
    // A short item where a long is asked: converted by the general path.
    const Bytes shortItem = {2, 0xff, 0xfe, 4, 0, 0, 0xc0, 0x3f};
    ByteSpanStream span(shortItem.data(), shortItem.size());
    Archive a(&span, false);
    // The short 0xfffe widens to -2. The float 1.5 after it is cut to 1, and neither conversion
    // counts as an error.
    EXPECT_EQ(a.ReadLong(), -2);
    EXPECT_EQ(a.ReadLong(), 1);
    EXPECT_TRUE(a.Good());
}

TEST(Archive, ReadersConvertBetweenNumericTags)
{
    // Each case: stored item bytes and what each reader gives.
    struct Case {
        const char* what;
        Bytes item;
        char asChar;
        int16_t asShort;
        int32_t asLong;
        double asDouble;
    };
    // 70000 is 0x00011170, so the char keeps 0x70 and the short 0x1170 = 4464. An int64 is stored
    // as two longs with the low half first, which is why the integer readers see 1 and the double
    // sees 8589934593. Tags 7 and 8 wrap a string item, whose leading number counts: blanks before
    // it and letters after it are ignored. NaN and 1e30 give 0 as integers, not a cut-off bit
    // pattern.
    const Case cases[] = {
        {"float 2.7", {4, 0xcd, 0xcc, 0x2c, 0x40}, 2, 2, 2, double(2.7f)},
        {"float -2.7", {4, 0xcd, 0xcc, 0x2c, 0xc0}, -2, -2, -2, double(-2.7f)},
        {"long 70000", {3, 0, 1, 0x11, 0x70}, 0x70, 4464, 70000, 70000},
        {"short -3", {2, 0xff, 0xfd}, -3, -3, -3, -3},
        {"char -1", {1, 0xff}, -1, -1, -1, -1},
        {"int64 2*2^32+1", {10, 0, 0, 0, 1, 0, 0, 0, 2}, 1, 1, 1, 2.0 * 4294967296.0 + 1},
        {"text 42 (tag 7)", {7, 6, 3, 0, 0, 0, 2, '4', '2'}, 42, 42, 42, 42},
        {"text 3.5 (tag 8)", {8, 6, 3, 0, 0, 0, 4, ' ', '3', '.', '5'}, 3, 3, 3, 3.5},
        {"text -7x (tag 7)", {7, 6, 3, 0, 0, 0, 3, '-', '7', 'x'}, -7, -7, -7, -7},
        {"double NaN", {5, 0, 0, 0, 0, 0, 0, 0xf8, 0x7f}, 0, 0, 0, NAN},
        {"double 1e30", {5, 234, 140, 160, 57, 89, 62, 41, 70}, 0, 0, 0, 1e30},
    };
    for (const Case& c : cases) {
        Bytes five;
        // A read consumes the whole item, so each of the five readers below gets its own copy.
        for (int i = 0; i < 5; ++i)
            five.insert(five.end(), c.item.begin(), c.item.end());
        Reader r(five);
        // None of the cases expects 9, so a reader that reports success without storing anything
        // is noticed.
        char ch = 9;
        int16_t sh = 9;
        int32_t lo = 9;
        float fl = 9;
        double db = 9;
        EXPECT_EQ(r.ar.ReadChar(ch), 1) << c.what;
        EXPECT_EQ(r.ar.ReadShort(sh), 1) << c.what;
        EXPECT_EQ(r.ar.ReadLong(lo), 1) << c.what;
        EXPECT_EQ(r.ar.ReadFloat(fl), 1) << c.what;
        EXPECT_EQ(r.ar.ReadDouble(db), 1) << c.what;
        EXPECT_EQ(ch, c.asChar) << c.what;
        EXPECT_EQ(sh, c.asShort) << c.what;
        EXPECT_EQ(lo, c.asLong) << c.what;
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(db) && std::isnan(fl)) << c.what;
        } else {
            EXPECT_EQ(db, c.asDouble) << c.what;
            EXPECT_EQ(fl, static_cast<float>(c.asDouble)) << c.what;
        }
        EXPECT_TRUE(r.ar.Good()) << c.what;
    }
}

// A save written as runs of Fields gives the bytes of the named writers on
// every kind of stream: the archive's own growing buffer, a stream of another
// kind (general path throughout), a put area of a few bytes that cuts most
// items, and a stream that fails part-way, where both report the same
// refusals, keep the same bytes and end up not Good.
TEST(Archive, FieldsWriteWhatTheNamedWritersWrite)
{
    const std::string longText((1 << 20) + 3, 'q'); // past the inline copy's limit
    // `named` and `fields` must issue the same values in the same order; a value added to one
    // belongs into the other as well.
    auto named = [&](Archive& a) {
        for (int i = 0; i < 300; ++i) {
            a.WriteChar(static_cast<char>(i));
            a.WriteShort(static_cast<int16_t>(-i * 97));
            a.WriteLong(i * -1000003);
            a.WriteFloat(static_cast<float>(i) * 0.5f);
            a.WriteDouble(i / 7.0);
            a.WriteString(std::string(static_cast<std::size_t>(i % 41), static_cast<char>('a' + i % 26)));
            a.WriteBool(i % 3 == 0);
            a.WriteBinary("\0\1", 2); // between runs, through the archive itself
        }
        a.WriteString(longText);
        a.WriteLong(INT32_MIN);
    };
    auto fields = [&](Archive& a) {
        for (int i = 0; i < 300; ++i) {
            // The Fields object is a temporary and is destroyed at the semicolon that ends the
            // chain. The run is thus over before WriteBinary below uses the archive directly, and
            // the two do not write at the same time.
            Archive::Fields(a)
                .Char(static_cast<char>(i))
                .Short(static_cast<int16_t>(-i * 97))
                .Long(i * -1000003)
                .Float(static_cast<float>(i) * 0.5f)
                .Double(i / 7.0)
                .String(std::string(static_cast<std::size_t>(i % 41), static_cast<char>('a' + i % 26)))
                .Bool(i % 3 == 0);
            a.WriteBinary("\0\1", 2);
        }
        Archive::Fields(a).String(longText).Long(INT32_MIN);
    };
    // Takes `room` bytes, in a put area of 7, then refuses everything.
    struct Limited : ArchiveStreamBuffer {
        explicit Limited(std::size_t limit) : room(limit) { setp(area, area + sizeof area); }
        std::string bytes;
        std::size_t room;
        char area[7];
        // Moves the area into `bytes` as far as `room` allows and tells whether everything fitted.
        // With room 10, 7 bytes stored and 7 waiting, it keeps 3, drops 4 and returns false. The
        // inner min prevents the unsigned subtraction from wrapping, and the area is emptied even
        // on failure, so refused bytes do not return later.
        bool Drain()
        {
            const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
            const std::size_t kept = std::min(n, room - std::min(room, bytes.size()));
            bytes.append(pbase(), kept);
            setp(area, area + sizeof area);
            return kept == n;
        }
        int_type overflow(int_type c) override
        {
            // Returning eof is how a streambuf refuses a character; the character in `c` is lost
            // with the refused bytes.
            if (!Drain())
                return traits_type::eof();
            if (!traits_type::eq_int_type(c, traits_type::eof()))
                sputc(traits_type::to_char_type(c));
            return traits_type::not_eof(c);
        }
        int sync() override { return Drain() ? 0 : -1; }
    };
    struct Run {
        std::string bytes, reports;
        bool good;
    };
    auto run = [](const std::function<void(Archive&)>& write, std::streambuf& sink, const std::function<std::string()>& bytes) {
        ::testing::internal::CaptureStderr();
        bool good;
        {
            // `good` has to be read while the archive exists, but the capture and `bytes()` come
            // after its scope, so what the destructor reports or flushes is counted too.
            Archive a(&sink, true);
            write(a);
            good = a.Good();
        }
        std::string reports = ::testing::internal::GetCapturedStderr();
        return Run{bytes(), reports, good};
    };
    const std::size_t total = [&] {
        MemoryStream m;
        Archive a(&m, true);
        named(a);
        // The size is taken while the archive still exists, so this relies on a MemoryStream
        // showing written items at once, without a sync.
        return m.Size();
    }();
    for (const char* sinkName : {"memory", "other", "small", "failing"}) {
        SCOPED_TRACE(sinkName);
        // Creates the stream, hands its ownership to `sink` and returns a function that fetches
        // the bytes. That function holds a plain pointer into the stream, so it may be called only
        // while the unique_ptr keeps the stream alive.
        auto make = [&](std::unique_ptr<std::streambuf>& sink) -> std::function<std::string()> {
            const std::string kind = sinkName;
            if (kind == "memory") {
                auto* m = new MemoryStream;
                sink.reset(m);
                return [m] { return std::string(m->View()); };
            }
            if (kind == "other") {
                auto* o = new std::stringbuf;
                sink.reset(o);
                return [o] { return o->str(); };
            }
            // "small" is the failing stream with a limit that cannot be reached. The failing one
            // stops a few bytes past the middle of the save.
            auto* l = new Limited(kind == "small" ? SIZE_MAX : total / 2 + 3);
            sink.reset(l);
            return [l] {
                // Collects what may still lie in the put area, within the same limit.
                l->Drain();
                return l->bytes;
            };
        };
        std::unique_ptr<std::streambuf> a, b;
        auto bytesA = make(a), bytesB = make(b);
        const Run byName = run(named, *a, bytesA);
        const Run byFields = run(fields, *b, bytesB);
        EXPECT_EQ(byFields.bytes.size(), byName.bytes.size());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing more than a mebibyte of
        // text; the size check above gives the readable hint.
        EXPECT_TRUE(byFields.bytes == byName.bytes);
        EXPECT_EQ(byFields.reports, byName.reports);
        EXPECT_EQ(byFields.good, byName.good);
        const bool failing = std::string(sinkName) == "failing";
        // The failing stream must lose exactly the bytes beyond its limit, make Good() false and
        // cause at least one report; the other three must do none of this.
        EXPECT_EQ(byName.good, !failing);
        EXPECT_EQ(byName.bytes.size(), failing ? total / 2 + 3 : total);
        EXPECT_EQ(byName.reports.empty(), !failing);
    }
}

TEST(Archive, RoundTripsThroughMemory)
{
    std::stringbuf buffer;
    {
        Archive out(&buffer, true);
        out << CurrentFileVersion << std::string("pump") << int32_t(-5) << int16_t(300) << 2.5 << 'z';
        out.WriteBool(true);
        out.WriteBinary("\0\1\2", 3);
        out.Write(static_cast<const char*>(nullptr));
        EXPECT_TRUE(out.Good());
    }
    // A stringbuf keeps separate read and write positions, so this reader starts at the first item
    // without a rewind.
    Archive in(&buffer, false);
    float version;
    std::string name;
    int32_t n;
    int16_t s;
    double d;
    char c;
    in >> version >> name >> n >> s >> d >> c;
    EXPECT_EQ(version, 2.296f);
    EXPECT_EQ(name, "pump");
    EXPECT_EQ(n, -5);
    EXPECT_EQ(s, 300);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(c, 'z');
    EXPECT_TRUE(in.ReadBool());
    EXPECT_EQ(in.ReadLongBinaryString(), std::string("\0\1\2", 3));
    EXPECT_EQ(in.ReadString(), std::nullopt);
    EXPECT_TRUE(in.Good());
    testing::internal::CaptureStderr();
    // Past the last item there is no tag to read, so ReadLong gives 0, reports an unknown type and
    // spoils Good(). ReadType alone stays silent at the end, which the next test checks.
    EXPECT_EQ(in.ReadLong(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Archive::ReadLong() Unknown type.\n");
    EXPECT_FALSE(in.Good());
}

TEST(Archive, MemoryStreamReadsWhatWasWrittenSoFar)
{
    MemoryStream buffer;
    Archive out(&buffer, true);
    // Writer and reader share one stream and take turns, so the readable end has to follow each
    // write, even when the buffer has grown and moved in between.
    Archive in(&buffer, false);
    std::string big(100000, 'b'); // past the first growth of the buffer
    for (int32_t i = 0; i < 3; ++i) {
        out << i << big;
        EXPECT_EQ(in.ReadLong(), i);
        EXPECT_EQ(in.ReadStringObject(), big);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(in.ReadType(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The first long takes 5 bytes, its tag and four more, so position 5 is the start of the first
    // long string.
    EXPECT_EQ(buffer.pubseekpos(5, std::ios::in), 5);
    EXPECT_EQ(in.ReadStringObject(), big);

    // The explicit length is needed because the literal contains zero bytes, at which a plain C
    // string would end.
    MemoryStream preset(std::string_view("\x03\x00\x00\x00\x09", 5));
    Archive again(&preset, false);
    EXPECT_EQ(again.ReadLong(), 9);
    EXPECT_EQ(preset.Size(), 5u);
}

TEST(Archive, VersionIsComparedWidenedToDouble)
{
    Reader r(Written([](Archive& a) { a.Write(1.775f); }));
    // A test such as `version < 1.775` is therefore true even for a file that stores 1.775f
    // itself. Code that chooses a format by version has to reckon with this.
    double version = r.ar.ReadFloat();
    EXPECT_LT(version, 1.775); // the float nearest 1.775 lies below the double
}

TEST(Archive, StringsIntoBuffersAndHeapCopies)
{
    Bytes data = Written([](Archive& a) {
        a.Write(static_cast<const char*>(nullptr));
        a.Write(static_cast<const char*>(nullptr));
        a.Write("");
        a.Write("abcdefgh");
        a.Write(int32_t(77));
    });
    Reader r(data);
    // Filled without a terminator, so that the empty string expected for a null item proves that
    // one was written.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(r.ar.ReadString(), std::nullopt);
    EXPECT_EQ(r.ar.ReadString(buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(r.ar.ReadString(), std::string());
    testing::internal::CaptureStderr();
    r.ar.ReadString(buffer, sizeof buffer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(buffer, "abc"); // cut to size - 1, the rest skipped
    EXPECT_EQ(r.ar.ReadLong(), 77);

    // A null string read into a growable string gives an empty one.
    Reader s(Written([](Archive& a) {
        a.Write(static_cast<const char*>(nullptr));
        a.Write("k");
        a.Write("payload");
        a.Write("payload");
    }));
    std::string text = "old";
    EXPECT_EQ(s.ar.ReadStringObject(text), 1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(s.ar.ReadStringObject(), "k");
    // The payload readers, after the caller took the tag.
    EXPECT_EQ(s.ar.ReadType(), Archive::TagString);
    EXPECT_EQ(s.ar.ReadBinaryString(), "payload");
    EXPECT_EQ(s.ar.ReadType(), Archive::TagString);
    EXPECT_STREQ(s.ar.ReadBinaryString(buffer, sizeof buffer), "pay");
    EXPECT_TRUE(s.ar.Good());
}

TEST(Archive, NumbersReadAsStringsBecomeText)
{
    Bytes data = Written([](Archive& a) {
        a.Write(int32_t(-42));
        a.Write(int16_t(7));
        a.Write(2.5f);
        a.Write(0.1);
        a.Write('q');
        a.Write(int32_t(123456));
    });
    // Tag 7, a number held as text, and tag 10, an int64, are put together by hand. The int64 has
    // its low half first: 2 * 4294967296 + 1 = 8589934593.
    data.insert(data.end(), {7, 6, 3, 0, 0, 0, 2, '4', '2'});
    data.insert(data.end(), {10, 0, 0, 0, 1, 0, 0, 0, 2});
    Reader r(data);
    EXPECT_EQ(r.ar.ReadString(), "-42");
    EXPECT_EQ(r.ar.ReadString(), "7");
    EXPECT_EQ(r.ar.ReadStringObject(), "2.5");
    EXPECT_EQ(r.ar.ReadString(), "0.1");
    EXPECT_EQ(r.ar.ReadString(), "q");
    char small[4];
    testing::internal::CaptureStderr();
    // A number too long for the buffer is cut to "123" with a warning, whereas a cut string passes
    // silently. Good() stays true, and the next read finds its item.
    r.ar.ReadString(small, sizeof small);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Archive::ReadString() From Numeric, buff might be too small.\n");
    EXPECT_STREQ(small, "123");
    EXPECT_EQ(r.ar.ReadString(), "42");
    EXPECT_EQ(r.ar.ReadString(), "8589934593");
    EXPECT_TRUE(r.ar.Good());
}

TEST(Archive, ByteBlocksIntoBuffers)
{
    const char bytes[] = "0123456789";
    Bytes data = Written([&](Archive& a) {
        a.WriteBinary(bytes, 10);
        a.WriteBinary(bytes, 0);
        a.WriteBinary(bytes, 3);
        a.Write(int32_t(5));
    });
    Reader r(data);
    char buffer[4] = {'-', '-', '-', '-'};
    // A byte block may use all of the buffer and gets no terminator, hence the explicit length in
    // the comparison.
    r.ar.ReadLongBinaryString(buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), "0123"); // no terminator, rest skipped
    r.ar.ReadLongBinaryString(buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), "0123"); // length 0 leaves the buffer untouched
    EXPECT_EQ(r.ar.ReadLongBinaryString(), "012");
    EXPECT_EQ(r.ar.ReadLong(), 5);
    // A null pointer or a negative length writes nothing at all, not even the tag.
    EXPECT_EQ(Written([&](Archive& a) { EXPECT_EQ(a.WriteBinary(nullptr, 3), 0); EXPECT_EQ(a.WriteBinary(bytes, -1), 0); }),
              Bytes());
}

TEST(Archive, WrongTagsAndStringsWhereNumbersStand)
{
    // Tag 9 is unknown to the readers. ReadFloat consumes that one byte and reports it, so
    // ReadShort then meets the string "nope".
    Bytes data = {9};
    Bytes more = Written([](Archive& a) {
        a.Write("nope");
        a.Write(int32_t(1));
        a.Write(std::string(60, 'x'));
    });
    data.insert(data.end(), more.begin(), more.end());
    Reader r(data);
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.ar.ReadFloat(), 0.0f);
    EXPECT_EQ(r.ar.ReadShort(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Archive::ReadFloat() Unknown type.\nArchive::ReadShort() Not expecting a string.\n");
    EXPECT_EQ(r.ar.ReadLong(), 1); // the string was consumed
    try {
        // The short "nope" was reported and skipped, but the 60-character string makes the reader
        // throw. The exception carries the first 49 characters as its text, with code 10 and value
        // -1.
        r.ar.ReadLong();
        FAIL() << "no exception";
    } catch (const ExceptionCode& e) {
        EXPECT_EQ(e.code, 10);
        EXPECT_EQ(e.value, -1);
        EXPECT_EQ(e.object, nullptr);
        EXPECT_EQ(e.text, std::string(49, 'x'));
    }
    EXPECT_FALSE(r.ar.Good());
}

// Only regular files are read: a FIFO would hold the open until a writer
// came, a device would be read without end, a folder is no file.
TEST(Archive, OnlyRegularFilesOpenForReading)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("archive_special_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "folder.sos");
    ASSERT_EQ(::mkfifo((folder / "fifo.sos").c_str(), 0600), 0);
    // The check has to follow links: this one leads to a device and is refused, while link.sos
    // below leads to a regular file and opens.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.sos");
    {
        Archive writer;
        ASSERT_TRUE(writer.Open((folder / "plain.sos").string(), "w"));
        writer.WriteLong(5);
        writer.Close();
    }
    std::filesystem::create_symlink(folder / "plain.sos", folder / "link.sos");
    struct Case {
        const char* name;
        bool opens;
    } cases[] = {{"folder.sos", false}, {"fifo.sos", false}, {"zero.sos", false}, {"plain.sos", true},
                 {"link.sos", true}};
    for (const Case& c : cases) {
        const std::string path = (folder / c.name).string();
        Archive archive;
        EXPECT_EQ(archive.Open(path, "r") != 0, c.opens) << c.name;
        // FileReadable must give the same answer as Open, so that a caller who asks first is not
        // surprised afterwards.
        EXPECT_EQ(FileReadable(path), c.opens) << c.name;
        if (c.opens) {
            EXPECT_EQ(archive.ReadLong(), 5) << c.name;
        }
    }
    Archive device;
    EXPECT_FALSE(device.Open("/dev/null", "r"));
    std::filesystem::remove_all(folder);
}

TEST(Archive, TruncatedAndHostileInputFailsCleanly)
{
    struct Case {
        const char* what;
        Bytes bytes;
        bool numberReadFails = true;
    };
    // Tag 7 announces that a text item follows, so 20,000 of them in a row would send a reader
    // that calls itself for each one 20,000 levels deep. The same holds for tag 6, whose length is
    // an item of its own.
    Bytes nestedText;
    for (int i = 0; i < 20000; ++i)
        nestedText.push_back(7);
    Bytes nestedLength;
    for (int i = 0; i < 20000; ++i)
        nestedLength.push_back(6);
    const Case cases[] = {
        {"empty", {}},
        {"cut long", {3, 0, 0}},
        {"cut double", {5, 0, 0, 0}},
        {"string length past the end", {6, 3, 0x7f, 0xff, 0xff, 0xff, 'a', 'b'}},
        {"block length past the end", {11, 3, 0x7f, 0xff, 0xff, 0xff, 'a'}},
        {"string without its length", {6}},
        {"text after tag 7 missing", {7}},
        {"tag 7 then a number", {7, 3, 0, 0, 0, 1}, false}, // a number reader takes the number's text
        {"nested number text", nestedText},
        {"nested lengths", nestedLength},
    };
    for (const Case& c : cases) {
        // Each pairing of case and reader starts on a fresh Reader, because a failed archive stays
        // failed.
        for (int reader = 0; reader < 5; ++reader) {
            Reader r(c.bytes);
            testing::internal::CaptureStderr();
            try {
                switch (reader) {
                case 0: r.ar.ReadFloat(); break;
                case 1: r.ar.ReadString(); break;
                case 2: { char b[8]; r.ar.ReadString(b, sizeof b); break; }
                case 3: r.ar.ReadLongBinaryString(); break;
                case 4: SkipTaggedValue(r.ar); break;
                }
            } catch (const ExceptionCode& e) {
                // A reader may give up by throwing, but only with the code for a string found
                // where a number was wanted.
                EXPECT_EQ(e.code, 10) << c.what;
            }
            testing::internal::GetCapturedStderr();
            // Skipping (reader 4) need not notice the damage; it merely has to return. The tag 7
            // item that holds a number is acceptable to ReadFloat, so that pairing is left out as
            // well.
            if (reader < 4 && (reader != 0 || c.numberReadFails)) {
                EXPECT_FALSE(r.ar.Good()) << c.what << " reader " << reader;
            }
        }
    }
}

TEST(Archive, RefusesWritesAndReadsInTheWrongMode)
{
    Archive closed;
    testing::internal::CaptureStderr();
    EXPECT_EQ(closed.Write(int32_t(1)), 0);
    EXPECT_EQ(closed.Write(1.0f), 0);
    EXPECT_EQ(closed.Write("x"), 0);
    EXPECT_EQ(closed.ReadType(), 0);
    EXPECT_EQ(closed.ReadLong(), 0);
    // The text write reports twice, for the missing stream and for the mode, and the two reads
    // together give one line. The whole output is compared, so an added or reordered message fails
    // here.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Archive::Write(long) Bad Mode\nArchive::Write(float) Bad Mode\n"
              "Archive::Write(const char *) !OpenMode\nArchive::Write(const char *) !StoreMode\n"
              "Archive::ReadType() Error!\n");
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_FALSE(closed.Good());

    // A read-only stream refuses what it was not opened for.
    Bytes bytes = {3, 0, 0, 0, 1};
    Reader r(bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.ar.Write(int16_t(1)), 0);
    EXPECT_EQ(r.ar.Write("x"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Archive::Write(short) Bad Mode\nArchive::Write(const char *) !StoreMode\n");
    // The refused writes left the stream as it was, so the long is still there to read.
    EXPECT_EQ(r.ar.ReadLong(), 1);
}

TEST(Archive, SkipsTaggedValuesOfEveryKind)
{
    Bytes data = Written([](Archive& a) {
        a.Write('c');
        a.Write(int16_t(1));
        a.Write(int32_t(2));
        a.Write(3.0f);
        a.Write(4.0);
        a.Write("five");
        a.WriteBinary("six", 3);
    });
    data.insert(data.end(), {7, 6, 3, 0, 0, 0, 1, '7'});
    data.insert(data.end(), {10, 0, 0, 0, 8, 0, 0, 0, 0});
    // The 99 behind the nine items shows that each skip consumed exactly one item; a single byte
    // too many or too few would make this read fail.
    Bytes sentinel = Written([](Archive& a) { a.Write(int32_t(99)); });
    data.insert(data.end(), sentinel.begin(), sentinel.end());
    Reader r(data);
    for (int i = 0; i < 9; ++i)
        SkipTaggedValue(r.ar);
    EXPECT_EQ(r.ar.ReadLong(), 99);
}

// One node of the old value tree, with `children` nodes following it.
void WriteLegacyNode(Archive& a, int32_t children, int16_t firstType)
{
    a.Write("name");
    a.Write(int32_t(1));
    a.Write(int32_t(2));
    a.Write(int32_t(3));
    a.Write("unit");
    a.Write(firstType);
    // These codes belong to the tree and differ from the archive's tags: here 5 is a float, 6 a
    // double and 8 a string, while the tags for them are 4, 5 and 6. Codes without a case, such as
    // 0 and 1, have no value behind them.
    switch (firstType) {
    case 2: a.Write(int16_t(5)); break;
    case 3: a.Write(int32_t(5)); break;
    case 5: a.Write(5.0f); break;
    case 6: a.Write(5.0); break;
    case 8: a.Write("five"); break;
    default: break;
    }
    a.Write("text");
    a.Write(int16_t(0)); // no value
    // The count stands last, and the children follow depth first, each with its own children
    // before its next sibling.
    a.Write(children);
}

TEST(Archive, SkipsLegacyValueTrees)
{
    Bytes data = Written([](Archive& a) {
        // The nodes are a root with two children, the first child, the grandchild below it, and
        // the second child. The number of nodes still to come goes 1, 2, 2, 1, 0, so the skip must
        // end right before the 99.
        WriteLegacyNode(a, 2, 3);
        WriteLegacyNode(a, 1, 8);
        WriteLegacyNode(a, 0, 6);
        WriteLegacyNode(a, 0, 1);
        a.Write(int32_t(99));
    });
    Reader r(data);
    SkipLegacyValueTree(r.ar);
    EXPECT_EQ(r.ar.ReadLong(), 99);

    // A chain far deeper than any call stack, and a count with no data behind it.
    Bytes deep = Written([](Archive& a) {
        for (int i = 0; i < 100000; ++i)
            WriteLegacyNode(a, 1, 2);
        WriteLegacyNode(a, 0, 2);
        a.Write(int32_t(98));
    });
    Reader d(deep);
    SkipLegacyValueTree(d.ar);
    EXPECT_EQ(d.ar.ReadLong(), 98);
    // One node claims a thousand million children, and the data ends behind it. The skip has to
    // stop when reading fails and not work through the count.
    Reader h(Written([](Archive& a) { WriteLegacyNode(a, 1000000000, 2); }));
    testing::internal::CaptureStderr();
    SkipLegacyValueTree(h.ar);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(h.ar.Good());
}

TEST(Archive, SwapsIntegersToTheStoredOrder)
{
    EXPECT_EQ(Archive::SwapShort(0x1234), 0x3412);
    EXPECT_EQ(Archive::SwapLong(0x12345678), 0x78563412);
    // Each 32-bit half is swapped on its own and the halves keep their places. On a little-endian
    // machine this puts the low half first in memory, high byte first within it, as in the stored
    // int64 items.
    EXPECT_EQ(Archive::SwapLongLong(0x0102030405060708LL), 0x0403020108070605LL);
}

TEST(Archive, SpanStreamSeeks)
{
    Bytes bytes = {1, 2, 3, 4};
    ByteSpanStream s(bytes.data(), bytes.size());
    EXPECT_EQ(s.pubseekpos(2, std::ios::in), 2);
    EXPECT_EQ(s.sgetc(), 3);
    EXPECT_EQ(s.pubseekoff(-1, std::ios::end, std::ios::in), 3);
    // Position 5 lies beyond the four bytes and is refused.
    EXPECT_EQ(s.pubseekpos(5, std::ios::in), -1);
}

// ---------------------------------------------------------------- files

class ArchiveFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("archive_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        path = (folder / "data.sos").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    Bytes Contents() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return BytesOf(s.str());
    }
    void SetContents(const Bytes& bytes) const
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The blocks of a compressed stream after the marker and header: (L, inflated size).
    static std::vector<std::pair<int32_t, int32_t>> Blocks(const Bytes& file, std::size_t start, int32_t blockSize)
    {
        // Walks the file without BlockCompressor, so that the layout is checked independently. A
        // block is a four-byte length, high byte first, and its data. Length 0 means raw bytes:
        // blockSize - 1 of them, or whatever is left in the file. With block size 65536 and 70
        // bytes left, the pair is (0, 70).
        std::vector<std::pair<int32_t, int32_t>> blocks;
        std::size_t at = start;
        while (at + 4 <= file.size()) {
            int32_t length = file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
            at += 4;
            if (length == 0) {
                std::size_t raw = std::min<std::size_t>(file.size() - at, static_cast<std::size_t>(blockSize - 1));
                blocks.emplace_back(0, static_cast<int32_t>(raw));
                at += raw;
            } else {
                std::vector<uint8_t> out(static_cast<std::size_t>(blockSize));
                uLongf size = out.size();
                EXPECT_EQ(uncompress(out.data(), &size, file.data() + at, static_cast<uLong>(length)), Z_OK);
                blocks.emplace_back(length, static_cast<int32_t>(size));
                at += static_cast<std::size_t>(length);
            }
        }
        // Ending anywhere else would mean that a length was wrong or stray bytes follow the last
        // block.
        EXPECT_EQ(at, file.size());
        return blocks;
    }

    std::filesystem::path folder;
    std::string path;
};

TEST_F(ArchiveFile, OpensForReadingAndWriting)
{
    Archive ar;
    EXPECT_EQ(ar.Open(path, "w"), 1);
    EXPECT_TRUE(ar.IsOpen());
    ar << int32_t(12) << "text";
    ar.Close();
    EXPECT_FALSE(ar.IsOpen());
    EXPECT_TRUE(ar.Good());
    EXPECT_EQ(Contents(), (Bytes{3, 0, 0, 0, 12, 6, 3, 0, 0, 0, 4, 't', 'e', 'x', 't'}));

    for (const char* mode : {"r", "rb"}) {
        // The second round opens the archive again without a Close in between, so Open has to let
        // go of the earlier file itself.
        EXPECT_EQ(ar.Open(path, mode), 1) << mode;
        EXPECT_EQ(ar.ReadLong(), 12);
        EXPECT_EQ(ar.ReadStringObject(), "text");
    }
    testing::internal::CaptureStderr();
    // An unknown mode is reported and then treated as reading, which leaves the file's contents
    // alone.
    EXPECT_EQ(ar.Open(path, "x"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Archive::Open(" + path + ",x) bad second argument, must be 'r' or 'w'\n");
    EXPECT_FALSE(ar.IsWriting());
    EXPECT_EQ(ar.ReadLong(), 12);

    EXPECT_EQ(ar.Open(nullptr, "r"), 0);
    EXPECT_EQ(ar.Open(path, "r", -1), 0);
    EXPECT_EQ(ar.Open((folder / "missing").string(), "r"), 0);
    EXPECT_EQ(ar.Open((folder / "no" / "such" / "folder").string(), "w"), 0);
    // A failed Open leaves the archive closed; it does not stay on the file that was open before.
    EXPECT_FALSE(ar.IsOpen());
}

TEST_F(ArchiveFile, ReadsFromAStartOffset)
{
    // The 100 filler bytes stand for foreign content in front of the archive; reading must begin
    // exactly behind them.
    Bytes file(100, 0xee);
    file.insert(file.end(), {3, 0, 0, 0, 42});
    SetContents(file);
    Archive ar;
    ASSERT_EQ(ar.Open(path, "r", 100), 1);
    EXPECT_EQ(ar.ReadLong(), 42);
}

TEST_F(ArchiveFile, ASaveReplacesTheFileOnlyWhenClosed)
{
    SetContents({1, 'o'});
    {
        // There is no Close here: the destructor has to finish the compressed stream and put the
        // new file in place.
        Archive ar;
        ASSERT_EQ(ar.Open(path, "w", 0, true), 1);
        ar.Write(int32_t(5));
        EXPECT_EQ(Contents(), (Bytes{1, 'o'})); // the old file stands while the new one is written
    }
    Archive in;
    ASSERT_EQ(in.Open(path, "r"), 1);
    // The reader was not told about compression; it finds out from the marker at the start of the
    // file.
    EXPECT_TRUE(in.IsCompressed());
    EXPECT_EQ(in.ReadLong(), 5);
    // A single entry in the folder means that no temporary file was left beside the result.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(ArchiveFile, AFailedSaveLeavesTheOldFile)
{
    SetContents({1, 'o'});
    // Writes past 4 KiB fail with EFBIG instead of a signal while the limit holds.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, because a process without privileges
    // could not raise it again.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Archive ar;
    ASSERT_EQ(ar.Open(path, "w", 0, true), 1);
    // The bytes must pack to more than 4096, or the limit would not be met and the save would
    // succeed.
    Bytes noise(200000, 0);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    ar.WriteBinary(noise.data(), static_cast<int32_t>(noise.size()));
    ar.Close();
    // The limit counts for the whole process, so it is lifted before anything else, the test's own
    // output included, writes to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ar.Good());
    EXPECT_EQ(Contents(), (Bytes{1, 'o'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(ArchiveFile, ARefusedWriteOrAnExceptionLeavesTheOldFile)
{
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        SetContents({1, 'o'});
        {
            Archive ar;
            ASSERT_EQ(ar.Open(path, "w", 0, compress), 1);
            ar.WriteLong(7);
            // One refused item is enough to give up the whole save: Good() turns false, and Close
            // leaves the old file in place, although the long before it was written properly.
            ar.WriteBinary(nullptr, 4); // refused
            ar.Close();
            EXPECT_FALSE(ar.Good());
        }
        EXPECT_EQ(Contents(), (Bytes{1, 'o'}));

        try {
            Archive ar;
            ASSERT_EQ(ar.Open(path, "w", 0, compress), 1);
            ar.WriteLong(7);
            // The archive is destroyed while the exception passes through. Its destructor must
            // then discard the half-written save, where in a normal scope exit it completes it.
            throw std::runtime_error("save cut short");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(Contents(), (Bytes{1, 'o'}));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    }
}

TEST_F(ArchiveFile, CompressedBlocksHaveTheirLayout)
{
    // 70,000 archive bytes: a byte block of 69,994 bytes behind its 6-byte head.
    Bytes payload(69994);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i % 7);
    {
        Archive ar;
        ASSERT_EQ(ar.Open(path, "w", 0, true), 1);
        ar.WriteBinary(payload.data(), static_cast<int32_t>(payload.size()));
    }
    Bytes file = Contents();
    ASSERT_GE(file.size(), 5u);
    // Marker 'C', then the block size 65536 as four bytes, high byte first.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 5), (Bytes{'C', 0, 1, 0, 0}));
    auto blocks = Blocks(file, 5, 65536);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_GT(blocks[0].first, 0);
    // A full block carries one byte less than the block size: 65535 here, which leaves 70000 -
    // 65535 = 4465 for the second.
    EXPECT_EQ(blocks[0].second, 65535);
    EXPECT_EQ(blocks[1].second, 4465);

    Archive in;
    ASSERT_EQ(in.Open(path, "r"), 1);
    EXPECT_EQ(in.ReadLongBinaryString(), std::string(payload.begin(), payload.end()));
    testing::internal::CaptureStderr();
    // After the last block the reader sees a quiet end: no tag and no message.
    EXPECT_EQ(in.ReadType(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Bytes that zlib cannot shrink.
Bytes Noise(std::size_t n)
{
    Bytes bytes(n);
    // The fixed start value gives the same bytes in each run. Bits 16 to 23 are used because the
    // lowest bits of such a generator repeat after a few steps.
    uint32_t x = 12345;
    for (auto& b : bytes) {
        x = x * 214013 + 2531011;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

TEST_F(ArchiveFile, IncompressibleBlocksAreStoredRaw)
{
    // The block's own head takes 6 bytes (tag 11, tag 3 and four length bytes), so head and noise
    // together fill one block of 65535 exactly.
    Bytes noise = Noise(65535 - 6);
    {
        Archive ar;
        ASSERT_EQ(ar.Open(path, "w", 0, true), 1);
        ar.WriteBinary(noise.data(), static_cast<int32_t>(noise.size()));
    }
    Bytes file = Contents();
    // One marker byte, four for the block size, four zero bytes as the length that means raw, and
    // then the data unchanged.
    ASSERT_EQ(file.size(), 1u + 4 + 4 + 65535);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 9), (Bytes{'C', 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(file[9], Archive::TagBinary);
    Archive in;
    ASSERT_EQ(in.Open(path, "r"), 1);
    EXPECT_EQ(in.ReadLongBinaryString(), std::string(noise.begin(), noise.end()));
}

TEST_F(ArchiveFile, EmptyAndMarkerlessStreams)
{
    {
        Archive ar;
        ASSERT_EQ(ar.Open(path, "w", 0, true), 1);
    }
    // The block size is written along with the first data, so a save without items consists of the
    // marker alone, and reading it must count as empty.
    EXPECT_EQ(Contents(), Bytes{'C'});
    Archive in;
    ASSERT_EQ(in.Open(path, "r"), 1);
    EXPECT_EQ(in.ReadType(), 0);

    {
        Archive ar(true);
        ASSERT_EQ(ar.Open(path, "w"), 1); // markerless archives always compress
        ar.Write(int32_t(7));
    }
    Bytes file = Contents();
    ASSERT_GE(file.size(), 4u);
    // Without the marker the file begins directly with the block size.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0, 1, 0, 0}));

    // Data appended behind other content, as in a built executable.
    Bytes program(1000, 0x90);
    program.insert(program.end(), file.begin(), file.end());
    SetContents(program);
    // With no marker to find, the reader must be told that the data is compressed, by the same
    // constructor argument as the writer.
    Archive appended(true);
    ASSERT_EQ(appended.Open(path, "r", 1000), 1);
    EXPECT_EQ(appended.ReadLong(), 7);
}

TEST_F(ArchiveFile, ReadsTheBlockSizeItsHeaderAnnounces)
{
    // 60 longs (300 bytes) in raw blocks of 255 and 45 bytes, block size 256.
    Bytes data;
    // A long takes 5 bytes, so 60 of them make 300: 51 longs fill the first block of 255, and 9
    // are left for the second.
    for (int32_t i = 0; i < 60; ++i)
        data.insert(data.end(), {3, 0, 0, 0, static_cast<uint8_t>(i)});
    // The header says 0, 0, 1, 0, which is 256, followed by length 0 for a raw block. A reader
    // that assumed the default size would take the second block's length for data.
    Bytes file = {'C', 0, 0, 1, 0, 0, 0, 0, 0};
    file.insert(file.end(), data.begin(), data.begin() + 255);
    file.insert(file.end(), {0, 0, 0, 0});
    file.insert(file.end(), data.begin() + 255, data.end());
    SetContents(file);
    Archive in;
    ASSERT_EQ(in.Open(path, "r"), 1);
    for (int32_t i = 0; i < 60; ++i)
        ASSERT_EQ(in.ReadLong(), i);
    EXPECT_EQ(in.Blocks()->BlockSize(), 256);
}

// Items that lie whole in the buffer are decoded in place; these are cut by
// every block and buffer boundary, and must read back the same.
TEST_F(ArchiveFile, ItemsAcrossBlockAndBufferBoundaries)
{
    auto write = [](Archive& ar) {
        for (int i = 0; i < 30000; ++i) {
            switch (i % 6) {
            case 0: ar.Write(int32_t(i * 7919)); break;
            case 1: ar.Write(float(i) * 0.25f); break;
            case 2: ar.Write(std::string(static_cast<std::size_t>(i % 23), static_cast<char>('a' + i % 26))); break;
            case 3: ar.Write(int16_t(-i)); break;
            case 4: ar.Write(double(i) / 3.0); break;
            default: ar.Write(static_cast<char>(i)); break;
            }
        }
    };
    auto check = [](Archive& ar, const char* what) {
        // As the lengths and types repeat at different intervals, the cuts fall at many different
        // places within the items.
        for (int i = 0; i < 30000; ++i) {
            switch (i % 6) {
            case 0: ASSERT_EQ(ar.ReadLong(), i * 7919) << what << " " << i; break;
            case 1: ASSERT_EQ(ar.ReadFloat(), float(i) * 0.25f) << what << " " << i; break;
            case 2:
                ASSERT_EQ(ar.ReadStringObject(), std::string(static_cast<std::size_t>(i % 23), static_cast<char>('a' + i % 26)))
                    << what << " " << i;
                break;
            case 3: ASSERT_EQ(ar.ReadShort(), int16_t(-i)) << what << " " << i; break;
            case 4: ASSERT_EQ(ar.ReadDouble(), double(i) / 3.0) << what << " " << i; break;
            default: ASSERT_EQ(ar.ReadChar(), static_cast<char>(i)) << what << " " << i; break;
            }
        }
        EXPECT_TRUE(ar.Good()) << what;
        EXPECT_EQ(ar.ReadType(), Archive::TagNone) << what; // and nothing after
    };
    // A block of size 7 carries 6 bytes, so a double with its tag, 9 bytes, is cut every time.
    // Size 4096 leaves most items whole. The reader below is not given the size and has to take it
    // from the header.
    for (int32_t blockSize : {7, 13, 4096}) {
        {
            Archive ar;
            ASSERT_EQ(ar.Open(path, "w", 0, true, blockSize), 1);
            write(ar);
        }
        Archive in;
        ASSERT_EQ(in.Open(path, "r"), 1);
        check(in, ("block size " + std::to_string(blockSize)).c_str());
    }
    {
        Archive ar;
        // No compression argument here, so the file holds the bare items, which the general-path
        // reader below can take as they are.
        ASSERT_EQ(ar.Open(path, "w"), 1); // plain: the 64 KiB read buffer cuts items
        write(ar);
    }
    Archive in;
    ASSERT_EQ(in.Open(path, "r"), 1);
    check(in, "plain file");
    // A stream of another kind takes the general path throughout.
    const Bytes bytes = Contents();
    std::stringbuf other(std::string(bytes.begin(), bytes.end()));
    Archive fromOther(&other, false);
    check(fromOther, "other stream");
}

// Compressed items go into the block in hand directly: every block still
// holds block size - 1 bytes of the plain stream (fewer only at the end) and
// is zlib's compression of them, or the bytes raw where that would not be
// smaller, with items cut wherever a block ends.
TEST_F(ArchiveFile, CompressedStreamsAreThePlainStreamCutIntoBlocks)
{
    const std::string longText(70000, 'z');
    auto write = [&](Archive& ar) {
        for (int i = 0; i < 2000; ++i) {
            // Runs of Fields alternate with direct writers, so both ways have to continue in the
            // same block at the place where the other stopped.
            Archive::Fields(ar).Long(i * 7919).Float(float(i) * 0.25f).String(
                std::string(static_cast<std::size_t>(i % 23), static_cast<char>('a' + i % 26)));
            ar.WriteShort(int16_t(-i));
            ar.WriteDouble(double(i) / 3.0);
            if (i == 1000)
                Archive::Fields(ar).String(longText); // longer than a block
        }
    };
    MemoryStream plainStream;
    {
        Archive ar(&plainStream, true);
        write(ar);
    }
    const std::string plain(plainStream.View());
    for (int32_t blockSize : {13, 4096, 0}) {
        SCOPED_TRACE(blockSize);
        {
            Archive ar;
            ASSERT_EQ(ar.Open(path, "w", 0, true, blockSize), 1);
            write(ar);
        }
        // Block size 0 asks Open for the default.
        const int32_t size = blockSize == 0 ? BlockCompressor::DefaultBlockSize : blockSize;
        Bytes expected = {static_cast<uint8_t>(Archive::Marker), static_cast<uint8_t>(size >> 24),
                          static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
        auto put32 = [&](uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8)
                expected.push_back(static_cast<uint8_t>(v >> shift));
        };
        // Builds the expected file with zlib alone, one step for each block - 1 bytes of the plain
        // stream; the last step takes what remains.
        for (std::size_t at = 0; at < plain.size(); at += static_cast<std::size_t>(size - 1)) {
            const std::size_t n = std::min(plain.size() - at, static_cast<std::size_t>(size - 1));
            std::vector<uint8_t> packed(static_cast<std::size_t>(size));
            uLongf length = packed.size();
            // compress succeeds when its output fits into `size` bytes, and that decides between
            // packed and raw. At block size 13 the 12 bytes of a block are stored packed only if
            // zlib needs no more than 13 for them.
            if (compress(packed.data(), &length, reinterpret_cast<const Bytef*>(plain.data() + at), n) == Z_OK) {
                put32(static_cast<uint32_t>(length));
                expected.insert(expected.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(length));
            } else {
                put32(0);
                expected.insert(expected.end(), plain.begin() + static_cast<std::ptrdiff_t>(at),
                                plain.begin() + static_cast<std::ptrdiff_t>(at + n));
            }
        }
        EXPECT_TRUE(Contents() == expected);
    }
}

TEST_F(ArchiveFile, SkipsAnOverlongStringAcrossABlockBoundary)
{
    std::string longText(70000, 'a');
    {
        Archive ar;
        ASSERT_EQ(ar.Open(path, "w", 0, true), 1);
        ar.Write(longText);
        ar.Write(int32_t(31));
    }
    Archive in;
    ASSERT_EQ(in.Open(path, "r"), 1);
    char buffer[10];
    // Nine characters fit before the terminator. The other 69,991 have to be skipped, past the end
    // of the first block at 65,535 bytes, for the long behind them to be found.
    in.ReadString(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "aaaaaaaaa");
    EXPECT_EQ(in.ReadLong(), 31);
}

TEST_F(ArchiveFile, DamagedCompressedStreamsEndTheData)
{
    {
        Archive ar;
        ASSERT_EQ(ar.Open(path, "w", 0, true), 1);
        for (int32_t i = 0; i < 30000; ++i)
            ar.Write(i); // 150,000 bytes: three blocks
    }
    const Bytes good = Contents();
    auto blocks = Blocks(good, 5, 65536);
    ASSERT_EQ(blocks.size(), 3u);
    // Offset of the second block's length field: five bytes of marker and block size, the four
    // length bytes of the first block, then its data. The damage below is placed relative to this
    // point.
    std::size_t secondBlock = 5 + 4 + static_cast<std::size_t>(blocks[0].first);

    // Reads every long it can; returns how many came back in order.
    auto readable = [this]() {
        Archive in;
        if (!in.Open(path, "r"))
            return -1;
        testing::internal::CaptureStderr();
        int32_t n = 0, v;
        while (n < 30000 && in.ReadLong(v) && v == n)
            ++n;
        testing::internal::GetCapturedStderr();
        return n;
    };
    EXPECT_EQ(readable(), 30000);

    struct Case {
        const char* what;
        Bytes file;
        int expected;
    };
    // Keeps the second block's length field and 96 bytes of its data, fewer than the length
    // promises.
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(secondBlock + 100));
    Bytes corrupt = good;
    for (std::size_t i = secondBlock + 10; i < secondBlock + 60; ++i)
        corrupt[i] ^= 0x5a;
    // The first length byte as 0x7f gives a huge positive length; as 0xff, in the next case, it
    // gives a negative one.
    Bytes longLength = good;
    longLength[secondBlock] = 0x7f;
    Bytes negativeLength = good;
    negativeLength[secondBlock] = 0xff;
    // Bytes 1 to 4 are the block size. 0x7f in front asks for about 2 GiB, and the case after it
    // asks for 1, which would leave no room for data, since a block carries one byte less.
    Bytes hugeHeader = good;
    hugeHeader[1] = 0x7f;
    Bytes tinyHeader = good;
    tinyHeader[1] = tinyHeader[2] = tinyHeader[3] = 0;
    tinyHeader[4] = 1;
    // The second block's zlib stream: its two header bytes, its deflate
    // data and its four checksum bytes.
    const std::size_t stream = secondBlock + 4;
    const std::size_t trailer = stream + static_cast<std::size_t>(blocks[1].first) - 4;
    Bytes badChecksum = good;
    // The data still inflates completely here, so only comparing the checksum can reveal the
    // damage.
    badChecksum[trailer + 3] ^= 0x01;
    Bytes badMethod = good;
    badMethod[stream] = 0x79; // method 9, check bits no longer a multiple of 31
    Bytes badCheckBits = good;
    badCheckBits[stream + 1] ^= 0x01;
    Bytes presetDictionary = good;
    presetDictionary[stream + 1] = 0xbb; // 0x78bb: FDICT set, still a multiple of 31
    Bytes cutTrailer = good;
    // Removes the last two checksum bytes and lowers the stored length by 2 to match. The block's
    // length is then consistent with the file, and the shortened checksum is the only thing wrong.
    cutTrailer.erase(cutTrailer.begin() + static_cast<std::ptrdiff_t>(trailer + 2),
                     cutTrailer.begin() + static_cast<std::ptrdiff_t>(trailer + 4));
    const uint32_t cutLength = static_cast<uint32_t>(blocks[1].first) - 2;
    for (int k = 0; k < 4; ++k)
        cutTrailer[secondBlock + static_cast<std::size_t>(k)] = static_cast<uint8_t>(cutLength >> (24 - 8 * k));
    // 13107 is the first block's 65,535 bytes divided by 5: whole blocks before the damage must
    // still be delivered, and nothing from the damaged one. An expected 0 differs from -1: such a
    // file still opens, and it is reading that yields nothing.
    const Case cases[] = {
        {"cut inside the second block", cut, 13107},      // 65,535 bytes of whole longs: 13,107
        {"corrupt zlib data", corrupt, 13107},
        {"block length past the end", longLength, 13107},
        {"negative block length", negativeLength, 13107},
        {"block size beyond the cap", hugeHeader, 0},
        {"block size 1", tinyHeader, 0},
        {"second block's checksum damaged", badChecksum, 13107},
        {"second block's method unknown", badMethod, 13107},
        {"second block's header check bits damaged", badCheckBits, 13107},
        {"second block asks for a preset dictionary", presetDictionary, 13107},
        {"second block's checksum cut short", cutTrailer, 13107},
        {"marker only", {'C'}, 0},
        {"cut header", {'C', 0, 1}, 0},
    };
    for (const Case& c : cases) {
        SetContents(c.file);
        EXPECT_EQ(readable(), c.expected) << c.what;
    }
}

// A reader's "nothing follows": the clean end of the data, in a plain or a
// compressed file, and never where a damaged block cut the data short.
TEST_F(ArchiveFile, OnlyTheCleanEndOfTheDataIsItsEnd)
{
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        {
            Archive ar;
            ASSERT_EQ(ar.Open(path, "w", 0, compress), 1);
            for (int32_t i = 0; i < 30000; ++i)
                ar.Write(i);
        }
        const Bytes good = Contents();
        // How many of `count` longs come back, and whether the end was clean after them.
        auto read = [this](int32_t count = 30000) {
            Archive in;
            EXPECT_EQ(in.Open(path, "r"), 1);
            testing::internal::CaptureStderr();
            int32_t n = 0, v = 0;
            // Asked before any read, so the call may have to fetch data itself; the count that
            // follows shows that it consumed none of it.
            bool endBefore = in.AtEndOfData();
            while (n < count && in.ReadLong(v) && v == n)
                ++n;
            testing::internal::GetCapturedStderr();
            return std::make_tuple(n, endBefore, in.AtEndOfData());
        };
        EXPECT_EQ(read(), std::make_tuple(30000, false, true));

        Bytes trailing = good;
        // In the plain file this is a stray tag byte, in the compressed one the start of a length
        // that is cut off. Either way something follows the values.
        trailing.push_back(0);
        SetContents(trailing);
        EXPECT_EQ(std::get<2>(read()), false) << "a byte after the values";
        if (!compress)
            continue;
        auto blocks = Blocks(good, 5, 65536);
        ASSERT_EQ(blocks.size(), 3u);
        const std::size_t secondBlock = 5 + 4 + static_cast<std::size_t>(blocks[0].first);
        Bytes corrupt = good;
        for (std::size_t i = secondBlock + 10; i < secondBlock + 60; ++i)
            corrupt[i] ^= 0x5a;
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(secondBlock + 100));
        Bytes negativeLength = good;
        negativeLength[secondBlock] = 0xff;
        // The archive has run out of readable data in all three cases, yet this must not pass for
        // the end, or a caller would take a damaged save for a short one.
        for (const Bytes& damaged : {corrupt, cut, negativeLength}) {
            SetContents(damaged);
            EXPECT_EQ(read(), std::make_tuple(13107, false, false));
        }
        // The data ends between two blocks: a clean end after the first one.
        SetContents(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(secondBlock)));
        EXPECT_EQ(read(13107), std::make_tuple(13107, false, true));
        // Where the data went on, the first block's end is no end.
        SetContents(corrupt);
        // The same 13,107 longs are read as in the check above, but a second block follows.
        // AtEndOfData has to look beyond the block in hand to tell the two files apart.
        EXPECT_EQ(read(13107), std::make_tuple(13107, false, false));
    }
}

// Our checksum must agree with zlib's for every length around its 16-byte
// chunks and its reduction runs, for the bytes that make its sums largest,
// and when continued from a running value.
TEST(BlockCompressor, ChecksumAgreesWithZlib)
{
    Bytes data(200000);
    uint32_t state = 12345;
    for (uint8_t& byte : data) {
        state = state * 214013u + 2531011u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    const Bytes ones(200000, 0xff);
    // 5552 is the number of bytes zlib sums up before it must reduce, or its 32-bit sums could
    // overflow. The lengths next to it, and three such runs with 7 bytes more, test that the
    // reduction comes in time.
    const std::size_t lengths[] = {0, 1, 15, 16, 17, 31, 5551, 5552, 5553, 5552 * 3 + 7, 65535, 200000};
    for (const Bytes* bytes : {static_cast<const Bytes*>(&data), &ones}) {
        for (std::size_t n : lengths) {
            EXPECT_EQ(Adler32(1, bytes->data(), n), adler32(1, bytes->data(), static_cast<uInt>(n))) << n;
            // Takes the checksum of the first 1000 bytes and continues from there. At most 100,000
            // more are read, which stays within the 200,000.
            const uint32_t running = static_cast<uint32_t>(adler32(1, bytes->data(), 1000));
            EXPECT_EQ(Adler32(running, bytes->data() + 1000, n / 2),
                      adler32(running, bytes->data() + 1000, static_cast<uInt>(n / 2)))
                << n;
        }
    }
}

TEST(BlockCompressor, SkipByteConsumesOneAndPeeksTheNext)
{
    // BlockCompressor starts at the block size, here 256, and the marker is not its concern. Then
    // come length 0 for a raw block and three bytes of data, fewer than 255 because the file ends
    // there.
    Bytes file = {0, 0, 1, 0, 0, 0, 0, 0, 'a', 'b', 'c'};
    ByteSpanStream stream(file.data(), file.size());
    BlockCompressor blocks;
    blocks.AttachStream(&stream);
    blocks.Refill();
    // Drops 'a' and returns 'b' without consuming it, so the GetByte that follows returns 'b'
    // again.
    EXPECT_EQ(blocks.SkipByte(), 'b');
    EXPECT_EQ(blocks.GetByte(), 'b');
    char rest[2];
    // Two bytes are asked for and one is left: the call reports failure but has copied the 'c',
    // and the data then counts as ended.
    EXPECT_EQ(blocks.GetBytes(rest, 2), -1);
    EXPECT_EQ(rest[0], 'c');
    EXPECT_EQ(blocks.GetByte(), -1);
    EXPECT_EQ(blocks.Position(), -1);
}

} // namespace
} // namespace tarvik
