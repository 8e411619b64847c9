#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/object/behaviour.hpp"
#include "engine/reflect/enum_words.hpp"

namespace eng {

/// The kinds of value a behaviour field can hold.
enum class FieldType {
    Int,
    Float,
    Bool,
    Text,
    Vec2,
    Vec3,
    Colour,
    Object,        // Ref: a scene object or a template
    BehaviourRef,  // Handle<T>
    ObjectList,    // std::vector<Ref>
    IntList,
    FloatList,
    TextList,
    Data,  // JsonData: structured data a behaviour reads in its prepare step
    Enum,  // an enum class, written in scene files as one of its words (EnumWords)
};

/// Structured scene data kept as parsed JSON (animation states, button bindings, ...).
struct JsonData {
    std::shared_ptr<const nlohmann::json> value;
};
const char* fieldTypeName(FieldType t);

/// One declared field: editor-set fields come from scene files; all are inspectable.
struct FieldInfo {
    std::string name;
    FieldType type;
    bool editor = true;
    bool isStatic = false;
    std::string refClass;                     // BehaviourRef: the class it points to
    bool (*isA)(const Behaviour*) = nullptr;  // BehaviourRef: does a behaviour fit
    std::function<void*(Behaviour*)> addr;    // static fields ignore the argument
    std::vector<std::string> words;           // Enum: the words, by the enum's value
    int (*enumGet)(const void*) = nullptr;    // Enum: the value at a field's address
    void (*enumSet)(void*, int) = nullptr;

    /// Enum: the word of the value at `p`; empty for a value without one.
    std::string_view enumWord(const void* p) const;
    /// Enum: the value written as `word`, or -1.
    int enumValue(std::string_view word) const;
};

/// One public operation, callable from buttons and the script runner.
struct OpInfo {
    std::string name;
    std::function<void(Behaviour&)> call;
};

/// Everything the engine knows of a behaviour class.
struct ClassInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    std::vector<FieldInfo> statics;
    std::vector<OpInfo> ops;
    std::function<std::unique_ptr<Behaviour>()> create;

