// Golden AMF3 vectors, each worked out by hand from the public format description: they decode to
// the expected values and encode back to the same bytes, and every cut of them is refused.

#include "engine/amf/DecodeError.hpp"
#include "engine/amf/EncodeError.hpp"
#include "engine/amf/Reader.hpp"
#include "engine/amf/Writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vesk::engine::amf {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Golden {
    std::string name;
    Bytes bytes;
    Value value;
};

std::shared_ptr<const Traits> traits(std::string className, std::vector<std::string> names, bool dynamic)
{
    return std::make_shared<const Traits>(Traits{std::move(className), std::move(names), dynamic});
}

Value typedPoint(const std::shared_ptr<const Traits>& t, std::int32_t x)
{
    return Value{Object{t, {Value{x}}, {}}};
}

std::vector<Golden> goldens()
{
    const auto point = traits("P", {"x"}, false);
    const auto empty = std::make_shared<const Object>(Object{traits("", {}, true), {}, {}});
    return {
        // Integer marker 0x04 then U29: 7 bits per byte with a continuation bit, the 4th byte
        // carrying 8 bits; negative values are 29-bit two's complement.
        {"int_0", {0x04, 0x00}, Value{0}},
        {"int_127", {0x04, 0x7F}, Value{127}},
        {"int_128", {0x04, 0x81, 0x00}, Value{128}},
        {"int_16383", {0x04, 0xFF, 0x7F}, Value{16383}},
        {"int_16384", {0x04, 0x81, 0x80, 0x00}, Value{16384}},
        {"int_2p21m1", {0x04, 0xFF, 0xFF, 0x7F}, Value{(1 << 21) - 1}},
        {"int_2p21", {0x04, 0x80, 0xC0, 0x80, 0x00}, Value{1 << 21}},
        {"int_2p28m1", {0x04, 0xBF, 0xFF, 0xFF, 0xFF}, Value{(1 << 28) - 1}},
        {"int_m1", {0x04, 0xFF, 0xFF, 0xFF, 0xFF}, Value{-1}},
        {"int_m2p28", {0x04, 0xC0, 0x80, 0x80, 0x00}, Value{-(1 << 28)}},
        // Double marker 0x05 then 8 bytes of IEEE 754, big-endian; 0x7FF8... is the quiet NaN.
        {"double_nan", {0x05, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0}, Value{std::nan("")}},
        {"double_1_5", {0x05, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}, Value{1.5}},
        {"null", {0x01}, Value{Null{}}},
        {"undefined", {0x00}, Value{}},
        {"false", {0x02}, Value{false}},
        {"true", {0x03}, Value{true}},
        // String marker 0x06, U29S = length << 1 | 1 inline; the empty string is 0x01 and never
        // enters the reference table.
        {"string_empty", {0x06, 0x01}, Value{""}},
        {"string_utf8", {0x06, 0x07, 0xE3, 0x81, 0x82}, Value{"\xE3\x81\x82"}},
        // Dense array 0x09, U29A = 2 << 1 | 1, empty associative part 0x01; the second "ab" is
        // string reference 0 (U29S = 0 << 1).
        {"string_repeated",
         {0x09, 0x05, 0x01, 0x06, 0x05, 'a', 'b', 0x06, 0x00},
         Value{Array{{}, {"ab", "ab"}}}},
        // Date marker 0x08, U29D = 0x01, milliseconds as a double: 1000.0 = 0x408F400000000000.
        {"date", {0x08, 0x01, 0x40, 0x8F, 0x40, 0, 0, 0, 0, 0}, Value{Date{1000.0}}},
        // Byte array 0x0C, U29B = 3 << 1 | 1, then the bytes.
        {"byte_array", {0x0C, 0x07, 0x01, 0x02, 0x03}, Value{ByteArray{{1, 2, 3}}}},
        {"dense_array", {0x09, 0x05, 0x01, 0x04, 0x01, 0x06, 0x03, 'x'}, Value{Array{{}, {Value{1}, "x"}}}},
        // Associative part: name "k" (U29S 0x03), value, then the empty name 0x01 that ends it.
        {"associative_array", {0x09, 0x01, 0x03, 'k', 0x04, 0x05, 0x01}, Value{Array{{{"k", Value{5}}}, {}}}},
        // Vectors: U29V = count << 1 | 1, the fixed flag byte, then 4-byte big-endian ints/uints,
        // 8-byte doubles, or the element type name followed by values.
        {"vector_int",
         {0x0D, 0x05, 0x00, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF},
         Value{Vector<std::int32_t>{false, {1, -1}}}},
        {"vector_uint",
         {0x0E, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
         Value{Vector<std::uint32_t>{false, {0xFFFFFFFFu}}}},
        {"vector_double",
         {0x0F, 0x03, 0x01, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0},
         Value{Vector<double>{true, {0.5}}}},
        {"vector_object",
         {0x10, 0x05, 0x00, 0x03, 'x', 0x01, 0x03},
         Value{ObjectVector{false, "x", {Value{Null{}}, Value{true}}}}},
        // Object 0x0A, U29O-traits = sealed count << 4 | dynamic << 3 | 0b011; anonymous class name
        // 0x01; dynamic member "a" = 1, closed by the empty name.
        {"anonymous_dynamic",
         {0x0A, 0x0B, 0x01, 0x03, 'a', 0x04, 0x01, 0x01},
         Value{Object{traits("", {}, true), {}, {{"a", Value{1}}}}}},
        // Two typed objects: the first carries traits "P" with sealed "x" (0x13 = 1 << 4 | 0b011),
        // the second a trait reference to traits 0 (U29O-traits-ref = 0 << 2 | 0b01).
        {"typed_trait_reference",
         {0x09, 0x05, 0x01, 0x0A, 0x13, 0x03, 'P', 0x03, 'x', 0x04, 0x01, 0x0A, 0x01, 0x04, 0x02},
         Value{Array{{}, {typedPoint(point, 1), typedPoint(point, 2)}}}},
        // The same object twice: the array is object 0, the object 1, then U29O-ref = 1 << 1.
        {"object_reference",
         {0x09, 0x05, 0x01, 0x0A, 0x0B, 0x01, 0x01, 0x0A, 0x02},
         Value{Array{{}, {Value{empty}, Value{empty}}}}},
    };
}

Bytes encode(const Value& value)
{
    Bytes out;
    Writer writer(out);
    writer.writeValue(value);
    return out;
}

Value decode(const Bytes& bytes)
{
    Reader reader(bytes);
    Value value = reader.readValue();
    reader.expectEnd();
    return value;
}

class GoldenTest : public testing::TestWithParam<Golden> {};

TEST_P(GoldenTest, DecodesEncodesAndSkips)
{
    const Golden& golden = GetParam();
    const Value decoded = decode(golden.bytes);
    EXPECT_EQ(decoded, golden.value);
    EXPECT_EQ(encode(decoded), golden.bytes);
    EXPECT_EQ(encode(golden.value), golden.bytes);
    Reader skipper(golden.bytes);
    skipper.skipValue();
    EXPECT_TRUE(skipper.atEnd());
}

TEST_P(GoldenTest, EveryCutIsRefused)
{
    const Bytes& bytes = GetParam().bytes;
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW((void)decode(prefix), DecodeError) << "cut at " << cut;
        Reader skipper(prefix);
        EXPECT_THROW(skipper.skipValue(), DecodeError) << "skip cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(Amf, GoldenTest, testing::ValuesIn(goldens()),
                         [](const testing::TestParamInfo<Golden>& info) { return info.param.name; });

TEST(CodecTest, ReadsAReferenceAsTheSameObject)
{
    const Value value = decode({0x09, 0x05, 0x01, 0x0A, 0x0B, 0x01, 0x01, 0x0A, 0x02});
    const Array* array = value.array();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->dense[0].object(), array->dense[1].object());
}

