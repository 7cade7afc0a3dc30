/*
 * Turns raw JSON bodies into stations, statuses and schedule slots, reporting failures as an
 * outcome with a text. Parsing runs through a SAX handler that builds the tree while counting
 * nesting, and exceptions raised on the way are caught in the reader functions. Stations and
 * schedule are read from a finished tree, whereas statuses are moved out of the tree during
 * parsing, so a failure there must also discard what was already collected.
 */
#include "core/documents.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace olvani {
namespace {

using nlohmann::json;

// Thrown from inside a parser callback to abandon the parse at once. It derives from
// std::exception, so the readers' catch blocks turn it into an ordinary error text.
class TooDeep : public std::runtime_error {
public:
    TooDeep()
        : std::runtime_error("document nested deeper than " + std::to_string(maxDocumentDepth) +
                             " levels") {}
};

// The standard DOM builder with a bound on nesting, so that no later step
// (copying, printing a value as text) recurses without limit.
class BoundedDom : public nlohmann::detail::json_sax_dom_parser<json> {
    using Base = nlohmann::detail::json_sax_dom_parser<json>;

public:
    // The second argument makes the base class throw on syntax errors. The callers rely on that,
    // as they ignore the result of sax_parse.
    explicit BoundedDom(json& result) : Base(result, true) {}

    // These handlers hide the base's functions instead of overriding virtual ones. sax_parse is a
    // template on the handler type, so it must be given a pointer to the most derived class.
    bool start_object(std::size_t n) {
        enter();
        return Base::start_object(n);
    }
    bool end_object() {
        // Counting down before the base call means depth() already describes the enclosing
        // container when a subclass looks at it afterwards.
        --_depth;
        return Base::end_object();
    }
    bool start_array(std::size_t n) {
        enter();
        return Base::start_array(n);
    }
    bool end_array() {
        --_depth;
        return Base::end_array();
    }

protected:
    int depth() const { return _depth; }

private:
    void enter() {
        // The root container is level 1, so 128 nested levels pass and the 129th throws before the
        // base adds it to the tree.
        if (++_depth > maxDocumentDepth) throw TooDeep();
    }
    int _depth = 0;
};

// Reads a statuses document member by member: each member of the top-level
// object becomes a status as soon as its value is complete and is then dropped
// from the tree, so the map keeps document order and the tree stays small.
class StatusesBuilder : public BoundedDom {
    using Base = BoundedDom;

public:
    StatusesBuilder(json& root, StatusMap& out) : Base(root), _root(root), _out(out) {}

    bool start_object(std::size_t n) {
        // The depth is 0 only when the root itself opens. With an array as root the flag stays
        // false and no member is collected.
        if (depth() == 0) _topObject = true;
        return Base::start_object(n);
    }
    bool end_object() {
        const bool ok = Base::end_object();
        memberDone();
        return ok;
    }
    bool end_array() {
        const bool ok = Base::end_array();
        memberDone();
        return ok;
    }
    bool key(std::string& k) {
        // Keys of nested objects arrive at depth 2 or more and must not overwrite the name of the
        // member being read.
        if (depth() == 1 && _topObject) _key = k;
        return Base::key(k);
    }
    bool null() { return scalar(Base::null()); }
    bool boolean(bool v) { return scalar(Base::boolean(v)); }
    bool number_integer(json::number_integer_t v) { return scalar(Base::number_integer(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return scalar(Base::number_unsigned(v)); }
    bool number_float(json::number_float_t v, const std::string& s) {
        return scalar(Base::number_float(v, s));
    }
    bool string(std::string& v) { return scalar(Base::string(v)); }
    bool binary(json::binary_t& v) { return scalar(Base::binary(v)); }

private:
    bool scalar(bool ok) {
        memberDone();
        return ok;
    }
    // Called after every value; acts when a member of the top-level object is complete.
    void memberDone() {
        // Depth 1 after a value means that a direct member has just ended. Values inside a member
        // are deeper, and the end of the root itself leaves depth 0.
        if (!_topObject || depth() != 1 || !_root.is_object()) return;
        const auto it = _root.find(_key);
        if (it == _root.end()) return;
        // Since the member is erased afterwards, a repeated key comes through here again and
        // replaces the earlier status.
        _out.insert(QString::fromStdString(_key),
                    it->is_object() ? std::optional(LiveStatus::fromJson(*it)) : std::nullopt);
        _root.erase(it);
    }

    json& _root;
    StatusMap& _out;
    std::string _key;
    bool _topObject = false;
};

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

}  // namespace

std::optional<json> parseDocument(QByteArrayView body, QString& error) {
    try {
        json value;
        BoundedDom builder(value);
        json::sax_parse(body.begin(), body.end(), &builder);
        return value;
    } catch (const std::exception& e) {
        error = errorText(e);
        return std::nullopt;
    }
}

const LiveStatus* StatusMap::find(const QString& id) const {
    const auto it = _index.constFind(id);
    if (it == _index.constEnd()) return nullptr;
    const auto& status = _entries.at(*it).second;
    // A null pointer covers both an unknown id and an entry without a status; contains() tells
    // them apart. The pointer leads into _entries, so a later insert() or reserve() may invalidate
    // it.
    return status ? &*status : nullptr;
}

void StatusMap::insert(const QString& id, std::optional<LiveStatus> status) {
    const auto it = _index.constFind(id);
    if (it != _index.constEnd()) {
        _entries[*it].second = std::move(status);
        return;
    }
    // The size before the append is the position the new entry will take. Entries are never
    // removed singly or reordered, which keeps these positions valid.
    _index.insert(id, _entries.size());
    _entries.append({id, std::move(status)});
}

void StatusMap::reserve(qsizetype n) {
    _entries.reserve(n);
    _index.reserve(n);
}

StationsDocument readStationsDocument(QByteArrayView body) {
    StationsDocument doc;
    auto value = parseDocument(body, doc.error);
    if (!value) return doc;
    try {
        const json* list = &*value;
        if (value->is_object()) {
            // A null value in place of a missing member lets absent and null share the branch
            // below.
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
            // Unusable elements are skipped one by one: [{"id":"a"}, 7, {}] yields one station and
            // still counts as ok.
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
    json value;
    try {
        StatusesBuilder builder(value, doc.statuses);
        json::sax_parse(body.begin(), body.end(), &builder);
    } catch (const std::exception& e) {
        // The builder fills doc.statuses while parsing, so an error after ten members would
        // otherwise leave ten entries beside the error.
        doc.statuses = {};
        doc.error = errorText(e);
        return doc;
    }
    // The root remains an object even after its members were erased, so this test still tells the
    // document's kind.
    if (!value.is_object()) {
        doc.statuses = {};
        doc.outcome = DocumentOutcome::wrongKind;
        return doc;
    }
    doc.outcome = DocumentOutcome::ok;
    return doc;
}

ScheduleDocument readScheduleDocument(QByteArrayView body) {
    ScheduleDocument doc;
    auto value = parseDocument(body, doc.error);
    if (!value) return doc;
    // A null document is wrongKind here, unlike in readStationsDocument(), and the error text
    // stays empty.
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
