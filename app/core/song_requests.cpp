/*
 * Prepares a song request for sending and turns what comes back into text for the listener.
 * Validation and the request body both rest on trimBlank(), so a field that passes as filled is
 * not sent empty. Ages are computed from parseIsoDateTime(), whose invalid result becomes an empty
 * text. Failed submissions yield either a message to show or a reason why the body could not be
 * read.
 */
#include "core/song_requests.h"

#include "core/documents.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace olvani {

QString trimBlank(QStringView text) {
    // Every blank code point lies in the BMP, so one UTF-16 unit is one code point here;
    // a surrogate is never blank.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankCodePoint(text[begin].unicode())) ++begin;
    while (end > begin && isBlankCodePoint(text[end - 1].unicode())) --end;
    // For an all-blank text the two ends meet, and the result is empty.
    return text.sliced(begin, end - begin).toString();
}

QString requestFieldError(QStringView hint, QStringView value) {
    if (hint.contains(u'*') && isBlank(value)) return requiredFieldError.toString();
    return {};
}

QByteArray requestBody(const RequestForm& form) {
    using ordered = nlohmann::ordered_json;
    const auto text = [](const QString& value) { return ordered(trimBlank(value).toStdString()); };
    const auto optional = [](const QString& value) {
        const QString trimmed = trimBlank(value);
        // The null is decided after trimming, so a message of mere spaces is sent as null too.
        return trimmed.isEmpty() ? ordered(nullptr) : ordered(trimmed.toStdString());
    };
    // The ordered type keeps the keys as inserted; plain nlohmann::json would sort them.
    ordered body = ordered::object();
    body["artist"] = text(form.artist);
    body["title"] = text(form.title);
    body["requester"] = text(form.requester);
    body["message"] = optional(form.message);
    body["spotifyUrl"] = optional(form.spotifyUrl);
    // By default dump() throws on invalid UTF-8; with `replace` it writes U+FFFD instead. Other
    // non-ASCII text stays unescaped.
    return QByteArray::fromStdString(
        body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QDateTime parseIsoDateTime(QStringView text) {
    // A date, optionally a time (minutes, seconds and a fraction each optional) and a
    // zone: "2026-12-14", "2026-12-14T21:30:05.123Z", "2026-12-14 21:30+01:00", "20261214T213005".
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text.toString());
    if (!m.hasMatch()) return {};
    // A group that took no part in the match reads as 0, so a date alone means midnight and "+01"
    // means no offset minutes.
    const auto number = [&m](int group) { return m.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QString fraction = m.captured(7);
    // Padding comes before the cut to three digits: "5" becomes 500 ms, "123456" becomes 123 ms.
    const int ms =
        fraction.isEmpty() ? 0 : QString(fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(number(4), number(5), number(6), ms);
    // The pattern checks digits, not ranges, so month 13 or hour 25 is caught here.
    if (!date.isValid() || !time.isValid()) return {};
    if (m.capturedView(8).isEmpty()) return QDateTime(date, time);  // local time
    int offset = 0;
    // Group 9 is the sign; with Z it is empty and the offset stays 0. "+01:00" gives 3600 seconds,
    // so 21:30 there is 20:30 UTC.
    if (!m.capturedView(9).isEmpty()) {
        if (number(10) > 23 || number(11) > 59) return {};
        offset = (number(10) * 3600 + number(11) * 60) * (m.capturedView(9) == u"-" ? -1 : 1);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
}

QString relativeTimeText(const QString& createdAt, const QDateTime& now) {
    if (createdAt.isEmpty()) return {};
    const QDateTime created = parseIsoDateTime(createdAt);
    if (!created.isValid()) return {};
    const qint64 ms = created.msecsTo(now);
    // Whole units, truncated toward zero: a time in the future gives zero or less.
    const qint64 minutes = ms / 60'000;
    const qint64 hours = ms / 3'600'000;
    const qint64 days = ms / 86'400'000;
    // The order matters, as each test relies on the smaller units being ruled out: 90 minutes
    // fails the second and gives "vor 1 Std.".
    if (minutes < 1) return QStringLiteral("gerade eben");
    if (minutes < 60) return QStringLiteral("vor %1 Min.").arg(minutes);
    if (hours < 24) return QStringLiteral("vor %1 Std.").arg(hours);
    return QStringLiteral("vor %1 Tagen").arg(days);
}

// `readError` must point to a string; it is written only when no message is returned.
std::optional<QString> submitFailureMessage(QByteArrayView body, QString* readError) {
    QString error;
    const std::optional<nlohmann::json> value = parseDocument(body, error);
    if (!value) {
        *readError = QStringLiteral("error body is no JSON: ") + error;
        return std::nullopt;
    }
    if (!value->is_object()) {
        *readError = QStringLiteral("error body is no JSON object");
        return std::nullopt;
    }
    const auto it = value->find("error");
    if (it == value->end() || it->is_null()) return QStringLiteral("Fehler beim Senden");
    if (!it->is_string()) {
        *readError = QStringLiteral("\"error\" is no text");
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace olvani