TEST(CodecTest, WritesNumbersWithTheirMarkerBoundaries)
{
    struct Case {
        std::int64_t value;
        bool asUint;
        Marker marker;
    };
    const Case cases[] = {
        {(1 << 28) - 1, true, Marker::Integer},  {1 << 28, true, Marker::Double},
        {0xFFFFFFFFll, true, Marker::Double},    {-(1 << 28), false, Marker::Integer},
        {-(1 << 28) - 1, false, Marker::Double}, {(1 << 28) - 1, false, Marker::Integer},
        {1 << 28, false, Marker::Double},
    };
    for (const auto& c : cases) {
        Bytes out;
        Writer writer(out);
        if (c.asUint) {
            writer.writeUint(static_cast<std::uint32_t>(c.value));
        } else {
            writer.writeInt(static_cast<std::int32_t>(c.value));
        }
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0], static_cast<std::uint8_t>(c.marker)) << c.value;
        EXPECT_EQ(decode(out).number(), static_cast<double>(c.value));
    }
}

TEST(CodecTest, ReusedWriterGivesTheSameBytes)
{
    Bytes out;
    Writer writer;
    const Value value = goldens().back().value;
    writer.start(out);
    writer.writeValue(value);
    const Bytes first = out;
    writer.start(out);
    writer.writeValue(value);
    EXPECT_EQ(out, first);
}

