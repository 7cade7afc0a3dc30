// The MPRIS2 interfaces of the audio service (org.mpris.MediaPlayer2 and
// org.mpris.MediaPlayer2.Player), exported at /org/mpris/MediaPlayer2.
#pragma once

#include "playback/media_item.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace olvani {

class AudioService;
class FmBaseHandler;

// The part of MPRIS that concerns the program rather than the playback. Quit is empty to match
// CanQuit being false, and the empty scheme and type lists go with an OpenUri that does nothing.
class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRoot(AudioService* service);

    bool canQuit() const { return false; }
    // Read from the service's configuration; Raise() checks the same value.
    bool canRaise() const;
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Olvani FM"); }
    QString desktopEntry() const;
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit() {}

private:
    // Not owned: the service is also the QObject parent and deletes this adaptor.
    AudioService* _service;
};

// The playback part of MPRIS, shaped for live radio: the rate is fixed and seeking is off. The
// names in Q_PROPERTY and of the public slots are what clients see on the bus, so renaming one
// changes the interface.
class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canSkip)
    Q_PROPERTY(bool CanGoPrevious READ canSkip)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)
public:
    explicit MprisPlayer(AudioService* service);

    // Announces the media item and the status on the bus; the service calls it as soon
    // as it owns its name, so the desktop sees the initial item from the first moment.
    void announce();

    QString playbackStatus() const;
    double rate() const { return 1.0; }
    // The current, minimum and maximum rate are all 1.0, so a write is accepted and has no effect.
    void setRate(double) {}
    QVariantMap metadata() const { return _metadata; }
    double volume() const;
    void setVolume(double volume);
    qlonglong position() const;
    // Constant answers, there because Q_PROPERTY needs a READ function even for a fixed value.
    bool no() const { return false; }
    bool yes() const { return true; }
    bool canSkip() const;

public slots:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    // Seeking and opening addresses are part of the interface, so the slots exist, but a call
    // changes nothing.
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

signals:
    void Seeked(qlonglong position);

private:
    FmBaseHandler* handler() const;
    // Not const, because it takes a new track number for each item; call it once per published
    // item and keep the result.
    QVariantMap _metadataOf(const std::optional<MediaItem>& item);
    void _onMediaItem(const MediaItem& item);
    void _onPlaybackState();
    void _emitChanged(const QVariantMap& changed);

    AudioService* _service;
    // Built when an item is published, so repeated reads return the same track id.
    QVariantMap _metadata;
    quint64 _trackNumber = 0;
    // The status last announced, or the one found at construction; _onPlaybackState compares
    // against it to hold back repeats.
    QString _sentStatus;
};

}  // namespace olvani
