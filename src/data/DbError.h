#pragma once

#include <QString>
#include <stdexcept>

namespace qh {

// A failure that a window reports with its own text: windows catch AppError and
// show message() unchanged.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// An error raised by the database engine (its own message) or by the data layer.
class DbError : public AppError {
public:
    explicit DbError(const QString &message, int code = 0) : AppError(message), m_code(code) {}

    int code() const { return m_code; }

private:
    int m_code;
};

} // namespace qh