struct Hostile {
    std::string name;
    Bytes bytes;
    std::string message;
    bool wholeValue = true; // the value itself is bad, not what follows it
};

Bytes deepArrays(int depth)
{
    Bytes bytes;
    for (int i = 0; i < depth; ++i) {
        bytes.insert(bytes.end(), {0x09, 0x03, 0x01});
    }
    bytes.push_back(0x01);
    return bytes;
}

class HostileTest : public testing::TestWithParam<Hostile> {};

TEST_P(HostileTest, IsRefusedWithAClearError)
{
    const Hostile& hostile = GetParam();
    try {
        (void)decode(hostile.bytes);
        ADD_FAILURE() << "decoded";
    } catch (const DecodeError& error) {
        EXPECT_NE(std::string(error.what()).find(hostile.message), std::string::npos) << error.what();
    }
    if (hostile.wholeValue) {
        Reader skipper(hostile.bytes);
        EXPECT_THROW(skipper.skipValue(), DecodeError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Amf, HostileTest,
    testing::Values(
        Hostile{"string_longer_than_input", {0x06, 0xFF, 0xFF, 0xFF, 0x7F}, "data truncated"},
        Hostile{"array_count_beyond_input", {0x09, 0xFF, 0xFF, 0xFF, 0x7F, 0x01}, "data truncated"},
        Hostile{"vector_beyond_input", {0x0F, 0xBF, 0xFF, 0xFF, 0xFF, 0x00}, "data truncated"},
        Hostile{"bytes_beyond_input", {0x0C, 0x81, 0x01, 0x00}, "data truncated"},
        Hostile{"traits_beyond_input", {0x0A, 0xFF, 0xFF, 0xFF, 0x73, 0x01}, "data truncated"},
        Hostile{"undefined_string_reference", {0x06, 0x02}, "reference to string 1 of 0"},
        Hostile{"undefined_object_reference", {0x0A, 0x02}, "reference to object 1 of 0"},
        Hostile{"undefined_traits_reference", {0x0A, 0x05}, "reference to traits 1 of 0"},
        Hostile{"open_object_reference", {0x0A, 0x0B, 0x01, 0x03, 'a', 0x0A, 0x00, 0x01}, "still open"},
        Hostile{"open_array_reference", {0x09, 0x03, 0x01, 0x09, 0x00}, "still open"},
        Hostile{"nesting_10000_deep", deepArrays(10000), "nesting deeper than 64"},
        Hostile{"externalizable", {0x0A, 0x07, 0x03, 'P'}, "externalizable"},
        Hostile{"xml_document", {0x07, 0x01}, "XML"}, Hostile{"xml", {0x0B, 0x01}, "XML"},
        Hostile{"dictionary", {0x11, 0x01, 0x00}, "dictionaries"},
        Hostile{"unknown_marker", {0x12}, "unknown marker 0x12"},
        Hostile{"trailing_bytes", {0x01, 0x01}, "1 bytes left", false},
        Hostile{"date_reference_to_array", {0x09, 0x05, 0x01, 0x09, 0x01, 0x01, 0x08, 0x02}, "not a date"},
        // An empty name ends the dynamic members, so the writer cannot write one as a member.
        Hostile{"anonymous_member_with_empty_name",
                {0x0A, 0x13, 0x01, 0x01, 0x04, 0x01},
                "sealed member 0 of class \"\" with an empty name at byte 3"},
        Hostile{"typed_member_with_empty_name",
                {0x0A, 0x23, 0x03, 'P', 0x03, 'x', 0x01, 0x04, 0x01, 0x04, 0x02},
                "sealed member 1 of class \"P\" with an empty name at byte 6"}),
    [](const testing::TestParamInfo<Hostile>& info) { return info.param.name; });

TEST(CodecTest, WriterRefusesTheMemberNamesTheReaderRefuses)
{
    Array array;
    array.associative.emplace_back("", Value{1});
    const std::vector<Value> values{Value{Object{traits("", {""}, false), {Value{1}}, {}}},
                                    Value{Object{traits("", {}, true), {}, {{"", Value{1}}}}},
                                    Value{std::move(array)}};
    for (const Value& value : values) {
        Bytes out;
        Writer writer(out);
        EXPECT_THROW(writer.writeValue(value), EncodeError);
    }
}

TEST(CodecTest, SixtyFourLevelsAreAllowed)
{
    EXPECT_NO_THROW((void)decode(deepArrays(Reader::MAX_DEPTH)));
    EXPECT_THROW((void)decode(deepArrays(Reader::MAX_DEPTH + 1)), DecodeError);
}

} // namespace
} // namespace vesk::engine::amf
