// An in-process method channel between the program and its native runner.
// Each side calls the other by method name with one QVariant argument and gets
// the result asynchronously. A call to a side that has registered no handler
// fails, as does a call the handler rejects.
#pragma once

#include <QException>
#include <QFuture>
#include <QString>
#include <QVariant>

#include <functional>

namespace olvani {

class MethodCallError : public QException {
public:
    MethodCallError(QString code, QString message)
        : _code(std::move(code)), _message(std::move(message)), _what(_message.toUtf8()) {}

    const QString& code() const { return _code; }
    const QString& message() const { return _message; }
    const char* what() const noexcept override { return _what.constData(); }
    void raise() const override { throw *this; }
    MethodCallError* clone() const override { return new MethodCallError(*this); }

    static inline const QString notImplemented = QStringLiteral("notImplemented");
    static inline const QString missingHandler = QStringLiteral("missingHandler");

private:
    QString _code;
    QString _message;
    QByteArray _what;
};

class MethodChannel {
public:
    // Answers one call: a future with the result (an invalid QVariant for none),
    // or one that carries a MethodCallError.
    using Handler =
        std::function<QFuture<QVariant>(const QString& method, const QVariant& argument)>;

    static inline const QString permissions = QStringLiteral("de.olvani.olvani_fm/permissions");

    explicit MethodChannel(QString name);
    const QString& name() const { return _name; }

    // Program → native runner.
    QFuture<QVariant> invokeMethod(const QString& method, const QVariant& argument = {}) const;
    // Native runner → program: installs (or, with an empty handler, removes) the
    // program's handler for calls coming from the runner.
    void setMethodCallHandler(Handler handler) const;

    // The runner's side.
    static void setNativeHandler(const QString& channel, Handler handler);
    static QFuture<QVariant> invokeFromNative(const QString& channel, const QString& method,
                                              const QVariant& argument = {});

    static QFuture<QVariant> reply(const QVariant& value = {});
    static QFuture<QVariant> error(const QString& code, const QString& message);

private:
    QString _name;
};

}  // namespace olvani
