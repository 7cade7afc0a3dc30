// One card of the request list: every value it shows, read from a request
// object of the API, and the rows of the list. The card only displays them;
// its colours follow the status kind.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace olvani {

// A request's status: its label, and the colour of its badge and border.
namespace RequestStatus {
Q_NAMESPACE
QML_ELEMENT
enum class Kind {
    Pending,   // "Ausstehend", orange: "pending", a missing status and any unknown one
    Approved,  // "Genehmigt", green
    Denied,    // "Abgelehnt", red
    Played,    // "Gespielt", accent violet
};
Q_ENUM_NS(Kind)
}  // namespace RequestStatus

// The kind of a status text, compared exactly ("Played" is no "played").
RequestStatus::Kind requestStatusOf(const QString& status);
QString requestStatusLabel(RequestStatus::Kind kind);

struct RequestCardRow {
    QString artist;
    QString title;
    QString requester;
    QString message;   // empty: no message box
    QString createdAt;  // the API's "createdAt", kept so the time text can follow the clock
    QString timeText;   // "vor 5 Min." …; empty: no clock
    RequestStatus::Kind status = RequestStatus::Kind::Pending;
    QString statusLabel;

    bool operator==(const RequestCardRow&) const = default;
};

// A request object of the API (any JSON value; missing keys read as empty) seen at `now`.
RequestCardRow buildRequestCard(const nlohmann::json& request, const QDateTime& now);

class RequestCardModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the song request screen's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ArtistRole = Qt::UserRole + 1,  ///< the artist (text)
        TitleRole,                      ///< the title
        RequesterRole,                  ///< who asked for it
        MessageRole,                    ///< the listener's message; empty when none
        TimeTextRole,                   ///< how long ago; empty when unknown
        StatusRole,                     ///< RequestStatus::Kind
        StatusLabelRole,                ///< "Ausstehend", "Genehmigt", …
    };
    Q_ENUM(Role)

    explicit RequestCardModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(_rows.size()); }

    void setRows(QList<RequestCardRow> rows);
    // The time texts seen at `now`; only the rows whose text changes are reported.
    void updateTimeTexts(const QDateTime& now);
    const QList<RequestCardRow>& rows() const { return _rows; }

signals:
    void countChanged();

private:
    QList<RequestCardRow> _rows;
};

}  // namespace olvani
