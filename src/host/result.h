#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

// The second of the tool's two shapes of error, beside Failure (host/failure.h):
// an error its caller handles. A function whose failure only its caller can
// word or weigh (a reader that knows a line and column but not the path, a
// folder refused for a reason the caller puts after its name) returns a
// Result: its value, or its error. The caller turns an error it cannot go on
// from into a Failure, at the door of its own room, naming what was read.
//
// A small subset of C++23's std::expected, so that it can give way to it:
// Result<T, E> holds a T or an E, and Result<void, E> nothing or an E. T and E
// may be one type (a text, or why there is none): the error is always made
// apart, as Unexpected{error}.

template <typename E>
struct Unexpected {
    E error;
};
template <typename E>
Unexpected(E) -> Unexpected<E>;

template <typename T, typename E = std::string>
class [[nodiscard]] Result {
  public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    Result() requires std::is_void_v<T>
    = default;
    Result(Value value) : held_(std::in_place_index<0>, std::move(value)) {}
    template <typename From>
    Result(Unexpected<From> error) : held_(std::in_place_index<1>, std::move(error.error)) {}

    bool has_value() const { return held_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    Value& operator*() & { return std::get<0>(held_); }
    const Value& operator*() const& { return std::get<0>(held_); }
    Value&& operator*() && { return std::get<0>(std::move(held_)); }
    Value* operator->() { return &std::get<0>(held_); }
    const Value* operator->() const { return &std::get<0>(held_); }

    const E& error() const { return std::get<1>(held_); }

  private:
    std::variant<Value, E> held_;
};
