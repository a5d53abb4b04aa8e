// Result of an operation that can fail in an expected way: a value or a message for the operator.
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace quelvo {

struct Error {
    QString message;
};

// Holds either a value or an error message; ok() is true exactly when the value is present, and
// error() is empty then.
template <typename T>
class Result {
public:
    // Both constructors are implicit, so a function can return a T or fail(...) directly.
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_error(std::move(error.message)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Precondition: ok(); on a failed result these dereference an empty optional.
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T& operator*() const& { return *m_value; }
    const T* operator->() const { return &*m_value; }
    const QString& error() const { return m_error; }

private:
    std::optional<T> m_value;
    QString m_error;
};

template <>
class Result<void> {
public:
    // Default construction is success, so `return {};` yields a Status that succeeded.
    Result() = default;
    Result(Error error) : m_failed(true), m_error(std::move(error.message)) {}
    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};

using Status = Result<void>;

inline Error fail(QString message) { return Error{std::move(message)}; }

} // namespace quelvo
