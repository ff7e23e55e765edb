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

// The operator stopped long work (an export, a printout) with 取消: what it
// was writing is removed, nothing else changed. Callers that offer 取消 catch
// it and say nothing more.
class WorkCancelled : public AppError {
public:
    WorkCancelled() : AppError(QStringLiteral("操作已取消。")) {}
};

} // namespace qh
