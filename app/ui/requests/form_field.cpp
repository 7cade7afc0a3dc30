/*
 * Holds a field's text and, on request, checks it against the hint, which also decides whether the
 * field is required.
 */
#include "ui/requests/form_field.h"

#include "core/song_requests.h"

namespace olvani {

FormField::FormField(QString hint, QObject* parent) : QObject(parent), _hint(std::move(hint)) {}

void FormField::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    emit textChanged();
}

bool FormField::required() const {
    return _hint.contains(u'*');
}

// The result always reflects this run, even when the error text is unchanged and no signal is
// sent.
bool FormField::validate() {
    const QString error = requestFieldError(_hint, _text);
    if (error != _errorText) {
        _errorText = error;
        emit errorTextChanged();
    }
    return error.isEmpty();
}

}  // namespace olvani
