#pragma once

namespace eng {

/// The words an enum field is written with in scene files, in the order of the enum's values
/// (0, 1, ...). Specialise it beside the enum:
///     template <> struct EnumWords<BodyType> { static constexpr const char* words[] = {...}; };
template <class E>
struct EnumWords;

}  // namespace eng
