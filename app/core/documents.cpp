#include "core/documents.h"

#include <nlohmann/json.hpp>

namespace olvani {
namespace {

using nlohmann::json;

// Nesting depth check done on the raw bytes before any value is built. For valid
// JSON the count equals the real nesting; invalid JSON is rejected by the parser.
bool tooDeep(QByteArrayView body) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > maxDocumentDepth) return true;
                break;
            case ']':
            case '}':
                --depth;
                break;
            default:
                break;
        }
    }
    return false;
}

QString depthError() {
    return QStringLiteral("document nested deeper than %1 levels").arg(maxDocumentDepth);
}

// The standard DOM builder that also notes the keys of the top-level object in
// document order.
class OrderedKeys : public nlohmann::detail::json_sax_dom_parser<json> {
    using Base = nlohmann::detail::json_sax_dom_parser<json>;

public:
    explicit OrderedKeys(json& result) : Base(result, true) {}

    QList<std::string> order;

    bool start_object(std::size_t n) {
        ++_depth;
        return Base::start_object(n);
    }
    bool end_object() {
        --_depth;
        return Base::end_object();
    }
    bool start_array(std::size_t n) {
        ++_depth;
        return Base::start_array(n);
    }
    bool end_array() {
        --_depth;
        return Base::end_array();
    }
    bool key(std::string& k) {
        if (_depth == 1) order.append(k);
        return Base::key(k);
    }

private:
    int _depth = 0;
};

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// Parses the body; nullopt with `error` set when it is not valid JSON.
std::optional<json> parse(QByteArrayView body, QString& error) {
    if (tooDeep(body)) {
        error = depthError();
        return std::nullopt;
    }
    try {
        return json::parse(body.begin(), body.end());
    } catch (const std::exception& e) {
        error = errorText(e);
        return std::nullopt;
    }
}

}  // namespace

const LiveStatus* StatusMap::find(const QString& id) const {
    const auto it = _index.constFind(id);
    if (it == _index.constEnd()) return nullptr;
    const auto& status = _entries.at(*it).second;
    return status ? &*status : nullptr;
}

void StatusMap::insert(const QString& id, std::optional<LiveStatus> status) {
    const auto it = _index.constFind(id);
    if (it != _index.constEnd()) {
        _entries[*it].second = std::move(status);
        return;
    }
    _index.insert(id, _entries.size());
    _entries.append({id, std::move(status)});
}

void StatusMap::reserve(qsizetype n) {
    _entries.reserve(n);
    _index.reserve(n);
}

StationsDocument readStationsDocument(QByteArrayView body) {
    StationsDocument doc;
    auto value = parse(body, doc.error);
    if (!value) return doc;
    try {
        const json* list = &*value;
        if (value->is_object()) {
            static const json none;
            const auto it = value->find("stations");
            list = it == value->end() ? &none : &*it;
        }
        if (list->is_null()) {
            doc.outcome = DocumentOutcome::ok;
            return doc;
        }
        if (!list->is_array()) {
            doc.error = QStringLiteral("expected a list of stations, got %1")
                            .arg(QString::fromUtf8(list->type_name()));
            return doc;
        }
        doc.stations.reserve(qsizetype(list->size()));
        for (const json& element : *list) {
            if (!element.is_object()) continue;
            Station station = Station::fromJson(element);
            if (station.id.isEmpty()) continue;
            doc.stations.append(std::move(station));
        }
        doc.outcome = DocumentOutcome::ok;
    } catch (const std::exception& e) {
        doc.stations.clear();
        doc.error = errorText(e);
    }
    return doc;
}

StatusesDocument readStatusesDocument(QByteArrayView body) {
    StatusesDocument doc;
    if (tooDeep(body)) {
        doc.error = depthError();
        return doc;
    }
    // The object's keys in document order: the parsed object keeps them sorted.
    json value;
    OrderedKeys keys(value);
    try {
        json::sax_parse(body.begin(), body.end(), &keys);
    } catch (const std::exception& e) {
        doc.error = errorText(e);
        return doc;
    }
    const QList<std::string>& order = keys.order;
    if (!value.is_object()) {
        doc.outcome = DocumentOutcome::wrongKind;
        return doc;
    }
    try {
        doc.statuses.reserve(qsizetype(value.size()));
        for (const std::string& key : order) {
            const auto it = value.find(key);
            if (it == value.end()) continue;
            const QString id = QString::fromStdString(key);
            if (doc.statuses.contains(id)) continue;  // a repeated key keeps its first place
            if (it->is_object())
                doc.statuses.insert(id, LiveStatus::fromJson(*it));
            else
                doc.statuses.insert(id, std::nullopt);
        }
        doc.outcome = DocumentOutcome::ok;
    } catch (const std::exception& e) {
        doc.statuses = {};
        doc.error = errorText(e);
    }
    return doc;
}

ScheduleDocument readScheduleDocument(QByteArrayView body) {
    ScheduleDocument doc;
    auto value = parse(body, doc.error);
    if (!value) return doc;
    if (!value->is_array()) {
        doc.outcome = DocumentOutcome::wrongKind;
        return doc;
    }
    try {
        doc.schedule.reserve(qsizetype(value->size()));
        for (const json& element : *value) {
            if (element.is_object()) doc.schedule.append(ShowSlot::fromJson(element));
        }
        doc.outcome = DocumentOutcome::ok;
    } catch (const std::exception& e) {
        doc.schedule.clear();
        doc.error = errorText(e);
    }
    return doc;
}

}  // namespace olvani
