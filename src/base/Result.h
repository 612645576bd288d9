#pragma once

#include <functional>
#include <string>
#include <utility>
#include <variant>

namespace rigwell {

// The answer of a request that can fail: a value, or an error text for the
// diagnostic log. Host requests, file access and the project reader use it.
template <class T>
class [[nodiscard]] Result {
public:
    static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(std::string error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool ok() const { return store_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() & { return std::get<0>(store_); }
    const T& value() const& { return std::get<0>(store_); }
    T&& value() && { return std::get<0>(std::move(store_)); }

    // Only when !ok().
    const std::string& error() const { return std::get<1>(store_); }

private:
    template <std::size_t I, class V>
    Result(std::in_place_index_t<I> tag, V&& v) : store_(tag, std::forward<V>(v)) {}

    std::variant<T, std::string> store_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    static Result success() { return Result(std::string(), true); }
    static Result failure(std::string error) { return Result(std::move(error), false); }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    Result(std::string error, bool ok) : error_(std::move(error)), ok_(ok) {}

    std::string error_;
    bool ok_;
};

// How an asynchronous request hands back its answer. Completions always run
// later on the UI thread, never inside the call that made the request.
template <class T>
using Completion = std::function<void(Result<T>)>;

}  // namespace rigwell
