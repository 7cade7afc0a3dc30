// The texts of song requests: trimming what a listener typed or pasted, the
// request form's validation, the body sent to the API, how old a request is,
// and what the API's answers to a submission mean.
#pragma once

#include "core/blank_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace olvani {

// `text` without blanks (isBlankCodePoint) at either end, as the API server trims
// it. QString::trimmed() would keep U+200B, U+2060 and U+FEFF.
QString trimBlank(QStringView text);
inline bool isBlank(QStringView text) {
    return trimBlank(text).isEmpty();
}

// The error shown under a required field that is blank.
inline constexpr QStringView requiredFieldError = u"Pflichtfeld";
// The validator of a form field: a hint containing "*" marks the field as
// required; a required field that is blank after trimming gets "Pflichtfeld".
// Empty when the value is valid.
QString requestFieldError(QStringView hint, QStringView value);

struct RequestForm {
    QString artist;
    QString title;
    QString requester;
    QString message;
    QString spotifyUrl;
};

// The submission's JSON body: exactly "artist", "title", "requester", "message"
// and "spotifyUrl", in this order, each trimmed; "message" and "spotifyUrl" are
// null when blank.
QByteArray requestBody(const RequestForm& form);

// How long ago `createdAt` (ISO-8601) was, seen at `now`: "gerade eben" under a
// minute (and for a time in the future), "vor N Min.", "vor N Std.", "vor N
// Tagen". Empty when the text is empty or no date-time.
QString relativeTimeText(const QString& createdAt, const QDateTime& now);
// The ISO-8601 date-time of `text` in local time; invalid when it is none.
QDateTime parseIsoDateTime(QStringView text);

// The message of a submission answered with another status than 201: the
// text under "error", or "Fehler beim Senden" when the object has no "error"
// (or a null one). None, with `readError` set, when the body cannot be read as
// such: no JSON, no object, or an "error" that is no text.
std::optional<QString> submitFailureMessage(QByteArrayView body, QString* readError);

}  // namespace olvani