    const FieldInfo* field(std::string_view n) const;
    const FieldInfo* staticField(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

namespace detail {
template <class V>
struct HandleTarget {
    using type = void;
};
template <class T>
struct HandleTarget<Handle<T>> {
    using type = T;
};
template <class V>
inline constexpr bool kDependentFalse = false;

/// The field type of a C++ type a behaviour can expose (enums and handles aside).
template <class V>
constexpr FieldType plainFieldType() {
    // clang-format off
    using std::is_same_v, std::string, std::vector;
    if constexpr (is_same_v<V, int>) return FieldType::Int;
    else if constexpr (is_same_v<V, float>) return FieldType::Float;
    else if constexpr (is_same_v<V, bool>) return FieldType::Bool;
    else if constexpr (is_same_v<V, string>) return FieldType::Text;
    else if constexpr (is_same_v<V, Vec2>) return FieldType::Vec2;
    else if constexpr (is_same_v<V, Vec3>) return FieldType::Vec3;
    else if constexpr (is_same_v<V, Colour>) return FieldType::Colour;
    else if constexpr (is_same_v<V, Ref>) return FieldType::Object;
    else if constexpr (is_same_v<V, vector<Ref>>) return FieldType::ObjectList;
    else if constexpr (is_same_v<V, vector<int>>) return FieldType::IntList;
    else if constexpr (is_same_v<V, vector<float>>) return FieldType::FloatList;
    else if constexpr (is_same_v<V, vector<string>>) return FieldType::TextList;
    else if constexpr (is_same_v<V, JsonData>) return FieldType::Data;
    else static_assert(kDependentFalse<V>, "a field of a type the reflection does not know");
    // clang-format on
}

template <class V>
void describe(FieldInfo& f) {
    if constexpr (std::is_enum_v<V>) {
        f.type = FieldType::Enum;
        for (const char* w : EnumWords<V>::words) f.words.emplace_back(w);
        f.enumGet = [](const void* p) { return static_cast<int>(*static_cast<const V*>(p)); };
        f.enumSet = [](void* p, int v) { *static_cast<V*>(p) = static_cast<V>(v); };
    } else if constexpr (!std::is_void_v<typename HandleTarget<V>::type>) {
        f.type = FieldType::BehaviourRef;
        using T = typename HandleTarget<V>::type;
        f.refClass = T::kClassName;
        f.isA = [](const Behaviour* b) { return dynamic_cast<const T*>(b) != nullptr; };
    } else {
        f.type = plainFieldType<V>();
    }
}
}  // namespace detail

/// Editor-set (from scene data) or private (inspectable only).
enum Access { Editor, Private };

/// Collects a class's fields and operations; used inside `static void reflect(ClassBuilder<T>&)`.
template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class V, class C>
    ClassBuilder& field(const char* name, V C::*member, Access access = Editor) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = name;
        f.editor = access == Editor;
        detail::describe<V>(f);
        f.addr = [member](Behaviour* b) -> void* { return &(static_cast<T*>(b)->*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    template <class V>
    ClassBuilder& staticField(const char* name, V* variable) {
        FieldInfo f;
        f.name = name;
        f.editor = false;
        f.isStatic = true;
        detail::describe<V>(f);
        f.addr = [variable](Behaviour*) -> void* { return variable; };
        info_.statics.push_back(std::move(f));
        return *this;
    }
    template <class C>
    ClassBuilder& op(const char* name, void (C::*fn)()) {
        info_.ops.push_back({name, [fn](Behaviour& b) { (static_cast<T&>(b).*fn)(); }});
        return *this;
    }
    /// A static operation, called as a control bound to the class would call it.
    ClassBuilder& op(const char* name, void (*fn)()) {
        info_.ops.push_back({name, [fn](Behaviour&) { fn(); }});
        return *this;
    }
    /// An operation that makes a sequence: calling it starts the sequence on the behaviour.
    template <class C>
    ClassBuilder& op(const char* name, Sequence (C::*fn)()) {
        info_.ops.push_back(
            {name, [fn](Behaviour& b) { b.startSequence((static_cast<T&>(b).*fn)()); }});
        return *this;
    }
    /// Takes over the fields and operations of a base class.
    template <class B>
    ClassBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        ClassInfo tmp;
        ClassBuilder<B> bb(tmp);
        B::reflect(bb);
        for (auto& f : tmp.fields) info_.fields.push_back(f);
        for (auto& o : tmp.ops) info_.ops.push_back(o);
        return *this;
    }

private:
    ClassInfo& info_;
};

template <class T>
const ClassInfo& classInfoOf() {
    static const ClassInfo info = [] {
        ClassInfo i;
        i.name = T::kClassName;
        if constexpr (!std::is_abstract_v<T>) i.create = [] { return std::make_unique<T>(); };
        ClassBuilder<T> b(i);
        T::reflect(b);
        return i;
    }();
    return info;
}

/// Class name → class info, for the scene loader, buttons and the script runner.
class Registry {
public:
    /// One for the program: the classes compiled into it are the same for every engine it runs.
    static Registry& instance();
    template <class T>
    void add() {
        classes_[T::kClassName] = &classInfoOf<T>();
    }
    const ClassInfo* find(std::string_view name) const;
    const std::map<std::string, const ClassInfo*, std::less<>>& all() const { return classes_; }

private:
    std::map<std::string, const ClassInfo*, std::less<>> classes_;
};

/// Field value as the script runner prints it: numbers, true/false, quoted text, `X Y`, names.
std::string fieldText(const FieldInfo& f, const void* value);
/// Compares a field with a script token (floats within 0.001, texts quoted or bare).
bool fieldMatches(const FieldInfo& f, const void* value, std::string_view expected);
/// Rewrites every object reference held by the field through `map`.
void remapField(const FieldInfo& f, void* value, const std::function<Ref(Ref)>& map);
/// The same for every field of the behaviour.
void remapFields(Behaviour& b, const std::function<Ref(Ref)>& map);
/// Quotes a text with the escapes \" \\ \t \n.
std::string quoteText(std::string_view s);

}  // namespace eng

/// Put in the public part of every behaviour class.
#define ENG_BEHAVIOUR(T)                                                        \
public:                                                                         \
    static constexpr const char* kClassName = #T;                               \
    const ::eng::ClassInfo& classInfo() const override {                        \
        return ::eng::classInfoOf<T>();                                         \
    }                                                                           \
    std::unique_ptr<::eng::Behaviour> clone() const override {                  \
        return std::make_unique<T>(*this);                                      \
    }                                                                           \
    const char* className() const override {                                    \
        return kClassName;                                                      \
    }                                                                           \
    void remapRefs(const std::function<::eng::Ref(::eng::Ref)>& map) override { \
        ::eng::remapFields(*this, map);                                         \
    }
