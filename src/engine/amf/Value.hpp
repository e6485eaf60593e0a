#pragma once
// One AMF3 value as a tree: scalars inline, complex values shared so that a reference read
// twice stays one object and is written back as a reference.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vesk::engine::amf {

class Value;

struct Undefined {
    bool operator==(const Undefined&) const = default;
};

struct Null {
    bool operator==(const Null&) const = default;
};

// Milliseconds since the Unix epoch, UTC.
struct Date {
    double ms = 0;
    bool operator==(const Date&) const = default;
};

// Class name, sealed member names and dynamic flag of an object; an empty name is anonymous.
struct Traits {
    std::string className;
    std::vector<std::string> sealedNames;
    bool dynamic = false;
    bool operator==(const Traits&) const = default;
};

struct ByteArray {
    std::vector<std::uint8_t> bytes;
    bool operator==(const ByteArray&) const = default;
};

using Member = std::pair<std::string, Value>;

struct Array {
    std::vector<Member> associative;
    std::vector<Value> dense;
    bool operator==(const Array& other) const;
};

template <class T>
struct Vector {
    bool fixed = false;
    std::vector<T> items;
    bool operator==(const Vector&) const = default;
};

struct ObjectVector {
    bool fixed = false;
    std::string typeName;
    std::vector<Value> items;
    bool operator==(const ObjectVector& other) const;
};

struct Object {
    std::shared_ptr<const Traits> traits;
    std::vector<Value> sealed;   // in the order of traits->sealedNames
    std::vector<Member> dynamic; // only for dynamic traits
    bool operator==(const Object& other) const;
    // The member of that name, sealed or dynamic, or nullptr.
    [[nodiscard]] const Value* find(std::string_view name) const;
};

class Value {
public:
    using Storage =
        std::variant<Undefined, Null, bool, std::int32_t, double, std::string, Date,
                     std::shared_ptr<const ByteArray>, std::shared_ptr<const Array>,
                     std::shared_ptr<const Vector<std::int32_t>>,
                     std::shared_ptr<const Vector<std::uint32_t>>, std::shared_ptr<const Vector<double>>,
                     std::shared_ptr<const ObjectVector>, std::shared_ptr<const Object>>;

    Value() = default;
    Value(Null) : storage_(Null{}) {}
    Value(bool b) : storage_(b) {}
    Value(std::int32_t i) : storage_(i) {}
    Value(double d) : storage_(d) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(const char* s) : storage_(std::string(s)) {}
    Value(Date d) : storage_(d) {}
    Value(ByteArray b) : storage_(std::make_shared<const ByteArray>(std::move(b))) {}
    Value(Array a) : storage_(std::make_shared<const Array>(std::move(a))) {}
    Value(Vector<std::int32_t> v) : storage_(std::make_shared<const Vector<std::int32_t>>(std::move(v))) {}
    Value(Vector<std::uint32_t> v) : storage_(std::make_shared<const Vector<std::uint32_t>>(std::move(v))) {}
    Value(Vector<double> v) : storage_(std::make_shared<const Vector<double>>(std::move(v))) {}
    Value(ObjectVector v) : storage_(std::make_shared<const ObjectVector>(std::move(v))) {}
    Value(Object o) : storage_(std::make_shared<const Object>(std::move(o))) {}
    template <class T>
    Value(std::shared_ptr<const T> shared) : storage_(std::move(shared))
    {
    }

    [[nodiscard]] const Storage& storage() const { return storage_; }
    template <class T>
    [[nodiscard]] bool is() const
    {
        return std::holds_alternative<T>(storage_);
    }
    template <class T>
    [[nodiscard]] const T* get() const
    {
        return std::get_if<T>(&storage_);
    }
    [[nodiscard]] bool isNull() const { return is<Null>() || is<Undefined>(); }
    [[nodiscard]] bool isNumber() const { return is<std::int32_t>() || is<double>(); }
    // Either numeric marker as a double; NaN for any other kind.
    [[nodiscard]] double number() const;
    [[nodiscard]] const Object* object() const;
    [[nodiscard]] const Array* array() const;

    // Deep equality; NaN equals NaN so that a value compares equal to its own round trip.
    bool operator==(const Value& other) const;

private:
    Storage storage_;
};

} // namespace vesk::engine::amf
