// One text field of a form, as its view state: the text (the field's
// controller), the hint that also marks it as required ("*"), and the error
// shown under it. Validation runs only when the form asks for it, never while
// the listener types: an error stays until the next validation.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace olvani {

class FormField : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by a screen's state")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(bool required READ required CONSTANT)
    // "Pflichtfeld" after a validation found the field blank; empty otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    FormField(QString hint, QObject* parent);

    QString text() const { return _text; }
    void setText(const QString& text);
    QString hint() const { return _hint; }
    bool required() const;
    QString errorText() const { return _errorText; }

    // Runs the validator and shows its result; true when the field is valid.
    bool validate();

signals:
    void textChanged();
    void errorTextChanged();

private:
    QString _text;
    const QString _hint;
    QString _errorText;
};

}  // namespace olvani
